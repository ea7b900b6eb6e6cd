#!/usr/bin/env bash
# Counts the process-wide hook tables: structs whose members are function
# pointers or std::function objects, installed through a free Set...(table)
# setter. Prints each table with its slots and header, then the tables and
# slots per folder and in all.
#
#   tools/count-hook-tables.sh          per folder and totals
#   tools/count-hook-tables.sh -v       every table as well
set -euo pipefail
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

read -r -d '' count <<'EOF' || true
import re, sys, collections

verbose = sys.argv[1:] == ["-v"]
paths = sys.stdin.read().split("\0")
texts = {}
for p in paths:
    if p:
        with open(p, encoding="utf-8", errors="replace") as f:
            texts[p] = re.sub(r"//[^\n]*", "", f.read())

slot = re.compile(r"\(\s*\*\s*\w+\s*\)\s*\(|std::function\s*<")
struct = re.compile(r"\bstruct\s+(\w+)\s*(?::[^{;]*)?\{")
tables = {}  # name -> (header, slots)
for path, text in texts.items():
    for m in struct.finditer(text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        # Only the struct's own members: drop nested bodies.
        body = text[m.end():i - 1]
        while True:
            flat = re.sub(r"\{[^{}]*\}", ";", body)
            if flat == body:
                break
            body = flat
        n = len(slot.findall(body))
        if n:
            tables.setdefault(m.group(1), (path, n))

setter = re.compile(r"\bSet\w*\s*\(\s*(?:const\s+)?(?:\w+::)*(\w+)\s*&?\s*\w*\s*\)\s*;")
found = {}
for path, text in texts.items():
    for m in setter.finditer(text):
        name = m.group(1)
        if name in tables:
            found[name] = tables[name]

folders = collections.defaultdict(lambda: [0, 0])
for name, (path, n) in sorted(found.items(), key=lambda t: t[1]):
    if verbose:
        print(f"{n:4d}  {name:32s} {path}")
    parts = path.split("/")
    folder = "/".join(parts[:2]) if len(parts) > 2 else parts[0]
    for key in {folder, parts[0] + "/ (all)"}:
        folders[key][0] += 1
        folders[key][1] += n
if verbose:
    print()
print(f"{'folder':36s} tables slots")
for folder in sorted(folders):
    t, s = folders[folder]
    print(f"{folder:36s} {t:6d} {s:5d}")
print(f"{'total':36s} {len(found):6d} {sum(n for _, n in found.values()):5d}")
EOF

git ls-files -z -- '*.h' ':!:*/tests/*' ':!:fuzz/*' ':!:bench/*' | python3 -c "$count" "${1:-}"
