#!/usr/bin/env bash
# The developer's one entry point: deps, build, test, bench, fuzz, run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

preset=${KELVRA_PRESET:-dev}

# Jobs: every core this process may use, but no more than the memory that is
# free now allows at about 2 GB for each of the heaviest compiles.
default_jobs() {
  local cores mem_kb by_mem
  cores=$(nproc)
  mem_kb=$(awk '/^MemAvailable:/{print $2}' /proc/meminfo 2>/dev/null || true)
  if [ -n "$mem_kb" ]; then
    by_mem=$((mem_kb / (2 * 1024 * 1024)))
    [ "$by_mem" -ge 1 ] || by_mem=1
    [ "$by_mem" -ge "$cores" ] || cores=$by_mem
  fi
  echo "$cores"
}
jobs=${KELVRA_JOBS:-$(default_jobs)}
# Tests: twice as many at once, as many of them wait on files, processes and
# timers rather than compute; each takes little memory.
test_jobs=${KELVRA_TEST_JOBS:-$((jobs * 2))}

# ccache: hash paths relative to the source root so a clone in another
# folder hits the same entries.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

usage() {
  cat <<USAGE
usage: tools/dev.sh COMMAND
  deps                 install the Debian packages the code uses (idempotent)
  build [PRESET]       configure on first use, then build (default preset: dev)
  test                 deps, build, then run every test
  bench [NAME [ARGS]]  build the release tree and run every benchmark, or one with its arguments
  fuzz TARGET SECONDS  build a libFuzzer target with clang and run it
  stress N [CTEST-ARGS]
                       run the ci tree's tests N times in a row in shuffled order, pinned
                       to two cores (KELVRA_STRESS_CORES, default 0,1) beside busy loops on
                       them (KELVRA_STRESS_LOAD, default 2); keeps each failing run's logs and
                       artefacts in build/ci/stress/run-K/ and says how many runs passed.
                       CTEST-ARGS go to ctest (-R REGEX for a subset)
  road [PRESET]        build a preset (default: dev; asan on demand) and run its road tests:
                       the programs driven whole through a private X display
  costs [PRESET]       write tools/test-costs.txt from the times of a tree's last test run
                       (default: ci), which a tree that has not run its tests starts from
  run PROGRAM [ARGS]   build and run a program (kelvra, fetchora)
  install [PREFIX]     build the release tree and install both programs, their desktop
                       entries and icons under PREFIX (default: ~/.local)
USAGE
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

cmd_deps() {
  local missing=() pkg
  while read -r pkg; do
    pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] || continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$root/tools/packages.txt"
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "deps: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

cmd_build() {
  local p=${1:-$preset}
  if [ ! -f "build/$p/build.ninja" ]; then
    cmake --preset "$p" >/dev/null
  fi
  # KELVRA_TARGET: targets of the tree, by name or by file, between spaces
  # (as the benchmarks, which a tree configured with KELVRA_BENCH_APART
  # builds only so).
  # shellcheck disable=SC2086
  cmake --build "build/$p" -j "$jobs" ${KELVRA_TARGET:+--target $KELVRA_TARGET}
}

private_runtime_dir() {
  local d
  d=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-runtime.XXXXXX")
  chmod 700 "$d"
  echo "$d"
}

# ctest starts the tests it knows to be long first when a tree holds the
# times of a run (Testing/Temporary/CTestCostData.txt, written at the end of
# each); a tree that has not run its tests yet (a clean clone, as in CI)
# would run them in the order they are listed, the road tests last, and end
# on a long one alone. It is given the times of tools/test-costs.txt (a run
# on two cores; tools/dev.sh costs writes it anew), and a road test missing
# there counts as long as the median road test, so that it still starts
# early.
seed_costs() {
  local tree=$1 costs="$root/tools/test-costs.txt"
  local data="$tree/Testing/Temporary/CTestCostData.txt"
  [ ! -f "$data" ] && [ -f "$costs" ] || return 0
  mkdir -p "$(dirname "$data")"
  ctest --test-dir "$tree" -N -L road | sed -n 's/^ *Test *#[0-9]*: //p' |
    awk -v costs="$costs" '
      BEGIN {
        while ((getline line < costs) > 0) {
          if (line ~ /^#/ || split(line, f, " ") < 2) continue
          cost[f[1]] = f[2]
        }
      }
      { road[++n] = $1 }
      END {
        m = 0
        for (i = 1; i <= n; i++) if (road[i] in cost) known[++m] = cost[road[i]] + 0
        # The median of the known road tests, for the new ones.
        for (i = 2; i <= m; i++) for (j = i; j > 1 && known[j - 1] > known[j]; j--) {
          t = known[j]; known[j] = known[j - 1]; known[j - 1] = t
        }
        median = m ? known[int((m + 1) / 2)] : 30
        for (name in cost) print name, 1, cost[name]
        for (i = 1; i <= n; i++) if (!(road[i] in cost)) print road[i], 1, median
      }' >"$data"
}

# Writes tools/test-costs.txt from the times of a tree's last run (the ci
# tree's by default; run its tests on two cores first, as CI does). They
# are read from that run's log: ctest's own times file holds averages over
# the runs, the seeded times among them.
cmd_costs() {
  local p=${1:-ci}
  local log="build/$p/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || { echo "costs: no test run in build/$p yet: run its tests first" >&2; exit 1; }
  {
    echo "# Seconds each test took in a run of the ci tree on two cores (tools/dev.sh"
    echo "# costs writes this from a tree's last run); ctest starts the long ones first."
    # A name with spaces (a value-parameterized test of another tree) is
    # taken up to its first.
    awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 } /^Test time = / && name != "" { printf "%s %.1f\n", name, $4; name = "" }' \
      "$log" | sort -k2,2gr -k1,1
  } >tools/test-costs.txt
  echo "costs: tools/test-costs.txt holds $(grep -vc '^#' tools/test-costs.txt) tests"
}

cmd_test() {
  cmd_deps
  # KELVRA_TEST_BUILD=0: the tree is built already (CI builds more beside).
  [ "${KELVRA_TEST_BUILD:-1}" = 0 ] || cmd_build "$preset"
  seed_costs "build/$preset"
  local rt
  rt=$(private_runtime_dir)
  trap 'rm -rf "$rt"' RETURN
  # Three at once a core: a road test counts as two, and spends most of its
  # time waiting for windows, files and the program's work (each takes as
  # long on two cores as on fifteen), so that three of them side by side on
  # two cores still leave about half of the cores' time to the unit tests
  # and to what CI builds beside.
  local jobs_now=${KELVRA_TEST_JOBS:-$((jobs * 3))}
  # A test program still running near its time-out prints its stacks.
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$rt" KELVRA_TEST_STACKS_AFTER=570 \
    ctest --test-dir "build/$preset" --output-on-failure -j "$jobs_now" --timeout 600
}

# The road tests of a preset: the programs started whole and driven through
# the X server (tools/road). The dev preset's run with every other test as
# well; this runs them alone, for a sanitizer preset on demand.
cmd_road() {
  local p=${1:-$preset} rt
  cmd_deps
  cmd_build "$p"
  seed_costs "build/$p"
  rt=$(private_runtime_dir)
  trap 'rm -rf "$rt"' RETURN
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$rt" KELVRA_TEST_STACKS_AFTER=870 \
    ctest --test-dir "build/$p" -L road --output-on-failure -j "$test_jobs" --timeout 900
}

# The suite N times in a row, as a loaded 2-core CI machine would run it:
# pinned to two cores beside busy loops pinned to the same cores, tests in a
# shuffled order. A failing run keeps its ctest log and road artefacts.
cmd_stress() {
  local n=${1:?usage: tools/dev.sh stress N [CTEST-ARGS]}
  shift
  case $n in ''|*[!0-9]*) echo "stress: N must be a number of runs" >&2; exit 2 ;; esac
  local p=ci cores=${KELVRA_STRESS_CORES:-0,1} load=${KELVRA_STRESS_LOAD:-2}
  local tjobs=${KELVRA_STRESS_JOBS:-4}
  local tree="$root/build/$p"
  [ -f "$tree/CTestTestfile.cmake" ] || { echo "stress: build the $p tree first (tools/dev.sh build $p)" >&2; exit 1; }
  local out="$tree/stress"
  rm -rf "$out"
  mkdir -p "$out"
  local i
  # Globals: the EXIT trap runs after this function's locals are gone (a
  # failed last run ends the script through set -e).
  stress_loaders=()
  stress_rt=$(private_runtime_dir)
  stop_load() {
    local pid
    for pid in "${stress_loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${stress_loaders[@]}"; do wait "$pid" 2>/dev/null || true; done
    stress_loaders=()
    rm -rf "$stress_rt"
  }
  trap 'stop_load' EXIT
  trap 'stop_load; exit 130' INT
  trap 'stop_load; exit 143' TERM HUP
  for ((i = 0; i < load; i++)); do
    taskset -c "$cores" bash -c 'while :; do :; done' &
    stress_loaders+=($!)
  done
  local run passed=0 rc start secs
  echo "stress: $n runs of the $p tree's tests on cores $cores, $load busy loops beside, -j$tjobs, shuffled"
  for ((run = 1; run <= n; run++)); do
    rm -rf "$tree/road-artefacts" "$tree/Testing/Temporary/LastTest.log" "$tree/Testing/Temporary/LastTestsFailed.log"
    start=$(date +%s)
    rc=0
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$stress_rt" KELVRA_TEST_STACKS_AFTER=570 \
      taskset -c "$cores" ctest --test-dir "$tree" --schedule-random --output-on-failure \
        -j "$tjobs" --timeout 600 "$@" > "$out/run-$run.log" 2>&1 || rc=$?
    secs=$(($(date +%s) - start))
    if [ "$rc" -eq 0 ]; then
      passed=$((passed + 1))
      echo "stress: run $run of $n passed (${secs}s)"
      rm -f "$out/run-$run.log"
    else
      local keep="$out/run-$run"
      mkdir -p "$keep"
      mv "$out/run-$run.log" "$keep/ctest.log"
      cp "$tree/Testing/Temporary/LastTest.log" "$keep/" 2>/dev/null || true
      cp "$tree/Testing/Temporary/LastTestsFailed.log" "$keep/" 2>/dev/null || true
      [ -d "$tree/road-artefacts" ] && cp -a "$tree/road-artefacts" "$keep/"
      echo "stress: run $run of $n FAILED (${secs}s, ctest $rc), kept in $keep:"
      sed -n '/tests failed out of/,$p' "$keep/ctest.log" | sed 's/^/  /'
    fi
  done
  echo "stress: $passed of $n runs passed (cores $cores, $load busy loops)"
  [ "$passed" -eq "$n" ]
}

