#!/usr/bin/env bash
# Runs the game program the way a player does, from a folder of its own:
#   GameProgramTests.sh <game program> <demodata program> plays-demo-turns
#     with the demo data set beside it and no options file yet (a first
#     start), the program logs its boot path, its start-up, the loaded
#     world's summary and its one all-AI turn, and exits with 0; the default
#     exclusive 1920 x 1080 is not a mode of the headless display, so the
#     display comes up in a window ("force window mode.");
#   GameProgramTests.sh <game program> <demodata program> no-data
#     with no data beside it, the start-up fails on the missing system
#     database and it exits with an error;
#   GameProgramTests.sh <game program> <demodata program> no-scenario
#     with the data set but no scenario file, it names the scenario file it
#     could not load and exits with an error;
#   GameProgramTests.sh <game program> <demodata program> unusable-size
#     with a configured 1920 x 1000 (wider than the layouts allow), no window
#     is made and it ends with 255 before loading anything;
#   GameProgramTests.sh <game program> <demodata program> second-copy
#     while another copy holds the single-instance lock, it ends with 255
#     before loading anything.
set -euo pipefail
game="$1" demodata="$2" case="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DOCUMENTS_DIR="$work/home/Documents"
export XDG_RUNTIME_DIR="$work/run"
# Headless, unpaced and one turn long: a run takes seconds.
export SDL_VIDEODRIVER=dummy GORV_NO_FRAME_PACING=1 GORV_DEMO_TURNS=1
mkdir -p "$work/game" "$HOME" "$XDG_RUNTIME_DIR"
cp "$game" "$work/game/"
program="$work/game/$(basename "$game")"

# Runs the program from the root folder, its output in $out; the test fails
# when the run succeeds ($1 says without what).
run_failing() {
  if out="$(cd / && timeout 300 "$program" 2>&1)"; then
    echo "the program succeeded $1" >&2
    exit 1
  fi
}
# The same for a run that must end with status $1 ($2 names the case).
run_ending_with() {
  local status=0
  out="$(cd / && timeout 300 "$program" 2>&1)" || status=$?
  if [[ "$status" != "$1" ]]; then
    echo "$2 ended with $status" >&2
    exit 1
  fi
}
# The test fails when the output shows a loaded world ($1 says why not).
expect_no_world() {
  if grep -q "^world:" <<<"$out"; then
    echo "$1" >&2
    exit 1
  fi
}

case "$case" in
plays-demo-turns)
  "$demodata" "$work/game" >/dev/null
  # A first start: no options file in the user data folder yet.
  [[ ! -e "$XDG_DOCUMENTS_DIR/Ardenwork/GORV_DEMO/configS.grv" ]]
  out="$(cd / && timeout 300 "$program" 2>&1)" || { echo "$out" >&2; echo "the run failed" >&2; exit 1; }
  grep -qxF "boot_path:$work/game" <<<"$out"
  grep -qx "force window mode." <<<"$out"
  grep -qx "start-up complete" <<<"$out"
  grep -qx "world: date 200/1/1, player force 0" <<<"$out"
  grep -qx "forces: 4, footholds: 11 (cities 8, gates 3), persons in play: 59, army units: 0" <<<"$out"
  grep -qx "game: all forces by the AI" <<<"$out"
  grep -qx "turn 1: date 200/1/11" <<<"$out" || { echo "$out" >&2; exit 1; }
  if grep -q "^turn 2" <<<"$out"; then
    echo "the run went on past its turn" >&2
    exit 1
  fi
  ;;
no-data)
  run_failing "without its data"
  grep -qx "start-up failed" <<<"$out"
  expect_no_world "a world was loaded without the system databases"
  ;;
no-scenario)
  "$demodata" "$work/game" >/dev/null
  rm "$work/game/0010_JP/sceda00.grv"
  run_failing "without its scenario"
  grep -qx "start-up complete" <<<"$out"
  grep -qF "could not be loaded from \"$work/game/0010_JP/sceda00.grv\"" <<<"$out"
  ;;
unusable-size)
  "$demodata" "$work/game" >/dev/null
  mkdir -p "$XDG_CONFIG_HOME/Ardenwork/GORV_DEMO"
  printf '%s\n' '[HKEY_CURRENT_USER\software\Ardenwork\GORV_DEMO\Configs]' \
    'WIDTH=dword:00000780' 'HEIGHT=dword:000003e8' 'WINDOW_MODE=dword:00000001' \
    > "$XDG_CONFIG_HOME/Ardenwork/GORV_DEMO/registry.ini"
  run_ending_with 255 "a 1920x1000 window"
  grep -qx "SCREENSIZE_CX 1920" <<<"$out"
  grep -qx "SCREENSIZE_CY 1000" <<<"$out"
  expect_no_world "the world was loaded without a window"
  ;;
second-copy)
  "$demodata" "$work/game" >/dev/null
  # The running copy: a holder of the same lock for as long as the check takes.
  (exec 9>"$XDG_RUNTIME_DIR/AW_GORVANE_MUTEX.lock"; flock 9; exec sleep 60) >/dev/null 2>&1 &
  holder=$!
  trap 'kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do
    if ! flock -n "$XDG_RUNTIME_DIR/AW_GORVANE_MUTEX.lock" true 2>/dev/null; then break; fi
    sleep 0.05
  done
  run_ending_with 255 "a second copy"
  expect_no_world "a second copy loaded the world"
  ;;
*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac
