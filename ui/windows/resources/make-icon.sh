#!/usr/bin/env bash
# Makes the Windows icon (parvex.ico: 16, 32 and 48 pixel images) from the program's own
# 32 x 32 icon, ui/qt/resources/parvex.png. Needs ImageMagick's `convert`; run it again after
# changing the PNG and keep the .ico it writes, so that the build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
png=../../qt/resources/parvex.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$png" -filter Lanczos -resize 16x16 -depth 8 "PNG32:$work/16.png"
cp "$png" "$work/32.png"
# Grown without smoothing would look blocky; a soft filter keeps the drawing's lines round.
convert "$png" -filter Mitchell -resize 48x48 -depth 8 "PNG32:$work/48.png"
convert "$work/16.png" "$work/32.png" "$work/48.png" parvex.ico
