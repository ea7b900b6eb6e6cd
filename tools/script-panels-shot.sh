#!/usr/bin/env bash
# Pictures of what scripts add to a browser window: a start-up script makes
# a script palette (a text, a button and a check box) and a web palette in
# the left column and shows the top navigation bar with a text and a
# button; the program runs under Xvfb (tools/screenshot.sh) on a
# private HOME and the screen is saved as OUT.png.
#
#   tools/script-panels-shot.sh OUT.png [FOLDER]
#
# KELVRA names the program (default build/dev/bin/kelvra).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:?usage: $0 OUT.png [FOLDER]}
folder=${2:-}
kelvra=${KELVRA:-$root/build/${KELVRA_PRESET:-dev}/bin/kelvra}
[ -x "$kelvra" ] || { echo "script-panels-shot: no program at $kelvra" >&2; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}/script-panels.XXXXXX")
chmod 700 "$home"
trap 'rm -rf "$home"' EXIT
scripts="$home/.local/share/Tovik/Kelvra ZS5/Startup Scripts"
mkdir -p "$scripts" "$home/runtime"
# No start-at-login question on this first start.
touch "$scripts/../skip_first_launch_dialog.txt"
chmod 700 "$home/runtime"
cat >"$scripts/ScriptPanels.jsx" <<'JS'
#target kelvra
app.scheduleTask(
  "try {" +
  " var d = app.document;" +
  " var p = new TabbedPalette(d, 'Script Palette', 'shotScript', 'script', 'left', 0);" +
  " var c = p.content; c.orientation = 'column'; c.alignChildren = 'left';" +
  " c.add('statictext', undefined, 'Made by a script');" +
  " c.add('button', undefined, 'Press Me');" +
  " c.add('checkbox', undefined, 'Keep originals').value = true;" +
  " var s = c.size; c.layout.layout(true); c.size = s;" +
  " new TabbedPalette(d, 'Web Palette', 'shotWeb', 'web', 'file:///tmp/none.html', 'left', 'bottom');" +
  " d.topNavbar.height = 36; d.topNavbar.visible = true;" +
  " var n = d.topNavbar; n.add('statictext', undefined, 'Top bar:'); n.add('button', undefined, 'Go');" +
  " s = n.size; n.layout.layout(true); n.size = s;" +
  " d.bottomNavbar.type = 'html'; d.bottomNavbar.visible = true;" +
  "} catch (e) { alert('script-panels-shot: ' + e + ' (' + e.number + ')'); }",
  1500, false);
JS
if [ -z "$folder" ]; then
  folder="$home/Pictures"
  mkdir -p "$folder"
fi
HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
  "$root/tools/screenshot.sh" -w "${WAIT:-8}" "$out" "$kelvra" "$folder"
