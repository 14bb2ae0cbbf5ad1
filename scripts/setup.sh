#!/usr/bin/env bash
# Installs the Debian packages that are missing, then builds fareboard.
#   scripts/setup.sh start   build and start the simulator on the sample data
#   scripts/setup.sh test    build and run every test, then the same suite once more under
#                            AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/;
#                            FAREBOARD_SANITIZE=0 leaves that out); both builds turn warnings
#                            of the project's own code into errors (FAREBOARD_WERROR)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-start}
build=${FAREBOARD_BUILD_DIR:-$here/build}

need=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    need+=("$pkg")
  fi
done < "$here/scripts/packages.txt"

# Packages of Debian's contrib component (the HTS voice of Open JTalk): when the machine's sources
# give only main, contrib is added to the same Debian archive entries (scripts/apt-contrib.sh).
contrib_packages=(hts-voice-nitech-jp-atr503-m001)

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  missing_contrib=0
  for pkg in "${contrib_packages[@]}"; do
    if [[ " ${need[*]} " == *" $pkg "* ]] && ! apt-cache policy "$pkg" 2>/dev/null | grep -q 'Candidate: [^(]'; then
      missing_contrib=1
    fi
  done
  if [ $missing_contrib -eq 1 ]; then
    echo "Adding the component contrib to the Debian archive in the APT sources"
    for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
      [ -f "$sources" ] || continue
      $sudo bash -c '. "$1" && add_contrib "$2"' add-contrib "$here/scripts/apt-contrib.sh" "$sources"
    done
    $sudo apt-get update
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# Configure when there is no generated build yet (also after a configure that failed).
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

case "$mode" in
  start)
    # A first start is no test run: a newer compiler's new warning does not stop it.
    if grep -q '^FAREBOARD_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
      cmake -S "$here" -B "$build" -DFAREBOARD_WERROR=OFF >/dev/null
    fi
    # Only what the program needs: a first start does not wait for the tests, fuzzers and benchmarks.
    cmake --build "$build" --parallel "$jobs" --target program
    # A first start gets settings that show the sample routes off; later starts keep the user's.
    [ -f "$build/fareboard.in4" ] || "$build/tools/sampleini/sampleini" "$build/fareboard.in4" "$build/samples"
    # The sounds are found beside the settings file; settings of earlier versions named them, and a
    # sample folder the settings file cannot hold is named, relative to the sample folder.
    cd "$build/samples"
    exec "$build/fareboard"
    ;;
  test)
    # A warning in the project's own code fails the tests' build (FAREBOARD_WERROR).
    cmake -S "$here" -B "$build" -DFAREBOARD_WERROR=ON >/dev/null
    cmake --build "$build" --parallel "$jobs"
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
    if [ "${FAREBOARD_SANITIZE:-1}" != 0 ]; then
      # Any report of either sanitizer ends the test program with an error, so the test fails.
      asan=${FAREBOARD_ASAN_BUILD_DIR:-$here/build-asan}
      if [ ! -f "$asan/build.ninja" ]; then
        cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DFAREBOARD_SANITIZE=ON -DFAREBOARD_BENCH=OFF
      fi
      cmake -S "$here" -B "$asan" -DFAREBOARD_WERROR=ON >/dev/null
      cmake --build "$asan" --parallel "$jobs"
      ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
      LSAN_OPTIONS=suppressions=$here/tests/leaks.supp \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$asan" --output-on-failure --parallel "$jobs" --timeout 600
    fi
    ;;
  *)
    echo "usage: scripts/setup.sh [start|test]" >&2
    exit 2
    ;;
esac
