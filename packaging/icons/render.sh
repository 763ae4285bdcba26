#!/bin/sh
# Renders the icon's PNGs at the sizes of the hicolor theme from
# mossglen.svg, with rsvg-convert (Debian's librsvg2-bin). The PNGs are
# checked in beside it, so the build needs no SVG renderer and every machine
# installs the same bytes; run this again after changing the SVG.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}"
  rsvg-convert --width="$size" --height="$size" --output="hicolor/${size}x${size}/mossglen.png" mossglen.svg
done
