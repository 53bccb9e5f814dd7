#!/bin/sh
# Puts the archive's fonts (from fonts-noto-core), their licence and the Thai word list (from
# libthai-data's trie, listed with trietool) into the resource staging folder.
# Usage: make-font-resources.sh <this folder> <staging folder>
set -eu
out="$2"
noto=/usr/share/fonts/truetype/noto
cp "$noto/NotoSans-Regular.ttf" "$out/default.ttf"
for face in NotoSansThai NotoSansDevanagari NotoSansBengali NotoSansArabic; do
  for weight in Regular Bold; do
    cp "$noto/$face-$weight.ttf" "$out/$face-$weight.ttf"
  done
done
cp /usr/share/doc/fonts-noto-core/copyright "$out/noto-LICENSE.txt"
# trietool opens "<name>.tri" in the current folder.
(cd /usr/share/libthai && trietool thbrk list) | cut -f1 > "$out/thaidictionary.txt"
cp /usr/share/doc/libthai-data/copyright "$out/thaidictionary-LICENSE.txt"
