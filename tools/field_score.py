#!/usr/bin/env python3
"""Scores a run against a labelled set of date items, impact lines and risks.

A labelled set is a folder of three tab-separated files (docs/field-labels.md):
items.tsv (file, line, qualified name, date|no, kind, year digits), impact.tsv (file, line)
and risks.tsv (file, line, kind, break year). The run is either the JSON Lines of the date
fields (`field`, `use` and `risk` records, docs/field-records.md) or the JSON Lines of the term
scan (`match` records), whose hit lines are scored against the impact lines and against the
lines that define the labelled items. Prints recall and precision; standard library only.
"""

import argparse
import base64
import json
import os
import sys

# The four figures, in the order they are printed.
FIGURES = (
    ("items", "date items"),
    ("items_no_word", "date items without a date word"),
    ("impact", "impact lines"),
    ("risks", "risks"),
)


class LabelError(Exception):
    """A label file that cannot be read as its form says."""


def norm_path(path, root):
    """The path as the labels name it: relative to ROOT, with forward slashes."""
    path = path.replace("\\", "/")
    while path.startswith("./"):
        path = path[2:]
    if root:
        r = root.replace("\\", "/").rstrip("/")
        while r.startswith("./"):
            r = r[2:]
        if os.path.isabs(path) and os.path.isabs(r):
            path = os.path.relpath(path, r).replace("\\", "/")
        elif path.startswith(r + "/"):
            path = path[len(r) + 1:]
    return path


def own_name(qualified):
    """The item's own name: the first word of `NAME OF GROUP OF ...`, upper case."""
    return qualified.strip().split()[0].upper() if qualified.strip() else ""


def read_tsv(path, columns):
    """The rows of a label file; lines starting with # and empty lines are comments."""
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != columns:
                raise LabelError(f"{path}:{number}: {len(cells)} columns, not {columns}")
            try:
                cells[1] = int(cells[1])
            except ValueError:
                raise LabelError(f"{path}:{number}: line '{cells[1]}' is not a number") from None
            rows.append(cells)
    return rows


def read_labels(folder):
    """The labelled set in FOLDER as dictionaries keyed as the scores match."""
    items = {}
    for file, line, name, date, kind, digits in read_tsv(os.path.join(folder, "items.tsv"), 6):
        if date not in ("date", "no"):
            raise LabelError(f"{folder}/items.tsv: {file}:{line}: '{date}' is neither date nor no")
        items[(file, line, own_name(name))] = {
            "date": date == "date", "name": name, "kind": kind, "digits": digits}
    impact = {(file, line) for file, line in read_tsv(os.path.join(folder, "impact.tsv"), 2)}
    risks = {}
    for file, line, kind, year in read_tsv(os.path.join(folder, "risks.tsv"), 4):
        risks[(file, line, kind)] = year
    if not items:
        raise LabelError(f"{folder}: no items.tsv rows")
    return items, impact, risks


def read_words(path):
    """The date words of a list file: one a line, upper case; # starts a comment line."""
    words = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            word = line.strip().upper()
            if word and not word.startswith("#"):
                words.add(word)
    return words


def has_date_word(name, words):
    """Whether a part of the name split at its hyphens is one of the date words."""
    return any(part in words for part in name.upper().split("-"))


def text_of(value):
    """A string of the JSON output: plain, or {"text": ...}, or {"bytes": base64}."""
    if isinstance(value, str):
        return value
    if isinstance(value, dict):
        if "text" in value:
            return value["text"]
        if "bytes" in value:
            return base64.b64decode(value["bytes"]).decode("latin-1")
    return ""


def read_records(path):
    """The (type, data) of each JSON Lines record of PATH ('-': standard input)."""
    stream = sys.stdin if path == "-" else open(path, encoding="utf-8")
    try:
        for number, line in enumerate(stream, 1):
            if not line.strip():
                continue
            try:
                record = json.loads(line)
            except json.JSONDecodeError as e:
                raise LabelError(f"{path}:{number}: not JSON: {e}") from None
            if not isinstance(record, dict) or not isinstance(record.get("data", {}), dict):
                raise LabelError(f"{path}:{number}: not a record of a type and its data")
            yield record.get("type", ""), record.get("data", {})
    finally:
        if stream is not sys.stdin:
            stream.close()


def ratio(hit, total):
    return f"{100.0 * hit / total:.1f}% ({hit}/{total})" if total else "- (0/0)"


class Score:
    """Found, labelled and reported counts of one figure, with the misses and the extras."""

    def __init__(self):
        self.truth = set()
        self.reported = set()
        self.correct = set()
        self.has_precision = True

    def recall(self):
        return len(self.truth & self.reported), len(self.truth)

    def precision(self):
        return len(self.correct), len(self.reported)


def labelled_files(labels):
    """The files a set labels: those of its items, impact lines and risks."""
    items, impact, risks = labels
    return {k[0] for k in items} | {k[0] for k in impact} | {k[0] for k in risks}


