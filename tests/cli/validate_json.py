#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The T3config developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Validates t3cli --json documents against docs/json/.

validate_json.py SCHEMA_DIR DOC_DIR: each DOC_DIR/COMMAND--CASE.json is
checked against SCHEMA_DIR/COMMAND.schema.json (which refers to
common.schema.json), and every command's schema must have a document.
Prints every violation; exits 1 when there is one.
"""
import json
import os
import sys

import jsonschema


def main():
    schema_dir, doc_dir = sys.argv[1], sys.argv[2]
    files = sorted(os.path.join(doc_dir, n) for n in os.listdir(doc_dir) if "--" in n and n.endswith(".json"))
    store = {}
    for name in os.listdir(schema_dir):
        if name.endswith(".schema.json"):
            with open(os.path.join(schema_dir, name), encoding="utf-8") as f:
                doc = json.load(f)
            jsonschema.Draft202012Validator.check_schema(doc)
            store[doc["$id"]] = doc
    bad = 0
    for path in files:
        command = os.path.basename(path).split("--")[0]
        schema_path = os.path.join(schema_dir, command + ".schema.json")
        if not os.path.exists(schema_path):
            print(f"{path}: no schema {schema_path}")
            bad += 1
            continue
        with open(schema_path, encoding="utf-8") as f:
            schema = json.load(f)
        resolver = jsonschema.RefResolver(schema["$id"], schema, store=store)
        validator = jsonschema.Draft202012Validator(schema, resolver=resolver)
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        for error in validator.iter_errors(doc):
            where = "/".join(str(p) for p in error.absolute_path) or "(top)"
            print(f"{path}: {where}: {error.message}")
            bad += 1
    covered = {os.path.basename(p).split("--")[0] for p in files}
    for schema_id in store:
        command = schema_id.rsplit("/", 1)[1][: -len(".schema.json")]
        if command != "common" and command not in covered:
            print(f"no document of {command} was checked")
            bad += 1
    print(f"{len(files)} documents, {bad} violations")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
