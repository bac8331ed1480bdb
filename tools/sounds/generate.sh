#!/usr/bin/env bash
# Synthesises the game's sounds with sox into content/Sounds (mono, 22050 Hz, 16-bit WAV):
# crash impacts in three weights (light knocks, crashes, heavy crunches), a metal scrape, breaking glass, a loopable engine hum and a UI click.
# Run it again after changing a recipe; the output is the same on every run (sox -R).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/content/Sounds"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
command -v sox >/dev/null || { echo "sox is missing (scripts/bootstrap installs it)" >&2; exit 1; }

mkdir -p "$out/Crash" "$out/UI"
fmt=(-R -r 22050 -c 1 -b 16)

# crash N LENGTH THUD_HZ CUTOFF RING_HZ
#   a noise burst through a low-pass filter, a falling thud and a short metallic ring, decaying fast.
crash() {
  local n=$1 len=$2 thud=$3 cut=$4 ring=$5
  sox "${fmt[@]}" -n "$tmp/noise.wav" synth "$len" brownnoise lowpass "$cut" fade l 0.002 "$len" "$len" gain -n -3
  sox "${fmt[@]}" -n "$tmp/thud.wav" synth "$len" sine "$thud-$((thud / 3))" fade l 0.001 "$len" "$len" gain -n -6
  sox "${fmt[@]}" -n "$tmp/ring.wav" synth "$len" sine "$ring" sine "$((ring * 27 / 10))" remix - fade l 0.001 "$len" "$len" gain -n -18
  sox "${fmt[@]}" -m "$tmp/noise.wav" "$tmp/thud.wav" "$tmp/ring.wav" "$out/Crash/Crash$n.wav" overdrive 8 gain -n -1
}
crash 1 0.70 90 1800 420
crash 2 0.90 70 1200 310
crash 3 0.60 110 2600 560
crash 4 1.10 60 900 260
crash 5 0.80 80 2200 480
crash 6 1.00 65 1500 350

# knock N LENGTH THUD_HZ CUTOFF RING_HZ
#   a light bump: a short, dull tap of filtered noise with a small ring, no distortion.
knock() {
  local n=$1 len=$2 thud=$3 cut=$4 ring=$5
  sox "${fmt[@]}" -n "$tmp/noise.wav" synth "$len" pinknoise lowpass "$cut" fade l 0.001 "$len" "$len" gain -n -6
  sox "${fmt[@]}" -n "$tmp/thud.wav" synth "$len" sine "$thud-$((thud / 2))" fade l 0.001 "$len" "$len" gain -n -4
  sox "${fmt[@]}" -n "$tmp/ring.wav" synth "$len" sine "$ring" fade l 0.001 "$len" "$len" gain -n -22
  sox "${fmt[@]}" -m "$tmp/noise.wav" "$tmp/thud.wav" "$tmp/ring.wav" "$out/Crash/Knock$n.wav" gain -n -1
}
knock 1 0.22 140 2400 900
knock 2 0.30 120 1800 760
knock 3 0.26 160 3000 1100

# heavy N LENGTH THUD_HZ CUTOFF RING_HZ
#   a heavy crash: a long crunch of distorted brown noise, a deep thud, a second crunch as the
#   metal folds a moment later, and a ringing panel.
heavy() {
  local n=$1 len=$2 thud=$3 cut=$4 ring=$5
  sox "${fmt[@]}" -n "$tmp/noise.wav" synth "$len" brownnoise lowpass "$cut" tremolo 23 40 fade l 0.002 "$len" "$len" gain -n -2
  sox "${fmt[@]}" -n "$tmp/fold.wav" synth 0.5 whitenoise lowpass "$((cut * 2))" fade l 0.005 0.5 0.45 pad 0.12 gain -n -8
  sox "${fmt[@]}" -n "$tmp/thud.wav" synth "$len" sine "$thud-$((thud / 4))" fade l 0.001 "$len" "$len" gain -n -3
  sox "${fmt[@]}" -n "$tmp/ring.wav" synth "$len" sine "$ring" sine "$((ring * 23 / 10))" remix - fade l 0.001 "$len" "$len" gain -n -16
  sox "${fmt[@]}" -m "$tmp/noise.wav" "$tmp/fold.wav" "$tmp/thud.wav" "$tmp/ring.wav" "$out/Crash/Heavy$n.wav" overdrive 14 gain -n -1
}
heavy 1 1.40 50 1100 220
heavy 2 1.60 45 800 190
heavy 3 1.30 55 1400 240

# Metal scraping: band-passed pink noise with a rough tremolo, one second, loopable.
sox "${fmt[@]}" -n "$out/Scrape.wav" synth 1.0 pinknoise sinc 1500-4500 tremolo 13 60 fade q 0.02 1.0 0.02 gain -n -3

# Breaking glass: high partials and hissing shards, each decaying on its own.
sox "${fmt[@]}" -n "$tmp/partials.wav" synth 0.8 sine 2350 sine 3720 sine 5130 sine 6890 remix - fade l 0.001 0.8 0.78 gain -n -6
sox "${fmt[@]}" -n "$tmp/shards.wav" synth 0.8 whitenoise gain -6 highpass 3000 tremolo 31 80 fade l 0.001 0.8 0.7 gain -n -6
sox "${fmt[@]}" -m "$tmp/partials.wav" "$tmp/shards.wav" "$out/Glass.wav" gain -n -1

# Engine: a 55 Hz hum with harmonics, exactly one second (a whole number of periods) so it loops.
sox "${fmt[@]}" -n "$out/Engine.wav" synth 1.0 sawtooth 55 square 110 sine 165 remix - gain -9 lowpass 900 gain -n -3

# Interface click.
sox "${fmt[@]}" -n "$out/UI/Click.wav" synth 0.08 sine 1400 fade l 0.001 0.08 0.075 gain -n -3

echo "sounds written to $out"
