#!/usr/bin/env bash
# What the stop-name scroll costs the running program with the board at a whole factor. Starts the
# simulator on the sample data under an Xvfb of its own, with per-user settings of its own that give
# the factor, sets route 35 from section 1 with the keypad and steps once, so that the board shows
# 駅前バスターミナル (nine characters: it scrolls). The processor time the program used is read from
# /proc/<pid>/stat over a while, first with the five-character first stop standing still, then with
# the long name scrolling; the scroll's own share is the difference.
#   bench/board/zoom_scroll_cpu.sh [BUILD_DIR] [ZOOM] [SECONDS] [SPEED]
# ZOOM is 1 to 4; SPEED the panel's scroll speed (from 200 up every one of the 64 steps a second
# moves the name, the most repainting there is). Leaves still.png and scroll.png in the run folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
zoom=${2:-4}
seconds=${3:-30}
speed=${4:-200}
run=$(mktemp -d /tmp/fareboard-zoom.XXXXXX)

# Room for the board at four times its size (2448 x 1388) beside the panel in the bottom-right corner.
Xvfb -displayfd 1 -screen 0 3200x1800x24 -nolisten tcp >"$run/display" 2>/dev/null &
xvfb=$!
fb=
cleanup() {
  [ -n "$fb" ] && kill "$fb" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$run/display") SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data

# A copy of the program with settings of its own: the build's settings file stays as it is.
cp "$build/fareboard" "$run/"
cp -r "$build/samples" "$run/samples"
"$build/tools/sampleini/sampleini" "$run/fareboard.in4" "$run/samples"
# The panel's scroll speed: the second field of the panel's record, 400 bytes from the end.
python3 - "$run/fareboard.in4" "$speed" <<'PY'
import struct, sys
path, speed = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
struct.pack_into('<i', data, len(data) - 400 + 2, speed)
open(path, 'wb').write(data)
PY
mkdir -p "$XDG_CONFIG_HOME/fareboard"
printf '[display]\nzoom=%s\n' "$zoom" >"$XDG_CONFIG_HOME/fareboard/fareboard.conf"

(cd "$run/samples" && exec "$run/fareboard") >"$run/fareboard.log" 2>&1 &
fb=$!
panel=$(xdotool search --sync --name '^集中操作盤$' | head -1)
sleep 2

# Buttons by their place on the panel (client pixels).
click() { xdotool mousemove --window "$panel" "$1" "$2" click 1; sleep 0.3; }
click 71 130                   # route entry
click 103 102; click 71 74     # 3 5
click 103 130                  # section entry
click 39 102                   # 1
click 70 156                   # リセット
sleep 5                        # the lamp test, then the first stop

# Processor time (user + system, clock ticks) of the whole program and of its UI thread.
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
click 205 58                   # データ送り
sleep 1
import -window root "$run/scroll.png"
scroll=$(measure)
echo "fareboard at x${zoom} over ${seconds} s at speed ${speed}: standing name ${still}, scrolling name ${scroll} of a core (run folder $run)"