cmd_bench() {
  cmd_build release
  if [ $# -gt 0 ]; then
    # One benchmark, with its own arguments.
    local b="build/release/bench/$1"
    shift
    [ -x "$b" ] || { echo "bench: no benchmark called $(basename "$b")" >&2; exit 1; }
    "$b" "$@"
    return
  fi
  local found=0 b
  for b in build/release/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    "$b"
  done
  [ $found -eq 1 ] || echo "bench: no benchmarks built"
}

cmd_fuzz() {
  local target=${1:?usage: tools/dev.sh fuzz TARGET SECONDS} secs=${2:?usage: tools/dev.sh fuzz TARGET SECONDS}
  cmake --preset fuzz >/dev/null
  cmake --build build/fuzz -j "$jobs" --target "$target"
  # Absolute paths: a target may change its current folder as it starts
  # (fuzz-image-strings works in a folder of pictures of its own).
  local bin=$PWD/build/fuzz/fuzz/$target
  local corpus=$PWD/build/fuzz/corpus/$target
  local artifacts=$PWD/build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [ -d "fuzz/inputs/$target" ] && seeds+=("$PWD/fuzz/inputs/$target")
  [ -d "fuzz/seeds/$target" ] && seeds+=("$PWD/fuzz/seeds/$target")
  # One allocation or a resident peak above these is a finding: a file of a
  # few bytes that makes a parser ask for gigabytes (granted or not) is one,
  # and libFuzzer's own defaults (2 GB) let such a request pass. The replay
  # of the kept inputs in CTest (fuzz/ReplayMain.cpp) holds the same limits.
  # KELVRA_FUZZ_MALLOC_MB and KELVRA_FUZZ_RSS_MB name others. AddressSanitizer
  # keeps up to 256 MB of freed blocks by default, which alone would pass the
  # resident limit: its quarantine is held to 64 MB.
  #
  # fuzz/flags/TARGET holds what that target's run alone is given, one a
  # line (# starts a note): a word of a dash is a flag of libFuzzer's, a
  # name=value one of AddressSanitizer's, which wins over those above. A
  # kept input far longer than what the target needs to be fuzzed sets
  # libFuzzer's longest input to its own length unless -max_len says
  # otherwise, and every input the run keeps in memory may then grow that
  # long (the replay still reads the whole of it). A smaller quarantine
  # shortens the time in which a freed block is kept from reuse, and so in
  # which its use after it went is seen: it is asked for only by a target
  # whose sanitizer's own memory does not fit beside the 64 MB.
  local flags=() asan="quarantine_size_mb=64"
  if [ -f "fuzz/flags/$target" ]; then
    local line word words
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line%%#*}
      read -ra words <<<"$line"
      for word in "${words[@]}"; do
        case $word in
          -*) flags+=("$word") ;;
          *=*) asan+=":$word" ;;
          *) echo "fuzz: fuzz/flags/$target: neither a flag nor an option: $word" >&2; exit 2 ;;
        esac
      done
    done <"fuzz/flags/$target"
  fi
  # Leaks at exit are checked as CTest checks them: the system libraries'
  # caches that live as long as the process (tools/lsan.supp) are not ours.
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/tools/lsan.supp" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$asan" "$bin" -max_total_time="$secs" -timeout=20 -malloc_limit_mb="${KELVRA_FUZZ_MALLOC_MB:-256}" \
    -rss_limit_mb="${KELVRA_FUZZ_RSS_MB:-256}" "${flags[@]}" \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"
}

