#!/usr/bin/env bash
# Checks the include rules that keep the layers apart, which the build
# itself does not enforce (every component sees the whole source root):
#   - the top-level folders are floors (the table below, docs/FLOORS.md):
#     a folder includes only itself and the folders of the floors below it;
#   - outside platform/ and fetchora/, no header includes Qt, ICU, Expat or
#     MariaDB headers (they stay behind plat and private implementations).
#     A component's private header, named *Internal.h, may include them as
#     long as only files in its own folder (and below) include it;
#   - the extension layer (core/extensions/, its fs/ folder aside) includes
#     neither the node cache nor the file-system extension above it;
#   - the framework's runtime (framework/runtime/) includes none of the
#     windows, views, menus, controls and layout above it;
#   - the node model's groundwork (core/nodes/, its cache/ folder aside)
#     includes no other core folder: the core services lie above it;
#   - the node store, the file database and the image store have one
#     holder each (core/cachedb/StoreServices.cpp, core/services/ImageStore.cpp);
#   - the road tests (tools/road/) include nothing of the programs, and
#     nothing of the programs includes them;
#   - a test seam (*Testing.h) is included by tests, benchmarks, fuzz
#     targets and tools, and otherwise only by the files that implement it.
#   - inside each top-level folder, the subfolders are floors too, in the
#     order of tools/layering-floors.txt, which also lists the includes that
#     still go up (reported, and failing once they are gone).
# Usage: tools/check-layering.sh [SOURCE_ROOT]
#        tools/check-layering.sh --pairs [--top] [SOURCE_ROOT]
# Prints each offending line and fails when there is one. With --pairs it
# lists instead, for each top-level folder, the pairs of its floors that
# include each other (with the number of includes each way), and a count;
# with --top the floors are taken as the first-level subfolders alone, the
# deeper folders that tools/layering-floors.txt names as floors of their own
# counted with the subfolder they lie in.
set -euo pipefail
mode=check
top=0
if [ "${1:-}" = --pairs ]; then
  mode=pairs
  shift
  if [ "${1:-}" = --top ]; then
    top=1
    shift
  fi
fi
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# Source files of the tree, without build folders.
sources() {
  find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
    -type f \( "$@" \) -print | sed 's|^\./||' | sort
}

# Every include of a file of the tree by its path from the root, as
# FILE:LINE:TEXT, from the files inside a folder.
includes() {
  sources -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' |
    grep / | xargs -d '\n' grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' || true
}

floors_file=tools/layering-floors.txt

