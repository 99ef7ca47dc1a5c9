#!/usr/bin/env bash
# Starts the release program full screen under a virtual X server, brings it to the main menu (or into
# the hall), leaves it alone for a while and prints the processor time it used (every thread: the
# game, the sound mixer, the presentation) as a share of the wall time.
#
#   bench/cpu_share.sh [--scene menu|hall] [--seconds N] [--size WxH] [--program PATH] [--shot FILE.xwd]
#
# Targets: the main menu at most 15 %, the hall at most 25 % (over 10 s at 1366 x 768).
set -euo pipefail
cd "$(dirname "$0")/.."

scene=menu
seconds=10
size=1366x768
program=build/release/game/thegame
shot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --scene) scene=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --shot) shot=$2; shift 2 ;;
    *) echo "usage: $0 [--scene menu|hall] [--seconds N] [--size WxH] [--program PATH] [--shot FILE.xwd]" >&2; exit 2 ;;
  esac
done
case "$scene" in menu | hall) ;; *) echo "unknown scene: $scene" >&2; exit 2 ;; esac
width=${size%x*}
height=${size#*x}

./scripts/setup
if [ "$program" = build/release/game/thegame ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLM_TESTS=OFF >/dev/null
  cmake --build build/release --target thegame >/dev/null
fi

# A display number nobody uses, and a user folder of its own (the program runs once per user).
display=150
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && wait "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done
export DISPLAY=":$display"

log="$work/Tavrin Games/Larkmoor 8 Survey/default/Larkmoor 8 Survey.html"
HOME="$work" XDG_DATA_HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy \
  "$program" >/dev/null 2>&1 &
game_pid=$!

# Waits until the log holds the text (the game writes each line at once).
wait_log() {
  for _ in $(seq 300); do
    [ -f "$log" ] && grep -q "$1" "$log" && return 0
    kill -0 "$game_pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
    sleep 0.1
  done
  echo "no '$1' in the log after 30 s" >&2
  exit 1
}
# A click at a GUI position (1366 x 768 units, y from the bottom), the pointer resting there first so
# the game sees it over the button.
click() {
  local x=$(($1 * width / 1366)) y=$(((768 - $2) * height / 768))
  xdotool mousemove "$x" "$y"
  sleep 0.5
  xdotool click 1
}

wait_log "GUI scene build flags"
sleep 2
click 683 100 # the picture logo
sleep 2
click 683 100 # the video logo
sleep 3
xdotool type Ann # the welcome window's name
sleep 1
click 683 286 # OK
sleep 2
if [ "$scene" = hall ]; then
  click 683 518 # Play
  wait_log "Loading level"
  sleep 4
fi
xdotool mousemove "$((width - 1))" "$((height - 1))" # the pointer out of the way, over nothing

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
cpu0=$(cpu)
t0=$(date +%s.%N)
sleep "$seconds"
cpu1=$(cpu)
t1=$(date +%s.%N)
[ -n "$shot" ] && xwd -root -out "$shot"
awk -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v scene="$scene" -v size="$size" 'BEGIN {
  cpu = (c1 - c0) / hz; wall = t1 - t0;
  target = scene == "menu" ? 15 : 25;
  printf "%s at %s: %.2f s of processor time in %.2f s = %.1f %% (target %d %%)\n", scene, size, cpu, wall,
         100 * cpu / wall, target
}'