cmd_run() {
  local prog=${1:?usage: tools/dev.sh run PROGRAM [ARGS]}
  shift
  cmd_build "$preset"
  local bin="build/$preset/bin/$prog"
  if [ ! -x "$bin" ]; then
    echo "run: the program '$prog' does not exist yet in this tree; only the libraries and their tests are built so far." >&2
    exit 1
  fi
  # Keep the caller's runtime folder when it is private to them, so that two
  # runs of a single-instance program find each other.
  local rt=${XDG_RUNTIME_DIR:-}
  if [ -z "$rt" ] || [ ! -d "$rt" ] || [ ! -O "$rt" ] || [ "$(stat -c %a "$rt")" != 700 ]; then
    rt=$(private_runtime_dir)
  fi
  XDG_RUNTIME_DIR="$rt" exec "$bin" "$@"
}

# Installs the release tree under a prefix, and tells the desktop about the
# new entries and icons when its tools are there.
cmd_install() {
  local prefix=${1:-${HOME}/.local}
  case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
  cmd_deps
  cmd_build release
  local sudo=()
  mkdir -p "$prefix" 2>/dev/null || true
  if [ ! -w "$prefix" ]; then sudo=(as_root); fi
  "${sudo[@]}" cmake --install build/release --prefix "$prefix"
  if command -v update-desktop-database >/dev/null; then
    "${sudo[@]}" update-desktop-database -q "$prefix/share/applications" || true
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    "${sudo[@]}" gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
  echo "install: $prefix/bin/kelvra and $prefix/bin/fetchora"
}

case "${1:-}" in
  deps)  shift; cmd_deps "$@" ;;
  build) shift; cmd_build "$@" ;;
  test)  shift; cmd_test "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  fuzz)  shift; cmd_fuzz "$@" ;;
  road)  shift; cmd_road "$@" ;;
  costs) shift; cmd_costs "$@" ;;
  stress) shift; cmd_stress "$@" ;;
  run)   shift; cmd_run "$@" ;;
  install) shift; cmd_install "$@" ;;
  -h|--help|help|"") usage ;;
  *) usage >&2; exit 2 ;;
esac