# In awk: the floors of tools/layering-floors.txt, read by read_floors()
# into pos[FOLDER, FLOOR] (its place from the bottom) and known[FOLDER,
# FROM, TO]; and the floor a path lies on inside its top-level folder,
# sub_of(path): the deeper folder (FOLDER/SUB/DEEP/) where the table names it
# as a floor of its own, else the subfolder ("." for a file directly in the
# folder).
sub_awk='
  function read_floors(file,   row, k, w, rest, n, subs, i) {
    while ((getline row < file) > 0) {
      if (row ~ /^[[:space:]]*(#|$)/) continue
      if (row ~ /^known /) {
        split(row, k, /[: >]+/); known[k[2] SUBSEP k[3] SUBSEP k[4]] = 1; continue
      }
      w = row; sub(/:.*/, "", w); rest = row; sub(/^[^:]*:/, "", rest)
      n = split(rest, subs, " ")
      for (i = 1; i <= n; i++) pos[w SUBSEP subs[i]] = i
    }
    close(file)
  }
  function top_of(path,   p) { split(path, p, "/"); return p[1] }
  function sub_of(path,   n, p) {
    n = split(path, p, "/")
    if (n <= 2) return "."
    if (n > 3 && !top && ((p[1] SUBSEP p[2] "/" p[3]) in pos)) return p[2] "/" p[3]
    return p[2]
  }
  function target(line,   s) {
    match(line, /include[[:space:]]*"[^"]*"/); s = substr(line, RSTART, RLENGTH)
    sub(/^include[[:space:]]*"/, "", s); sub(/"$/, "", s); return s
  }
  function named(w, s) { return s == "." ? "the files directly in " w "/" : w "/" s "/" }'

if [ $mode = pairs ]; then
  includes | awk -v floors="$floors_file" -v top=$top "$sub_awk"'
    BEGIN { read_floors(floors) }
    {
      split($0, part, ":"); file = part[1]; to = target($0)
      w = top_of(file); if (top_of(to) != w) next
      a = sub_of(file); b = sub_of(to); if (a == b) next
      n[w SUBSEP a SUBSEP b]++; wings[w] = 1
    }
    END {
      for (k in n) {
        split(k, x, SUBSEP); r = x[1] SUBSEP x[3] SUBSEP x[2]
        if ((r in n) && x[2] < x[3]) { line[x[1] ": " x[2] " <-> " x[3] "  (" n[k] " / " n[r] ")"] = 1; count[x[1]]++ }
      }
      for (l in line) print l | "sort"
      close("sort")
      for (w in wings) printf "%s: %d pairs\n", w, count[w] + 0 | "sort"
    }'
  exit 0
fi

status=0

# Qt (<QString>, <QtCore/...>), ICU (<unicode/...>), Expat, MariaDB client
# and embedded server headers.
heavy='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z0-9_]*(/[^>"]*)?|Qt[A-Za-z]+/[^>"]*|unicode/[^>"]*|expat(_external)?\.h|mysql\.h|mysql/[^>"]*|mariadb/[^>"]*|mysqld_error\.h|errmsg\.h|ma_[^>"]*\.h)[>"]'
all=$(sources -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c')
while IFS= read -r file; do
  case $file in platform/* | fetchora/*) continue ;; esac
  hits=$(grep -nE "$heavy" "$file") || continue
  case $file in
  *Internal.h)
    # Private: every file that includes it must live under its folder.
    folder=${file%/*}
    outside=$(printf '%s\n' "$all" |
      xargs -d '\n' grep -lE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$file\"" 2>/dev/null |
      grep -v "^$folder/" || true)
    [ -z "$outside" ] && continue
    while IFS= read -r user; do
      echo "layering: $user includes $file, a private header that includes a Qt, ICU, Expat or MariaDB header"
    done <<<"$outside"
    status=1
    continue
    ;;
  esac
  while IFS= read -r hit; do
    echo "layering: $file:$hit: a header outside platform/ and fetchora/ includes a Qt, ICU, Expat or MariaDB header"
  done <<<"$hits"
  status=1
done < <(sources -name '*.h' -o -name '*.hpp' -o -name '*.hh')

# The floors, from the bottom. A file of a folder includes the files of its
# own folder and of the folders on the floors below; folders that share a
# floor include neither each other. The road tests (tools/road/) are held
# to it as well, and to a rule of their own below: they include nothing of
# the programs.
floors=(
  "resources"              # built-in data: dictionaries, layouts, images
  "platform"               # plat: the operating system and outside libraries
  "framework"              # Tarvo: runtime, text, files, views, windows
  "scriptruntime common"   # the script runtime; the program's shared helpers
  "formats"                # Velmira: image and document formats, codecs
  "core wendlin"           # nodes, cache and services; the script-UI toolkit
  "messaging scriptbridge" # messaging between programs; script UI in framework windows
  "application"            # the main program's interface
  "scripting"              # the scripting host and the script object model
  "kelvra fetchora"        # the two programs
  "tools"                  # the dev script, demos, test support, generators
  "bench fuzz"             # benchmarks and fuzz targets
)
floor_of=$(for i in "${!floors[@]}"; do for folder in ${floors[$i]}; do echo "$folder $i"; done; done)
while IFS= read -r line; do
  echo "layering: $line"
  status=1
done < <(includes |
  awk -v table="$floor_of" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; i++) { split(rows[i], f, " "); floor[f[1]] = f[2] }
    }
    {
      split($0, part, ":"); file = part[1]; split(file, p, "/"); from = p[1]
      if (!(from in floor)) {
        if (!(from in told)) print file ": the folder " from "/ has no floor in tools/check-layering.sh"
        told[from] = 1; next
      }
      match($0, /include[[:space:]]*"[A-Za-z0-9_]+\//)
      to = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]*"/, "", to); sub(/\/$/, "", to)
      if (!(to in floor) || to == from) next
      if (floor[to] >= floor[from])
        print part[1] ":" part[2] ": " from "/ includes " to "/, which is not on a floor below it"
    }')

# The floors inside each top-level folder (tools/layering-floors.txt): a
# subfolder includes its own files and those of the subfolders before it on
# its folder's line. An include up a floor that the file lists as known is
# reported apart and passes; one it lists that no longer occurs fails, so
# that the list only shrinks.
while IFS= read -r line; do
  case $line in
  "known: "*) echo "layering: ${line#known: }" ;;
  *) echo "layering: $line"; status=1 ;;
  esac
done < <(
  # A subfolder holding source files that has no floor.
  for dir in */*/; do
    dir=${dir%/}
    case $dir in build/* | build-*/*) continue ;; esac
    [ -n "$(find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -print -quit)" ] || continue
    echo "dir $dir"
  done | cat - <(includes) | awk -v floors="$floors_file" -v top=0 "$sub_awk"'
    BEGIN { read_floors(floors) }
    /^dir / {
      split($2, d, "/")
      if (!((d[1] SUBSEP d[2]) in pos)) print $2 "/ has no floor in " floors
      next
    }
    {
      split($0, part, ":"); file = part[1]; to = target($0)
      w = top_of(file); if (top_of(to) != w) next
      a = sub_of(file); b = sub_of(to); if (a == b) next
      if (!((w SUBSEP a) in pos) || !((w SUBSEP b) in pos)) {
        key = w SUBSEP a SUBSEP b
        if (!(key in told)) print file ": " named(w, a) " or " named(w, b) " has no floor in " floors
        told[key] = 1; next
      }
      if (pos[w SUBSEP a] < pos[w SUBSEP b]) {
        key = w SUBSEP a SUBSEP b
        if (key in known) { seen[key]++; next }
        print part[1] ":" part[2] ": " named(w, a) " includes " named(w, b) ", on a floor above it"
      }
    }
    END {
      for (key in known) {
        split(key, k, SUBSEP)
        if (key in seen) { count[k[1]] += seen[key]; pairs[k[1]]++ }
        else print floors ": the known include " k[1] ": " k[2] " > " k[3] " no longer occurs; take its line out"
      }
      for (w in pairs)
        printf "known: %s/ still includes up a floor %d times, along %d known links between its subfolders (%s)\n", w, count[w], pairs[w], floors | "sort"
    }')

below='^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/(cache|fs)/'
while IFS= read -r file; do
  case $file in core/fs/*) continue ;; esac
  if hits=$(grep -nE "$below" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: core/extensions/ includes the node cache or the file-system extension"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './core/extensions/*' \( -name '*.h' -o -name '*.cpp' \))

# The framework's ground floor: the runtime knows none of the floors above.
runtime_up='^[[:space:]]*#[[:space:]]*include[[:space:]]*"framework/(windows|views|menus|controls|layout)/'
while IFS= read -r file; do
  if hits=$(grep -nE "$runtime_up" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: framework/runtime/ includes a framework folder above it"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './framework/runtime/*' \( -name '*.h' -o -name '*.cpp' \))

# The node model's groundwork lies below the core services, which call its
# callbacks: of the core it includes only its own headers.
nodes_up='^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/'
nodes_own='"core/nodes/[A-Za-z0-9_]+\.h"'
while IFS= read -r file; do
  case $file in core/cache/*) continue ;; esac
  if hits=$(grep -nE "$nodes_up" "$file" | grep -vE "$nodes_own"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the node model's groundwork (core/nodes/) includes another core folder"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './core/nodes/*' \( -name '*.h' -o -name '*.cpp' \))

# One holder for each store: a variable that keeps a node store, file
# database or image store lives only beside its accessor.
holder='(SqlStore|SqlDb|ImageStore)[[:space:]]*\*[[:space:]]*>?[[:space:]]*[gs][A-Z][A-Za-z0-9_]*[[:space:]]*([={;]|$)'
while IFS= read -r file; do
  case $file in
  */tests/*) continue ;;
  core/cachedb/StoreServices.cpp) hits=$(grep -nE "$holder" "$file" | grep -E 'ImageStore[[:space:]]*\*') || continue ;;
  core/services/ImageStore.cpp) hits=$(grep -nE "$holder" "$file" | grep -E '(SqlStore|SqlDb)[[:space:]]*\*') || continue ;;
  *) hits=$(grep -nE "$holder" "$file") || continue ;;
  esac
  while IFS= read -r hit; do
    echo "layering: $file:$hit: a second holder of a store (the one holder is its accessor's file)"
  done <<<"$hits"
  status=1
done < <(sources -name '*.h' -o -name '*.cpp')

# The download program's widget kit lies below its shell, which links it: it
# includes nothing of the shell; the application interface it takes (and,
# for its tests, the one that answers nothing) lies below both, in
# fetchora/shellbase/. The grid lies above the shell and links it, so the
# shell never includes the grid. Neither the kit nor the grid includes the
# download engine or the download dialog.
kit_shell='^[[:space:]]*#[[:space:]]*include[[:space:]]*"fetchora/shell/'
kit_above='^[[:space:]]*#[[:space:]]*include[[:space:]]*"fetchora/(engine|dialog)/'
while IFS= read -r file; do
  if hits=$(grep -nE "$kit_shell" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the widget kit includes the shell above it (its interfaces lie in fetchora/shellbase/)"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './fetchora/tovikqt/*' \( -name '*.h' -o -name '*.cpp' \))
while IFS= read -r file; do
  if hits=$(grep -nE "$kit_above" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the widget kit or the grid includes the download engine or dialog"
    done <<<"$hits"
    status=1
  fi
done < <(sources \( -path './fetchora/tovikqt/*' -o -path './fetchora/widgets/*' \) \( -name '*.h' -o -name '*.cpp' \))

shell_grid='^[[:space:]]*#[[:space:]]*include[[:space:]]*"fetchora/widgets/'
while IFS= read -r file; do
  if hits=$(grep -nE "$shell_grid" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the shell includes the grid above it"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './fetchora/shell/*' \( -name '*.h' -o -name '*.cpp' \))

dialogUp='^[[:space:]]*#[[:space:]]*include[[:space:]]*"fetchora/dialog/'
while IFS= read -r file; do
  if hits=$(grep -nE "$dialogUp" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: a layer below the download dialog includes fetchora/dialog/"
    done <<<"$hits"
    status=1
  fi
done < <(sources \( -path './fetchora/ptplatform/*' -o -path './fetchora/support/*' -o -path './fetchora/dct/*' \
  -o -path './fetchora/shellbase/*' -o -path './fetchora/imagelibrary/*' -o -path './fetchora/shell/*' \) \( -name '*.h' -o -name '*.cpp' \))

# The download engine lies below the download dialog: it reaches the dialog
# through PtDownloadDialogLink, which the dialog implements, and includes
# nothing of fetchora/dialog/ (its tests neither).
engine_dialog='^[[:space:]]*#[[:space:]]*include[[:space:]]*"fetchora/dialog/'
while IFS= read -r file; do
  if hits=$(grep -nE "$engine_dialog" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the download engine includes the download dialog above it"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './fetchora/engine/*' \( -name '*.h' -o -name '*.cpp' \))

# A test seam (a header named *Testing.h: what tests set in place of the
# system, or drive) is included by the tests, the benchmarks, the fuzz
# targets and the tools, and besides them only by the files that implement
# it (X.cpp beside XTesting.h, and XTesting.cpp, compiled for the tests
# alone).
seam='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([A-Za-z0-9_/]+Testing\.h)"'
while IFS= read -r file; do
  case $file in */tests/* | */testing/* | bench/* | fuzz/* | tools/*) continue ;; esac
  hits=$(grep -nE "$seam" "$file") || continue
  while IFS= read -r hit; do
    header=$(sed -E 's/.*"([^"]+)".*/\1/' <<<"$hit")
    [ "${file%.*}" = "${header%Testing.h}" ] && continue
    [ "$file" = "${header%.h}.cpp" ] && continue
    echo "layering: $file:$hit: production code includes a test seam"
    status=1
  done <<<"$hits"
done < <(sources -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c')

# The road tests drive the programs only through the X server: they include
# nothing of the programs' own code, and nothing of the programs includes them
# (a benchmark that times the real program through their harness is held to
# their rule).
road_in='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(platform|framework|common|core|formats|application|scripting|wendlin|messaging|fetchora|resources)/'
# The stand-in for another program of the suite (tools/road/peer/) is a
# program, not a test: it speaks the suite's messaging, and includes that
# alone, and the local socket address that the messaging's sockets use.
peer_in='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(platform|framework|common|core|formats|application|scripting|wendlin|fetchora|resources)/'
peer_allowed='^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/app/PlatSocketAddress\.h"'
while IFS= read -r file; do
  pattern=$road_in
  allowed='^$'
  case $file in tools/road/peer/*) pattern=$peer_in allowed=$peer_allowed ;; esac
  if hits=$(grep -nE "$pattern" "$file" | grep -vE "$allowed"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: a road test includes the programs' code; it may only drive them through the X server"
    done <<<"$hits"
    status=1
  fi
done < <(sources -path './tools/road/*' \( -name '*.h' -o -name '*.cpp' \))
road_out='^[[:space:]]*#[[:space:]]*include[[:space:]]*"tools/road/'
while IFS= read -r file; do
  case $file in tools/road/*) continue ;; esac
  # A benchmark may time the real program through the road tests' harness,
  # and is then held to the road tests' rule.
  case $file in
  bench/*)
    if grep -qE "$road_out" "$file"; then
      if hits=$(grep -nE "$road_in" "$file"); then
        while IFS= read -r hit; do
          echo "layering: $file:$hit: a benchmark that drives the program through the X server includes the programs' code"
        done <<<"$hits"
        status=1
      fi
    fi
    continue
    ;;
  esac
  if hits=$(grep -nE "$road_out" "$file"); then
    while IFS= read -r hit; do
      echo "layering: $file:$hit: the programs include the road tests"
    done <<<"$hits"
    status=1
  fi
done < <(sources \( -name '*.h' -o -name '*.cpp' \))

if [ $status -eq 0 ]; then
  echo "layering: ok"
fi
exit $status
