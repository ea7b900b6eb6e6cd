#!/usr/bin/env bash
# Fails when a source file compiles only beside others. A build with batches
# (KELVRA_UNITY) compiles several files as one translation unit: there a file
# that forgets an include still builds, as long as an earlier file of its
# batch brings the declaration in, and it breaks in every build that compiles
# it alone (the release, sanitizer and fuzzing builds). This check parses each
# file of a batch but the first alone, with its batch's options, and makes no
# code (-fsyntax-only). The test programs' precompiled header of GoogleTest
# and the standard library stays, as in the release build; with --strict it
# goes too, as in the sanitizer builds, and every file that reads it is
# parsed without it.
#
# Usage: tools/check-alone.sh [--strict] [--since REV] [BUILD_DIR]   (default build/dev)
# The build folder must be built (a file may include generated headers).
# With --since, only the files that may have changed how they compile since
# REV are parsed: those changed since then (committed or not) and those that
# include one of them, directly or through other headers. A file that was
# whole at REV and is not among them still compiles alone: files joining or
# leaving its batch change only how much of a fault the batch hides.
# KELVRA_JOBS sets how many files are parsed at once (default: every core).
# Prints each file that fails with the compiler's first errors.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
since=
strict=0
if [ "${1:-}" = --strict ]; then
  strict=1
  shift
fi
if [ "${1:-}" = --since ]; then
  since=${2:?usage: tools/check-alone.sh [--strict] [--since REV] [BUILD_DIR]}
  shift 2
fi
build=${1:-build/dev}
build=$(cd "$build" && pwd)
jobs=${KELVRA_JOBS:-$(nproc)}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "check-alone: $db is missing: configure the build first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One job per file: "directory<TAB>file<TAB>command". CMake writes one key a
# line; the command's JSON escapes (\" and \\) are undone here.
awk -v root="$root" -v build="$build" -v strict="$strict" '
  function unjson(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
  function field(line) { sub(/^[[:space:]]*"[a-z]+": "/, "", line); sub(/",?[[:space:]]*$/, "", line); return unjson(line) }
  /^[[:space:]]*"directory": / { dir = field($0) }
  /^[[:space:]]*"command": /   { cmd = field($0) }
  /^[[:space:]]*"file": /      { file = field($0) }
  /^[[:space:]]*}/ {
    if (file != "" && cmd != "") {
      pch = strict && (cmd ~ / -include [^ ]*cmake_pch\.hxx/)
      if (file ~ /_batches\/batch[0-9]+\.cpp$/) {
        # The first file of a batch is already compiled alone by the build,
        # unless the precompiled header it reads there is to go.
        n = 0
        while ((getline line < file) > 0)
          if (match(line, /^#include "[^"]+"/) && (n++ > 0 || pch)) {
            rel = substr(line, 11, RLENGTH - 11)
            print dir "\t" root "/" rel "\t" cmd
          }
        close(file)
      } else if (pch && index(file, root "/") == 1 && index(file, build "/") != 1) {
        print dir "\t" file "\t" cmd
      }
    }
    dir = cmd = file = ""
  }
' "$db" | sort -t$'\t' -k2,2 -u >"$tmp/jobs"

[ -s "$tmp/jobs" ] || { echo "check-alone: no batched files in $build" >&2; exit 2; }

if [ -n "$since" ]; then
  # The files changed since REV, then every file that includes a changed
  # one, until no more are found. An include names a path from the source
  # root, or from its own folder; a bare name that is neither is taken as
  # every file of that name (an include folder of the target's).
  (cd "$root" && { git diff --name-only "$since" -- && git ls-files --others --exclude-standard; }) >"$tmp/changed"
  (cd "$root" && git ls-files -z '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' '*.inc' |
    xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true) >"$tmp/includes"
  awk -v root="$root" -f - "$tmp/changed" "$tmp/includes" "$tmp/jobs" >"$tmp/selected" <<'AWK'
FNR == 1 { part++ }
part == 1 { if ($0 != "") changed[$0] = 1; next }
part == 2 {
  file = substr($0, 1, index($0, ":") - 1)
  line = substr($0, index($0, ":") + 1)
  sub(/^[^"]*"/, "", line); sub(/".*/, "", line)
  dir = file; if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
  n++; from[n] = file; name[n] = line; folder[n] = dir
  tracked[file] = 1
  next
}
part == 3 && !done {
  # Each include's target: a path from the root, from
  # the including file's folder, or, for a bare name found in neither, the
  # tracked files that end with it.
  for (i = 1; i <= n; i++) {
    t = ""
    if (name[i] in tracked) t = name[i]
    else if (folder[i] != "" && (folder[i] "/" name[i]) in tracked) t = folder[i] "/" name[i]
    if (t != "") { edges[t] = edges[t] SUBSEP i; continue }
    bare[i] = "/" name[i]
  }
  for (c in changed) { reached[c] = 1; queue[++q] = c }
  for (h = 1; h <= q; h++) {
    target = queue[h]
    m = split(edges[target], list, SUBSEP)
    for (k = 2; k <= m; k++) { i = list[k]; if (!(from[i] in reached)) { reached[from[i]] = 1; queue[++q] = from[i] } }
    for (i in bare) {
      b = bare[i]
      if (length(target) > length(b) && substr(target, length(target) - length(b) + 1) == b && !(from[i] in reached)) {
        reached[from[i]] = 1; queue[++q] = from[i]
      }
    }
  }
  done = 1
}
part == 3 {
  split($0, f, "\t"); rel = substr(f[2], length(root) + 2)
  if (rel in reached) print
}
AWK
  mv "$tmp/selected" "$tmp/jobs"
  if [ ! -s "$tmp/jobs" ]; then
    echo "check-alone: no batched file changed since $since"
    exit 0
  fi
fi

count=$(wc -l <"$tmp/jobs")

# Parses one file: its command with the object file and the batch (and with
# --strict the precompiled header) taken out, the file in the batch's place,
# and no code made.
# Run without ccache, which keeps no result that makes no object file.
check_one() {
  local dir=$1 file=$2 cmd=$3 out
  [ "$STRICT" = 0 ] || cmd=$(sed -E 's# -Winvalid-pch##g; s# -include [^ ]*cmake_pch\.hxx##g' <<<"$cmd")
  cmd=$(sed -E 's# -o [^ ]+##; s# -c [^ ]+$##' <<<"$cmd")
  if ! out=$(cd "$dir" && eval "$cmd -fsyntax-only -c \"\$file\"" 2>&1); then
    printf '%s\n' "${file#"$ROOT"/}" >>"$FAILED"
    printf '== %s\n%s\n' "${file#"$ROOT"/}" "$(grep -m5 -E 'error' <<<"$out")" >&2
  fi
  return 0
}
export -f check_one
export ROOT=$root FAILED="$tmp/failed" STRICT=$strict
: >"$FAILED"

tr '\t' '\0' <"$tmp/jobs" | tr '\n' '\0' |
  xargs -0 -n3 -P "$jobs" bash -c 'check_one "$1" "$2" "$3"' _

failed=$(wc -l <"$FAILED")
if [ "$failed" -gt 0 ]; then
  echo "check-alone: $failed of $count files do not compile on their own:" >&2
  sort "$FAILED" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-alone: $count files compile on their own"
