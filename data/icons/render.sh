#!/usr/bin/env bash
# Renders the PNG sizes of the icon from utamark.svg (rsvg-convert, Debian package librsvg2-bin).
# The PNGs are committed, so building and installing need no renderer; run this after editing
# the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" utamark.svg -o "hicolor/${size}x${size}/apps/utamark.png"
done
