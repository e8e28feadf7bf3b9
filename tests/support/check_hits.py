#!/usr/bin/env python3
"""Checks the machine-readable hits of `dhbatch scan` for the tests.

  check_hits.py jsonl SCHEMA FILE   every line of FILE is valid against the JSON Schema SCHEMA
  check_hits.py sarif SCHEMA FILE   FILE, one JSON document, is valid against SCHEMA (the
                                    SARIF 2.1.0 schema)
  check_hits.py csv FILE            FILE is RFC 4180 CSV with CRLF line ends; prints its rows
                                    as JSON arrays, one a line

Exits 0 when the file is good, 1 when it is not, 77 when the jsonschema module is missing.
"""
import csv
import io
import json
import sys


def check_jsonl(schema_path, path):
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed")
        return 77
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft7Validator(schema)
    bad = 0
    with open(path, "rb") as f:
        for number, raw in enumerate(f, 1):
            if not raw.endswith(b"\n"):
                print(f"line {number}: no line end")
                bad += 1
            record = json.loads(raw.decode("utf-8"))
            for error in validator.iter_errors(record):
                print(f"line {number}: {error.message}")
                bad += 1
    return 1 if bad else 0


def check_sarif(schema_path, path):
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed")
        return 77
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=validator_class.FORMAT_CHECKER)
    with open(path, "rb") as f:
        document = json.loads(f.read().decode("utf-8"))
    bad = 0
    for error in validator.iter_errors(document):
        where = "/".join(str(p) for p in error.absolute_path)
        print(f"{where}: {error.message}")
        bad += 1
    return 1 if bad else 0


def check_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", errors="surrogateescape")
    # Every record ends in CR LF; a line end inside a quoted field is the field's own.
    if not text.endswith("\r\n"):
        print("the file does not end in CR LF")
        return 1
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    width = len(rows[0])
    for number, row in enumerate(rows, 1):
        if len(row) != width:
            print(f"record {number}: {len(row)} fields, not {width}")
            return 1
        print(json.dumps(row, ensure_ascii=True))
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "jsonl":
        return check_jsonl(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "sarif":
        return check_sarif(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "csv":
        return check_csv(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
