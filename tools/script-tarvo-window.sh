#!/usr/bin/env bash
# Shows a script window of the framework back end as a person sees it:
# builds the runner, which binds a script palette to a framework window
# and adds a text, a button, a check box and a radio button to it, runs it
# on a virtual X display and saves the screen.
#
#   tools/script-tarvo-window.sh [OUT.png]   (default build/script-tarvo-window.png)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/script-tarvo-window.png}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target script-tarvo-window >/dev/null
runner=$(find "$tree" -name script-tarvo-window -type f -perm -u+x | head -n 1)
[ -n "$runner" ] || { echo "script-tarvo-window: the runner was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 800x600 "$out" "$runner" 8
