#!/usr/bin/env bash
# Makes the Windows icon, parvex.ico, from the program's drawing in ui/qt/resources/icons/: an
# image for each size a window asks for at 100, 125, 150 and 200 % (small 16, 20, 24, 32; large
# 32, 40, 48, 64) and 256 for Explorer. Sizes drawn there are taken as they are; 20, 24 and 40
# are the 256 drawing scaled down, never a small image grown. Needs ImageMagick's `convert`;
# run it again after changing the drawing and keep the .ico it writes, so that the build needs
# no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
drawn=../../qt/resources/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 20 24 40; do
    convert "$drawn/parvex-256.png" -filter Lanczos -resize "${size}x${size}" -depth 8 \
        "PNG32:$work/$size.png"
done
convert "$drawn/parvex-16.png" "$work/20.png" "$work/24.png" "$drawn/parvex-32.png" \
    "$work/40.png" "$drawn/parvex-48.png" "$drawn/parvex-64.png" "$drawn/parvex-256.png" parvex.ico
