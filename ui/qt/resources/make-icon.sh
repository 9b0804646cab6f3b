#!/usr/bin/env bash
# Draws the program's icon: an encoder box with two lit LEDs under a magnifying glass, on a
# blue tile. The drawing is made on a 32 x 32 grid; the window's own icon (parvex.png, in the
# resources) is drawn at that size, and the installed icons (icons/parvex-N.png for the desktop's
# hicolor theme, icons/parvex.ico for Windows) are the same drawing scaled, not the small PNG
# enlarged. Needs ImageMagick's `convert`; run it again after changing the drawing and keep the
# files it writes, so that builds need no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

drawing="fill '#1f4e8c' stroke '#10305a' stroke-width 1 roundrectangle 0.5,0.5 31.5,31.5 6,6
fill '#d9dee6' stroke '#5b6775' stroke-width 1 rectangle 4.5,15.5 21.5,25.5
stroke none fill '#38d14a' circle 8,20.5 9.6,20.5
fill '#f2c230' circle 13,20.5 14.6,20.5
fill '#5b6775' rectangle 17,19 19,22
fill none stroke '#ffffff' stroke-width 2.5 circle 20,12 26,12
stroke '#ffffff' stroke-width 3.5 line 24.5,16.5 29,21"

draw() { # SIZE FILE
    local scale
    scale=$(awk "BEGIN { print $1 / 32 }")
    convert -size "$1x$1" xc:none -draw "scale $scale,$scale $drawing" \
        -depth 8 -define png:color-type=6 +set date:create +set date:modify -strip "$2"
}

draw 32 parvex.png
mkdir -p icons
for size in 16 32 48 64 128 256; do
    draw "$size" "icons/parvex-$size.png"
done
convert icons/parvex-16.png icons/parvex-32.png icons/parvex-48.png icons/parvex-256.png \
    icons/parvex.ico
