#!/usr/bin/env bash
# Fails when libraries of a configured build depend on each other in a loop.
# Such a group links only when the linker takes the group's archives more
# than once, in a favourable order; which targets break then depends on the
# linker and the link line (the libFuzzer build, which no CI run builds in
# full, was one), so the loop itself is what is refused.
# Usage: tools/check-link-cycles.sh [BUILD_DIR]   (default build/dev)
# Prints the libraries of each loop and fails when there is one.
set -euo pipefail
build=${1:-build/dev}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --graphviz="$tmp/graph.dot" "$build" >/dev/null

# The graph's edges as "from to" pairs of target names, for tsort.
awk '
  match($0, /^[[:space:]]*"(node[0-9]+)" \[ label = "([^"]+)"/) {
    split(substr($0, RSTART, RLENGTH), part, "\"")
    name[part[2]] = part[4]
    next
  }
  match($0, /^[[:space:]]*"node[0-9]+" -> "node[0-9]+"/) {
    split(substr($0, RSTART, RLENGTH), part, "\"")
    from[++n] = part[2]
    to[n] = part[4]
  }
  END { for (i = 1; i <= n; i++) print name[from[i]], name[to[i]] }
' "$tmp/graph.dot" >"$tmp/edges"

if ! tsort "$tmp/edges" >/dev/null 2>"$tmp/loops"; then
  echo "link cycles: libraries that depend on each other in a loop:"
  sed -n 's/^tsort: .*input contains a loop:$/loop:/p; s/^tsort: /  /p' "$tmp/loops"
  exit 1
fi
echo "link cycles: none"
