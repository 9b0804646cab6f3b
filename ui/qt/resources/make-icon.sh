#!/usr/bin/env bash
# Draws the program's 32 x 32 icon (ui/resources/parvex.png): an encoder box with two lit LEDs
# under a magnifying glass, on a blue tile. Needs ImageMagick's `convert`; run it again after
# changing the drawing and keep the PNG it writes.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 32x32 xc:none \
    -fill '#1f4e8c' -stroke '#10305a' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 31.5,31.5 6,6' \
    -fill '#d9dee6' -stroke '#5b6775' -strokewidth 1 -draw 'rectangle 4.5,15.5 21.5,25.5' \
    -stroke none -fill '#38d14a' -draw 'circle 8,20.5 9.6,20.5' \
    -fill '#f2c230' -draw 'circle 13,20.5 14.6,20.5' \
    -fill '#5b6775' -draw 'rectangle 17,19 19,22' \
    -fill none -stroke '#ffffff' -strokewidth 2.5 -draw 'circle 20,12 26,12' \
    -stroke '#ffffff' -strokewidth 3.5 -draw 'line 24.5,16.5 29,21' \
    -depth 8 -define png:color-type=6 parvex.png
