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
# include, directly or through other headers, a changed header that lost an
# include, a forward declaration, an alias or a macro; a header changed
# otherwise is parsed alone, and if it does not parse so, the files that
# include it are parsed instead. A file that was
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
          if (match(line, /^#include "[^"]+"/)) {
            rel = substr(line, 11, RLENGTH - 11)
            print dir "\t" root "/" rel "\t" cmd > all
            if (n++ > 0 || pch) print dir "\t" root "/" rel "\t" cmd
          }
        close(file)
      } else {
        if (index(file, root "/") == 1 && index(file, build "/") != 1) print dir "\t" file "\t" cmd > all
        if (pch && index(file, root "/") == 1 && index(file, build "/") != 1) print dir "\t" file "\t" cmd
      }
    }
    dir = cmd = file = ""
  }
' all="$tmp/all" "$db" | sort -t$'\t' -k2,2 -u >"$tmp/jobs"

[ -s "$tmp/jobs" ] || { echo "check-alone: no batched files in $build" >&2; exit 2; }

if [ -n "$since" ]; then
  # The files changed since REV (committed or not). A source file among them
  # is parsed again. So is every file that includes, directly or through
  # other headers, a changed header that lost an include, a forward
  # declaration, an alias or a macro: what such a file sees has changed. A
  # header that lost none of them is parsed alone instead (a file of the
  # same program that includes it lends the options), as what it declares
  # comes with it; should it not parse alone, the files that include it are
  # parsed as for a changed include. An include names a path from the source
  # root, or from its own folder; a bare name that is neither is taken as
  # every file of that name (an include folder of the target's).
  (cd "$root" && { git diff --name-only "$since" -- && git ls-files --others --exclude-standard; }) |
    sort -u >"$tmp/changed"
  (cd "$root" && git ls-files -z '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' '*.inc' |
    xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true) >"$tmp/includes"
  declarations() {
    grep -E '^[[:space:]]*#[[:space:]]*(include|define|undef)|^[[:space:]]*using[[:space:]]|(^|[^A-Za-z0-9_])(class|struct|union|enum)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;' |
      sed 's/[[:space:]]//g' | sort -u || true
  }
  : >"$tmp/seeds"
  : >"$tmp/headers"
  while read -r f; do
    [ -n "$f" ] && [ -f "$root/$f" ] || continue
    case $f in
      *.h | *.hpp)
        # What it declares now and did then: a header that only gained
        # some takes none from any file that includes it.
        if (cd "$root" && git cat-file -e "$since:$f" 2>/dev/null) &&
          ! (cd "$root" && git show "$since:$f") | declarations |
          comm -23 - <(declarations <"$root/$f") | grep -q .; then
          echo "$f" >>"$tmp/headers"
        else
          echo "$f" >>"$tmp/seeds"
        fi
        ;;
      *) echo "$f" >>"$tmp/seeds" ;;
    esac
  done <"$tmp/changed"
  cp "$tmp/jobs" "$tmp/batched"
  # select SEEDS HEADERS: the batched files that SEEDS reach through the
  # includes, then one job for each of HEADERS.
  select_jobs() {
    awk -v root="$root" -v seeds="$1" -v includes="$tmp/includes" -v headers="$2" -v all="$tmp/all" \
      -f - "$1" "$tmp/includes" "$2" "$tmp/all" "$tmp/batched" <<'AWK'
# The part of the input each file is (an empty file has no line to tell it).
FNR == 1 { part = FILENAME == seeds ? 1 : FILENAME == includes ? 2 : FILENAME == headers ? 3 : FILENAME == all ? 4 : 5 }
part == 1 { if ($0 != "") seed[$0] = 1; next }
part == 2 {
  file = substr($0, 1, index($0, ":") - 1)
  line = substr($0, index($0, ":") + 1)
  sub(/^[^"]*"/, "", line); sub(/".*/, "", line)
  dir = file; if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
  n++; from[n] = file; name[n] = line; folder[n] = dir
  tracked[file] = 1
  next
}
part == 3 { if ($0 != "") header[$0] = 1; next }
part == 4 {
  split($0, f, "\t"); rel = substr(f[2], length(root) + 2)
  if (!(rel in source)) source[rel] = $0
  next
}
# The files that include TARGET, each once, in the order found.
function includers(target, out,    m, k, i, b, list, c) {
  c = 0
  m = split(edges[target], list, SUBSEP)
  for (k = 2; k <= m; k++) out[++c] = from[list[k]]
  for (i in bare) {
    b = bare[i]
    if (length(target) > length(b) && substr(target, length(target) - length(b) + 1) == b) out[++c] = from[i]
  }
  return c
}
part == 5 && !done {
  # Each include's target: a path from the root, from the including file's
  # folder, or, for a bare name found in neither, the tracked files that end
  # with it.
  for (i = 1; i <= n; i++) {
    t = ""
    if (name[i] in tracked) t = name[i]
    else if (folder[i] != "" && (folder[i] "/" name[i]) in tracked) t = folder[i] "/" name[i]
    if (t != "") { edges[t] = edges[t] SUBSEP i; continue }
    bare[i] = "/" name[i]
  }
  q = 0
  for (c in seed) { reached[c] = 1; queue[++q] = c }
  for (h = 1; h <= q; h++) {
    delete out
    m = includers(queue[h], out)
    for (k = 1; k <= m; k++) if (!(out[k] in reached)) { reached[out[k]] = 1; queue[++q] = out[k] }
  }
  # A header parses alone with the options of the nearest file that
  # includes it and is compiled.
  for (hd in header) {
    delete seen; delete hq
    hq[1] = hd; seen[hd] = 1; e = 1; found = ""
    for (h = 1; h <= e && found == ""; h++) {
      if (h > 1 && hq[h] in source) { found = source[hq[h]]; break }
      delete out
      m = includers(hq[h], out)
      for (k = 1; k <= m; k++) if (!(out[k] in seen)) { seen[out[k]] = 1; hq[++e] = out[k] }
    }
    if (found != "") { split(found, f, "\t"); print f[1] "\t" root "/" hd "\t" f[3] }
  }
  done = 1
}
part == 5 {
  split($0, f, "\t"); rel = substr(f[2], length(root) + 2)
  if (rel in reached) print
}
AWK
  }
  select_jobs "$tmp/seeds" "$tmp/headers" >"$tmp/jobs"
  if [ ! -s "$tmp/jobs" ]; then
    echo "check-alone: no batched file changed since $since"
    exit 0
  fi
fi

count=$(wc -l <"$tmp/jobs")

# Parses one file: its command with the object file and the batch (and with
# --strict the precompiled header) taken out, the file in the batch's place,
# and no code made. A header is parsed as a source that includes it alone;
# one that does not parse is listed in HEADERS_FAILED, not as a failure.
# Run without ccache, which keeps no result that makes no object file.
check_one() {
  local dir=$1 file=$2 cmd=$3 out
  [ "$STRICT" = 0 ] || cmd=$(sed -E 's# -Winvalid-pch##g; s# -include [^ ]*cmake_pch\.hxx##g' <<<"$cmd")
  cmd=$(sed -E 's# -o [^ ]+##; s# -c [^ ]+$##' <<<"$cmd")
  case $file in
    *.h | *.hpp)
      if ! printf '#include "%s"\n' "$file" | (cd "$dir" && eval "$cmd -fsyntax-only -x c++ -c -") >/dev/null 2>&1; then
        printf '%s\n' "${file#"$ROOT"/}" >>"$HEADERS_FAILED"
      fi
      return 0
      ;;
  esac
  if ! out=$(cd "$dir" && eval "$cmd -fsyntax-only -c \"\$file\"" 2>&1); then
    printf '%s\n' "${file#"$ROOT"/}" >>"$FAILED"
    printf '== %s\n%s\n' "${file#"$ROOT"/}" "$(grep -m5 -E 'error' <<<"$out")" >&2
  fi
  return 0
}
export -f check_one
export ROOT=$root FAILED="$tmp/failed" HEADERS_FAILED="$tmp/headers-failed" STRICT=$strict
: >"$FAILED"
: >"$HEADERS_FAILED"

run_jobs() {
  tr '\t' '\0' <"$1" | tr '\n' '\0' |
    xargs -0 -n3 -P "$jobs" bash -c 'check_one "$1" "$2" "$3"' _
}
run_jobs "$tmp/jobs"
if [ -s "$HEADERS_FAILED" ]; then
  # Headers that need their includers' declarations: the files that include
  # them are parsed, those not parsed already.
  : >"$tmp/none"
  select_jobs "$HEADERS_FAILED" "$tmp/none" | sort -t$'\t' -k2,2 -u >"$tmp/more"
  cut -f2 "$tmp/jobs" | sort -u >"$tmp/done"
  awk -F'\t' 'NR == FNR { done[$0] = 1; next } !($2 in done)' "$tmp/done" "$tmp/more" >"$tmp/jobs2"
  echo "check-alone: $(wc -l <"$HEADERS_FAILED") changed headers parse only after others; $(wc -l <"$tmp/jobs2") more files that include them"
  run_jobs "$tmp/jobs2"
  count=$((count + $(wc -l <"$tmp/jobs2")))
fi

failed=$(wc -l <"$FAILED")
if [ "$failed" -gt 0 ]; then
  echo "check-alone: $failed of $count files do not compile on their own:" >&2
  sort "$FAILED" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-alone: $count files compile on their own"
