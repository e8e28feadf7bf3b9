#!/usr/bin/env python3
"""Checks a labelled set of date items against the sources it labels.

Usage: field_labels_check.py LABELS_DIR SOURCE_ROOT [--cobc]

Every row must be in its form (docs/field-labels.md), name a file below SOURCE_ROOT and a line
of it: an item's line holds the item's own name, an impact line is no comment. Every data item
of a labelled file (a level 01-49, 66 or 77 entry; 88 condition names are no items) must have a
row, so that a run's precision can be scored on it. With --cobc each labelled program must pass
`cobc -fsyntax-only`, its EXEC ... END-EXEC blocks first made comments with a CONTINUE in their
place, as a CICS or SQL translator replaces them. Prints each problem; exits 1 on any.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# The scorer is read from beside this file; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import field_score  # noqa: E402

KINDS = {"date", "year", "century", "month", "day", "julian", "week", "weekday", "time",
         "timestamp", "days", "group"}
RISKS = {"two-digit-year", "window", "century", "time-overflow"}
ENTRY = re.compile(r"^\s*(\d{1,2})\s+([A-Za-z0-9][A-Za-z0-9-]*)")


def program_text(line):
    """Columns 8-72 of a fixed-format line, or '' for a comment line."""
    line = line.rstrip("\r\n")
    if len(line) > 6 and line[6] in "*/":
        return ""
    return line[7:72]


def data_entries(lines, copybook):
    """(line number, level, name) of each data description entry of a source's lines."""
    entries = []
    in_data = copybook
    # A line starts an entry only after the one before ended with its period, so that the
    # values of a clause on the next lines (`1 THROUGH 12.`) are not taken for entries.
    ended = True
    for number, line in enumerate(lines, 1):
        text = program_text(line)
        upper = text.upper()
        if "DATA DIVISION" in upper:
            in_data, ended = True, True
            continue
        if "PROCEDURE DIVISION" in upper:
            in_data = False
            continue
        if not in_data or not text.strip():
            continue
        m = ENTRY.match(text) if ended else None
        if m and m.group(2).upper() not in ("COPY",) and int(m.group(1)) != 88:
            entries.append((number, int(m.group(1)), m.group(2).upper()))
        ended = text.rstrip().endswith(".")
    return entries


def without_exec(lines):
    """The lines with each EXEC ... END-EXEC made comments, so that line numbers stay; in the
    PROCEDURE DIVISION its last line becomes a CONTINUE (ending the sentence when END-EXEC did)."""
    out, inside, procedure = [], False, False
    for line in lines:
        line = line.rstrip("\r\n")
        text = program_text(line).upper()
        procedure = procedure or "PROCEDURE DIVISION" in text
        if not inside and re.search(r"\bEXEC\s+(CICS|SQL)\b", text):
            inside = True
        if not inside:
            out.append(line)
            continue
        m = re.search(r"END-EXEC(\.?)", text)
        if m and procedure:
            out.append(" " * 11 + "CONTINUE" + m.group(1))
        else:
            out.append("      *" + line[7:])
        inside = not m
    return out


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    folder, root = args
    problems = []
    try:
        items, impact, risks = field_score.read_labels(folder)
    except (field_score.LabelError, OSError) as e:
        print(f"field_labels_check: {e}", file=sys.stderr)
        return 1
    for name, columns, key in (("items.tsv", 6, lambda r: (r[0], r[1], field_score.own_name(r[2]))),
                               ("impact.tsv", 2, lambda r: (r[0], r[1])),
                               ("risks.tsv", 4, lambda r: (r[0], r[1], r[2]))):
        seen = set()
        for row in field_score.read_tsv(os.path.join(folder, name), columns):
            if key(row) in seen:
                problems.append(f"{name}: {row[0]}:{row[1]}: labelled twice")
            seen.add(key(row))
    sources = {}
    for file in sorted({k[0] for k in items} | {k[0] for k in impact} | {k[0] for k in risks}):
        path = os.path.join(root, file)
        try:
            with open(path, encoding="latin-1") as f:
                sources[file] = f.read().split("\n")
        except OSError as e:
            problems.append(f"{file}: cannot be read: {e.strerror}")

    def source_line(file, line):
        lines = sources.get(file)
        if lines is None:
            return None
        return lines[line - 1] if 1 <= line <= len(lines) else None

    for (file, line, name), label in sorted(items.items()):
        if label["date"]:
            if label["kind"] not in KINDS:
                problems.append(f"{file}:{line}: {name}: kind '{label['kind']}' is none of {sorted(KINDS)}")
            if label["digits"] not in ("2", "4", "-"):
                problems.append(f"{file}:{line}: {name}: year digits '{label['digits']}' is not 2, 4 or -")
        elif label["kind"] != "-" or label["digits"] != "-":
            problems.append(f"{file}:{line}: {name}: an item labelled no has kind and year digits -")
        text = source_line(file, line)
        if text is None:
            if file in sources:
                problems.append(f"{file}:{line}: no such line")
            continue
        if not re.search(r"(^|[^A-Za-z0-9-])" + re.escape(name) + r"([^A-Za-z0-9-]|$)",
                         program_text(text).upper()):
            problems.append(f"{file}:{line}: does not define {name}")
    for file, line in sorted(impact):
        text = source_line(file, line)
        if text is None:
            problems.append(f"{file}:{line}: impact line: no such line")
        elif not program_text(text).strip():
            problems.append(f"{file}:{line}: impact line is a comment or empty")
    for (file, line, kind), year in sorted(risks.items()):
        if kind not in RISKS:
            problems.append(f"{file}:{line}: risk kind '{kind}' is none of {sorted(RISKS)}")
        if not re.fullmatch(r"\d{4}", year):
            problems.append(f"{file}:{line}: break year '{year}' is not a year")
        if source_line(file, line) is None:
            problems.append(f"{file}:{line}: risk: no such line")
    labelled = {(f, l) for f, l, _ in items}
    for file in sorted({k[0] for k in items}):
        if file not in sources:
            continue
        copybook = file.lower().endswith(".cpy")
        entries = data_entries(sources[file], copybook)
        for number, level, name in entries:
            if (file, number) not in labelled:
                problems.append(f"{file}:{number}: data item {level} {name} has no label")
        starts = {number for number, _, _ in entries}
        for f, line, name in sorted(k for k in items if k[0] == file):
            if line not in starts:
                problems.append(f"{f}:{line}: {name} is labelled but no data item starts there")
    if "--cobc" in argv:
        cobc = shutil.which("cobc")
        if cobc is None:
            print("field_labels_check: cobc is not installed; the programs were not compiled")
        else:
            with tempfile.TemporaryDirectory() as tmp:
                for file in sorted(sources):
                    if file.lower().endswith(".cpy"):
                        continue
                    copy = os.path.join(tmp, os.path.basename(file))
                    with open(copy, "w", encoding="latin-1") as f:
                        f.write("\n".join(without_exec(sources[file])) + "\n")
                    # Copybooks are found beside the program, as the labels name them.
                    include = os.path.dirname(os.path.join(os.path.abspath(root), file))
                    run = subprocess.run([cobc, "-fsyntax-only", "-I", include, copy],
                                         capture_output=True,
                                         text=True, cwd=tmp)
                    if run.returncode != 0:
                        problems.append(f"{file}: cobc -fsyntax-only: "
                                        + (run.stderr or run.stdout).strip().replace(tmp + "/", ""))
    for p in problems:
        print(p)
    print(f"field_labels_check: {len(items)} items, {len(impact)} impact lines, {len(risks)} risks, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
