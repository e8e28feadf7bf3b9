#!/usr/bin/env python3
"""Compares `dhbatch expand` with GnuCOBOL's `cobc -E` over every source file below a folder and
prints how many are equal, how many differ and how many cobc does not accept. Each file is read
in the format `--source-format auto` picks for it (cobc is told the same with -fixed or -free),
copybooks are looked for in the file's folder, then in each --copybook-path, and when cobc
misses one, an empty stand-in is given to both. Needs cobc (Debian package gnucobol3) and Python 3.

  tools/expand_vs_cobc.py DHBATCH FOLDER [--copybook-path DIR] [--show N] [-- EXPAND-OPTION ...]

Two counts: "lines" compares the output line for line, each line with its runs of blanks made
one and its separator commas dropped, '#line' directives by file name and number; "text"
compares only the files included, in order, and the non-blank lines so squeezed."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r'^#line (\d+) "(.*)"$')
MISSING = re.compile(r"error: ([^ :/]+): No such file or directory")


def squeezed(text):
    out = []
    quote = None
    for i, c in enumerate(text):
        if c in "\"'":
            if quote is None:
                quote = c
            elif c == quote:
                quote = None
        blank = c in " \t"
        if quote is None and c in ",;" and (i + 1 == len(text) or text[i + 1] in " \t"):
            blank = True
        if blank and (not out or out[-1] == " "):
            continue
        out.append(" " if blank else c)
    return "".join(out).rstrip(" ")


def normal(text):
    """The output line for line, and the files with the non-blank lines."""
    lines = []
    files = []
    body = []
    for raw in text.split("\n"):
        raw = raw.rstrip("\r")
        m = LINE.match(raw)
        if m:
            name = os.path.basename(m.group(2))
            lines.append("#line %s %s" % (m.group(1), name))
            if m.group(1) == "1":
                files.append(name)
            continue
        s = squeezed(raw)
        lines.append(s)
        if s:
            body.append(s)
    while lines and lines[-1] == "":
        lines.pop()
    return lines, (files, body)


def formats(dhbatch, folder, scratch):
    """The format auto detection picks for each file, from a scan's scanfmt.txt."""
    data = os.path.join(scratch, "data")
    terms = os.path.join(scratch, "terms.txt")
    with open(terms, "w") as f:
        f.write("ZQXZQXZQX\n")
    subprocess.run([dhbatch, "--data-dir", data, "scan", "--terms", terms, "--source-format",
                    "auto", folder], check=True, capture_output=True)
    picked = {}
    with open(os.path.join(data, "scanfmt.txt"), encoding="latin-1") as f:
        for record in f:
            record = record.rstrip("\n")
            picked[record[51:].rstrip()] = "free" if record.startswith("free") else "fixed"
    return picked


def first_difference(a, b):
    i = 0
    while i < len(a) and i < len(b) and a[i] == b[i]:
        i += 1
    return i, (a[i] if i < len(a) else "<end>"), (b[i] if i < len(b) else "<end>")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("dhbatch")
    p.add_argument("folder")
    p.add_argument("--copybook-path", action="append", default=[], help="a copybook folder")
    p.add_argument("--show", type=int, default=0, help="print the first difference of N files")
    p.add_argument("expand_options", nargs="*", help="more options of dhbatch expand")
    args = p.parse_args()
    folder = os.path.abspath(args.folder)
    args.dhbatch = os.path.abspath(args.dhbatch)
    with tempfile.TemporaryDirectory() as scratch:
        picked = formats(args.dhbatch, folder, scratch)
        stubs = os.path.join(scratch, "stubs")
        os.mkdir(stubs)
        out = os.path.join(scratch, "out.i")
        counts = {"lines equal": 0, "text equal": 0, "different": 0, "not accepted": 0}
        shown = 0
        for path in sorted(picked):
            fmt = picked[path]
            home = os.path.dirname(path)
            folders = [home] + [os.path.abspath(d) for d in args.copybook_path] + [stubs]
            for _ in range(20):
                cobc = subprocess.run(["cobc", "-E", "-" + fmt]
                                      + [a for d in folders for a in ("-I", d)]
                                      + [path, "-o", out], capture_output=True, text=True,
                                      errors="replace", cwd=scratch)
                missing = MISSING.findall(cobc.stderr)
                for name in missing:
                    open(os.path.join(stubs, name), "w").close()
                if cobc.returncode == 0 or not missing:
                    break
            if cobc.returncode != 0:
                counts["not accepted"] += 1
                continue
            mine = subprocess.run([args.dhbatch, "expand", "--source-format", "auto"]
                                  + [a for d in folders for a in ("--copybook-path", d)]
                                  + args.expand_options + [path],
                                  capture_output=True, cwd=scratch)
            with open(out, encoding="latin-1") as f:
                theirs = normal(f.read())
            ours = normal(mine.stdout.decode("latin-1"))
            if ours[0] == theirs[0]:
                counts["lines equal"] += 1
            elif ours[1] == theirs[1]:
                counts["text equal"] += 1
            else:
                counts["different"] += 1
            if ours[0] != theirs[0] and shown < args.show:
                shown += 1
                i, a, b = first_difference(ours[0], theirs[0])
                print("%s line %d:\n  expand [%s]\n  cobc   [%s]" % (path, i + 1, a, b))
    print(", ".join("%s %d" % kv for kv in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
