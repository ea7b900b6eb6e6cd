#!/usr/bin/env bash
# Makes the real-world PNG files the decoder tests compare with libpng:
# ImageMagick, pnmtopng (netpbm) and pngcrush, each filter and colour type.
# Run from this folder; the outputs are kept in the repository.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 37 x 23 picture with gradients and noise, so that every filter has work.
convert -size 37x23 gradient:'#1040f0-#f0a020' \( -size 37x23 plasma:fractal -seed 7 \) \
  -compose blend -define compose:args=50 -composite -seed 7 +noise Gaussian -depth 8 "$tmp/rgb.ppm"
convert "$tmp/rgb.ppm" -colorspace Gray -depth 8 "$tmp/grey.pgm"
convert "$tmp/rgb.ppm" -alpha set -channel A -fx 'i/w' +channel -depth 8 "$tmp/rgba.png"

# ImageMagick
convert "$tmp/rgb.ppm" -define png:color-type=2 -define png:bit-depth=8 im-rgb.png
convert "$tmp/rgba.png" -define png:color-type=6 -define png:bit-depth=8 im-rgba.png
convert "$tmp/grey.pgm" -define png:color-type=0 -define png:bit-depth=8 im-grey.png
convert "$tmp/rgba.png" -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 im-greyalpha.png
convert "$tmp/rgba.png" -colors 200 PNG8:im-palette-trns.png
convert "$tmp/rgb.ppm" -interlace PNG -define png:color-type=2 im-rgb-adam7.png

# pnmtopng
pnmtopng "$tmp/rgb.ppm" > pnm-rgb.png
pnmtopng "$tmp/grey.pgm" > pnm-grey.png
pnmtopng -interlace "$tmp/rgb.ppm" > pnm-rgb-adam7.png
pnmtopng -interlace "$tmp/grey.pgm" > pnm-grey-adam7.png
pnmtopng -transparent '#808080' "$tmp/grey.pgm" > pnm-grey-key.png
convert "$tmp/rgb.ppm" -colors 40 "$tmp/few.ppm"
pnmtopng "$tmp/few.ppm" > pnm-palette.png
key=$(convert "$tmp/few.ppm" -format '%[hex:p{3,3}]' info:)
pnmtopng -transparent "rgb:${key:0:2}/${key:2:2}/${key:4:2}" "$tmp/few.ppm" > pnm-palette-key.png

# pngcrush, one file per filter type on RGB and RGBA
for f in 0 1 2 3 4 5; do
  pngcrush -q -m 1 -f $f -force im-rgb.png crush-rgb-f$f.png 2>/dev/null
  pngcrush -q -m 1 -f $f -force im-rgba.png crush-rgba-f$f.png 2>/dev/null
done
