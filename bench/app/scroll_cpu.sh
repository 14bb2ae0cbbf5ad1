#!/usr/bin/env bash
# What the stop-name scroll costs the running program, with the board at a whole factor: starts the
# simulator on the sample data under its own Xvfb, with per-user settings of its own that give the
# factor, sets route 35 from section 1 with the keypad, steps once so that the board
# shows 駅前バスターミナル (nine characters: it scrolls), and reads the processor time the program
# used over a while, from /proc/<pid>/stat. The same is read first with the five-character first
# stop standing still, so the scroll's own share is the difference.
#   bench/app/scroll_cpu.sh [BUILD_DIR] [SECONDS] [SPEED] [ZOOM]
# ZOOM is the board's factor, 1 (the default) to 4. SPEED is the panel's scroll speed (the sample settings' 150 moves 0.75 pixels a step, 48 moves a
# second; from 200 up every one of the 64 steps a second moves the name).
# Writes the screenshots still.png and scroll.png into the run folder it names.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-30}
speed=${3:-150}
zoom=${4:-1}
run=$(mktemp -d /tmp/fareboard-scroll.XXXXXX)

# A copy of the program with settings of its own: the build's settings file stays as it is.
cp "$build/fareboard" "$run/"
cp -r "$build/samples" "$run/samples"

# A display of its own, with room for the board at four times its size (2448 x 1388) beside the
# panel: Xvfb picks a free number and writes it out.
Xvfb -displayfd 3 -screen 0 3200x1800x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
xvfb=$!
fb=
cleanup() {
  [ -n "$fb" ] && kill "$fb" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$run/display") SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data
# The sample settings place the panel in the bottom-right corner of this display, clear of the board.
"$build/tools/sampleini/sampleini" "$run/fareboard.in4" "$run/samples" "$speed"
mkdir -p "$XDG_CONFIG_HOME/fareboard"
printf '[display]\nzoom=%s\n' "$zoom" >"$XDG_CONFIG_HOME/fareboard/fareboard.conf"
(cd "$run/samples" && exec "$run/fareboard") >"$run/fareboard.log" 2>&1 &
fb=$!
panel=$(xdotool search --sync --name '^集中操作盤$' | head -1)
sleep 2

# Buttons by their place on the panel (client pixels; the keypad frame sits at 2, -4).
click() { xdotool mousemove --window "$panel" "$1" "$2" click 1; sleep 0.3; }
key_route=(71 130) key_section=(103 130) reset=(70 156) step=(205 58)
key() {
  case $1 in
    1) click 39 102 ;; 3) click 103 102 ;; 5) click 71 74 ;;
  esac
}
click "${key_route[@]}"; key 3; key 5
click "${key_section[@]}"; key 1
click "${reset[@]}"
sleep 5  # the lamp test, then the first stop

# Processor time (user + system, in clock ticks) of the whole program and of its UI thread, which
# does the scrolling; the other threads are the sound output and the window system's queue.
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "$1"; }
hz=$(getconf CLK_TCK)
measure() {
  local a0 a1 u0 u1 w0 w1
  a0=$(ticks "/proc/$fb/stat"); u0=$(ticks "/proc/$fb/task/$fb/stat"); w0=$(date +%s.%N)
  sleep "$seconds"
  a1=$(ticks "/proc/$fb/stat"); u1=$(ticks "/proc/$fb/task/$fb/stat"); w1=$(date +%s.%N)
  awk -v a="$((a1 - a0))" -v u="$((u1 - u0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" \
    'BEGIN { printf "%.2f %% (UI thread %.2f %%)", 100 * a / hz / (w1 - w0), 100 * u / hz / (w1 - w0) }'
}
import -window root "$run/still.png"
still=$(measure)
click "${step[@]}"
sleep 1
import -window root "$run/scroll.png"
scroll=$(measure)
echo "fareboard at x${zoom} over ${seconds} s at speed ${speed}: standing name ${still}, scrolling name ${scroll} of a core (run folder $run)"
