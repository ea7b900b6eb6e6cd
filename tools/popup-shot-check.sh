#!/usr/bin/env bash
# Checks that a picture of the virtual display (tools/screenshot.sh) shows a
# pop-up window lying wholly inside its window as the pop-up drew it: runs
# the probe (tools/popup-shot-probe.cpp), takes the picture and looks at the
# colours where the pop-up and its window are.
#
#   tools/popup-shot-check.sh PROBE
#
# Exits 77 (skipped) without Xvfb or python3.
set -euo pipefail
probe=${1:?usage: $0 PROBE}
command -v Xvfb >/dev/null && command -v python3 >/dev/null ||
  { echo "popup-shot-check: needs Xvfb and python3" >&2; exit 77; }
cd "$(dirname "$0")/.."
work=$(mktemp -d "${TMPDIR:-/tmp}/popup-shot.XXXXXX")
trap 'rm -rf "$work"' EXIT

tools/screenshot.sh -w 3 -s 640x480 "$work/shot.png" "$probe" 8 >/dev/null

# screenshot.sh writes RGB rows with no filter, in one or more IDAT chunks.
python3 - "$work/shot.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    if kind == b'IHDR':
        width, height = struct.unpack('>II', data[pos + 8:pos + 16])
    elif kind == b'IDAT':
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
rows = zlib.decompress(idat)
def pixel(x, y):
    o = y * (width * 3 + 1) + 1 + x * 3
    return rows[o] << 16 | rows[o + 1] << 8 | rows[o + 2]
# (x, y, colour, what): the pop-up spans (100, 100)-(220, 180) over its
# window at (40, 40)-(360, 280).
checks = [(101, 101, 0xE04020, 'pop-up, top left'), (160, 140, 0xE04020, 'pop-up, middle'),
          (218, 178, 0xE04020, 'pop-up, bottom right'), (60, 60, 0x2060C0, 'window'),
          (300, 240, 0x2060C0, 'window beside the pop-up')]
bad = [(what, x, y, colour, pixel(x, y)) for x, y, colour, what in checks if pixel(x, y) != colour]
for what, x, y, colour, seen in bad:
    print('popup-shot-check: %s at (%d, %d) is %06X, not %06X' % (what, x, y, seen, colour))
sys.exit(1 if bad else 0)
PY
