#!/usr/bin/env bash
# The start-up to both windows painted, and the memory it takes, with the program under a real X
# server (its own Xvfb) on the sample settings: bench/app/startup_probe runs the program's start
# (or, for comparison, two empty Qt windows) RUNS times, each a new process, and the medians are
# printed. With a library, the per-user route library holds 7,000 routes (three imports of the
# generator's "fares" feed and one of its "times" feed), made once into the run folder.
#   bench/app/startup.sh [BUILD_DIR] [RUNS] [library|nolibrary]
# FB_PROBE names another probe binary (one built from an older tree, to compare).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
library=${3:-library}
run=$(mktemp -d /tmp/fareboard-startup.XXXXXX)

# The probe under the program's name, beside its sample settings (the settings file is found by it).
cp "${FB_PROBE:-$build/bench/app/startup_probe}" "$run/fareboard"
cp -r "$build/samples" "$run/samples"
# The modules loaded on first use sit beside the program, as in a build folder.
cp "$build"/fareboard-*.so "$run/" 2>/dev/null || true
"$build/tools/sampleini/sampleini" "$run/fareboard.in4" "$run/samples" 150
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/fareboard/routes"
if [ "$library" = library ]; then
  "$build/bench/gtfs/region_feed" fares "$run/feed-fares"
  "$build/bench/gtfs/region_feed" times "$run/feed-times"
  for f in fares-a fares-b fares-c; do "$build/tools/hy3/hy3" import-gtfs "$run/feed-fares" "$XDG_DATA_HOME/fareboard/routes/$f" 2>/dev/null; done
  "$build/tools/hy3/hy3" import-gtfs "$run/feed-times" "$XDG_DATA_HOME/fareboard/routes/times" 2>/dev/null
  rm -rf "$run/feed-fares" "$run/feed-times"
fi
routes=0
for f in "$XDG_DATA_HOME"/fareboard/routes/*/routes.csv; do [ -f "$f" ] && routes=$((routes + $(wc -l <"$f") - 1)); done

# -noreset: a desktop's X server does not start again between two programs; without it every start waits
# for the server to reset after the one before.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$run/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$run/display")

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
measure() {
  local label=$1; shift
  : >"$run/$label.txt"
  for _ in $(seq "$runs"); do
    (cd "$run/samples" && FB_T0_NS=$(date +%s%N) exec "$run/fareboard" "$@") >>"$run/$label.txt" 2>/dev/null
  done
  local field
  printf '%-10s' "$label"
  for field in painted_ms rss_MB peak_MB settled_peak_MB; do
    printf ' %s=%s' "$field" "$(grep -o "$field=[0-9.]*" "$run/$label.txt" | cut -d= -f2 | median)"
  done
  echo
}
echo "median of $runs starts, library of $routes routes (run folder $run)"
measure plain --plain
measure fareboard