def score_fields(labels, records, root, words):
    items, impact, risks = labels
    files = labelled_files(labels)
    s = {name: Score() for name, _ in FIGURES}
    agree = {"kind": [0, 0], "digits": [0, 0], "break": [0, 0]}
    for key, label in items.items():
        if label["date"]:
            s["items"].truth.add(key)
            if not has_date_word(key[2], words):
                s["items_no_word"].truth.add(key)
    s["impact"].truth = {k for k in impact if k[0] in files}
    s["risks"].truth = {k for k in risks if k[0] in files}
    for kind, data in records:
        file = norm_path(text_of(data.get("path", "")), root)
        if file not in files:
            continue
        line = data.get("line_number", 0)
        if kind == "field":
            if data.get("level") == 88:
                continue
            name = own_name(text_of(data.get("qualified_name", data.get("name", ""))))
            key = (file, line, name)
            s["items"].reported.add(key)
            label = items.get(key)
            if label and label["date"]:
                s["items"].correct.add(key)
                agree["kind"][1] += 1
                agree["kind"][0] += str(data.get("kind", "")) == label["kind"]
                if label["digits"] != "-":
                    agree["digits"][1] += 1
                    agree["digits"][0] += str(data.get("year_digits", "")) == label["digits"]
            if not has_date_word(name, words):
                s["items_no_word"].reported.add(key)
                if label and label["date"]:
                    s["items_no_word"].correct.add(key)
        elif kind == "use":
            s["impact"].reported.add((file, line))
            if (file, line) in impact:
                s["impact"].correct.add((file, line))
        elif kind == "risk":
            key = (file, line, str(data.get("kind", "")))
            s["risks"].reported.add(key)
            if key in risks:
                s["risks"].correct.add(key)
                agree["break"][1] += 1
                agree["break"][0] += str(data.get("break_year", "")) == risks[key]
    return s, agree


def score_scan(labels, records, root, words):
    items, impact, risks = labels
    files = labelled_files(labels)
    defined = {}
    for key, label in items.items():
        defined.setdefault((key[0], key[1]), []).append((key, label))
    s = {name: Score() for name, _ in FIGURES}
    for key, label in items.items():
        if label["date"]:
            s["items"].truth.add(key)
            if not has_date_word(key[2], words):
                s["items_no_word"].truth.add(key)
    s["impact"].truth = {k for k in impact if k[0] in files}
    s["risks"].truth = {k for k in risks if k[0] in files}
    for kind, data in records:
        if kind != "match" or "replaced_from" in data:
            continue
        file = norm_path(text_of(data.get("path", "")), root)
        if file not in files:
            continue
        line = data.get("line_number", 0)
        s["impact"].reported.add((file, line))
        if (file, line) in impact:
            s["impact"].correct.add((file, line))
        # A hit on the line that defines an item stands for that item.
        for key, label in defined.get((file, line), []):
            s["items"].reported.add(key)
            if label["date"]:
                s["items"].correct.add(key)
            if not has_date_word(key[2], words):
                s["items_no_word"].reported.add(key)
                if label["date"]:
                    s["items_no_word"].correct.add(key)
        # The scan tells no risk: a risk counts as found when its line is a hit line.
        for key in risks:
            if key[:2] == (file, line):
                s["risks"].reported.add(key)
                s["risks"].correct.add(key)
    s["risks"].has_precision = False
    return s


def show(key):
    return "\t".join(str(k) for k in key)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=("fields", "scan"),
                        help="fields: `dhbatch fields --format jsonl`; scan: `dhbatch scan --format jsonl`")
    parser.add_argument("--labels", required=True, action="append",
                        help="folder of items.tsv, impact.tsv, risks.tsv (may be given more than once)")
    parser.add_argument("--output", required=True, help="the run's JSON Lines ('-': standard input)")
    parser.add_argument("--root", default="",
                        help="folder the labels' file names are relative to, as the run names it")
    parser.add_argument("--words", default=os.path.join(here, "..", "data", "datewrds.txt"),
                        help="the list of date words (default: the shipped data/datewrds.txt)")
    parser.add_argument("--list", action="store_true", help="also list each miss and each extra")
    args = parser.parse_args(argv)
    try:
        items, impact, risks = {}, set(), {}
        for folder in args.labels:
            i, m, r = read_labels(folder)
            items.update(i)
            impact |= m
            risks.update(r)
        words = read_words(args.words)
        records = list(read_records(args.output))
    except (LabelError, OSError) as e:
        print(f"field_score: {e}", file=sys.stderr)
        return 2
    labels = (items, impact, risks)
    if args.mode == "fields":
        scores, agree = score_fields(labels, records, args.root, words)
    else:
        scores, agree = score_scan(labels, records, args.root, words), None
    for name, title in FIGURES:
        sc = scores[name]
        precision = ratio(*sc.precision()) if sc.has_precision else "- (the scan tells none)"
        print(f"{title}: recall {ratio(*sc.recall())}, precision {precision}")
    if agree is not None:
        print(f"kind agrees on {agree['kind'][0]} of {agree['kind'][1]} found date items, "
              f"year digits on {agree['digits'][0]} of {agree['digits'][1]}, "
              f"break year on {agree['break'][0]} of {agree['break'][1]} found risks")
    if args.list:
        for name, title in FIGURES:
            sc = scores[name]
            for key in sorted(sc.truth - sc.reported):
                print(f"missed {title}\t{show(key)}")
            for key in sorted(sc.reported - sc.correct) if sc.has_precision else []:
                print(f"extra {title}\t{show(key)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
