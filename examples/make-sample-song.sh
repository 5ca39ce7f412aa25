#!/usr/bin/env bash
# Makes the example song sample.mp3 that examples/sample.kra is the lyrics of: a short tune of
# soft tones, one note per syllable, synthesised by ffmpeg. usage: make-sample-song.sh OUT.mp3
set -euo pipefail
out=${1:?usage: make-sample-song.sh OUT.mp3}

# One note per line: start and end in seconds, MIDI note number. The lyrics' tags are these
# starts, and each line's end tag the end of its last note.
notes=(
  "1.0 1.5 60" "1.5 2.0 62" "2.0 2.5 64" "2.5 3.0 67" "3.0 3.5 69" "3.5 4.0 67" "4.0 4.5 64"
  "5.0 5.5 65" "5.5 6.0 64" "6.0 6.5 62" "6.5 7.0 64" "7.0 7.5 67" "7.5 8.0 64" "8.0 8.5 62"
  "9.0 9.5 60" "9.5 10.0 62" "10.0 10.5 64" "10.5 11.0 65" "11.0 11.5 67" "11.5 12.0 65"
  "12.0 12.5 64" "12.5 13.5 60"
)
terms=()
for n in "${notes[@]}"; do
  read -r start end note <<<"$n"
  f=$(awk -v n="$note" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }')
  # A quick rise, a slow fall and a short fade before the next note, so nothing clicks; two
  # overtones give the tone a little body.
  terms+=("between(t,$start,$end)*min(1,40*(t-$start))*min(1,40*($end-t))*exp(-1.8*(t-$start))*(sin(2*PI*$f*t)+0.35*sin(4*PI*$f*t)+0.12*sin(6*PI*$f*t))")
done
expr="0.3*($(IFS=+; echo "${terms[*]}"))"
tmp="$out.part.mp3"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=exprs='$expr':d=14.5:s=44100" \
  -c:a libmp3lame -b:a 96k "$tmp"
mv -f "$tmp" "$out"
