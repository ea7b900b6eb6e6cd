#!/usr/bin/env bash
# Shows the framework's windows as a person sees them: builds the window
# demo (a document window with frames, text, a focus ring and swatches, and
# a dialog in front), runs it on a virtual X display and saves the screen.
#
#   tools/window-shot.sh [OUT.png]   (default build/window-shot.png)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/window-shot.png}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target window-demo >/dev/null
demo=$(find "$tree" -name window-demo -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "window-shot: the demo was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 1024x768 "$out" "$demo" 6
