#!/usr/bin/env bash
# Runs scripts/check-includes on small trees, one case a row: the files the
# tree holds (path and one include line each), the exceptions listed, and
# whether the check passes or names a file and line.
#   CheckIncludesTests.sh <check-includes>
set -euo pipefail
check="$1"
failures=0

# run_case <name> <expected: pass | fail:<file:line>> <exceptions> <path=include>...
run_case() {
  local name="$1" expected="$2" exceptions="$3"
  shift 3
  local tree out status=0
  tree="$(mktemp -d)"
  mkdir -p "$tree/scripts"
  printf '%s\n' "$exceptions" >"$tree/scripts/include-exceptions"
  local entry path include
  for entry in "$@"; do
    path="${entry%%=*}" include="${entry#*=}"
    mkdir -p "$tree/$(dirname "$path")"
    printf '#pragma once\n%s\n' "$include" >>"$tree/$path"
  done
  out="$("$check" "$tree" 2>&1)" || status=$?
  rm -rf "$tree"
  if [[ $expected == pass ]]; then
    if (( status != 0 )); then echo "$name: expected a pass, got: $out" >&2; failures=$((failures + 1)); fi
  elif (( status == 0 )) || ! grep -qF "${expected#fail:}:" <<<"$out"; then
    echo "$name: expected a failure at ${expected#fail:}, got ($status): $out" >&2
    failures=$((failures + 1))
  fi
}

run_case "down the layers" pass "" \
  'game/app/A.cpp=#include "game/data/world/W.h"' \
  'game/data/world/W.h=#include "game/services/S.h"' \
  'engine/objects/O.h=#include "engine/gfx/G.h"' \
  'host/H.cpp=#include <unistd.h>'
run_case "within one folder and beside the file" pass "" \
  'game/ai/A.cpp=#include "game/ai/nodes/N.h"' \
  'game/ai/B.cpp=#include "Local.h"'
run_case "the world data and the rules are one layer" pass "" \
  'game/data/D.cpp=#include "game/rules/R.h"' \
  'game/rules/R.cpp=#include "game/data/D.h"'
run_case "up from the world data" fail:game/data/records/R.cpp:2 "" \
  'game/data/records/R.cpp=#include "game/app/states/S.h"'
run_case "up from the services" fail:game/services/input/I.cpp:2 "" \
  'game/services/input/I.cpp=#include "game/data/world/W.h"'
run_case "up from the engine into the game" fail:engine/platform/P.h:2 "" \
  'engine/platform/P.h=#include "game/services/S.h"'
run_case "independent folders of one layer" fail:engine/gfx/G.cpp:2 "" \
  'engine/gfx/G.cpp=#include "engine/framework/F.h"'
run_case "into the tools" fail:game/app/A.cpp:2 "" \
  'game/app/A.cpp=#include "tools/demodata/D.h"'
run_case "an operating-system header outside the host layer" fail:game/services/T.cpp:2 "" \
  'game/services/T.cpp=#include <iconv.h>'
run_case "a header under sys/" fail:engine/platform/M.cpp:2 "" \
  'engine/platform/M.cpp=#include <sys/mman.h>'
run_case "SDL outside the host layer" fail:game/app/W.cpp:2 "" \
  'game/app/W.cpp=#include <SDL.h>'
run_case "a folder the table does not know" fail:game/newthing/N.cpp:2 "" \
  'game/newthing/N.cpp=#include "game/data/D.h"'
run_case "listed exceptions pass" pass \
  $'# comment\ngame/data/D.cpp game/app/A.h the reason\ngame/ui/U.cpp <unistd.h> the reason' \
  'game/data/D.cpp=#include "game/app/A.h"' \
  'game/ui/U.cpp=#include <unistd.h>'
run_case "an exception covers only its own file" fail:game/data/E.cpp:2 \
  'game/data/D.cpp game/app/A.h the reason' \
  'game/data/E.cpp=#include "game/app/A.h"'

if (( failures )); then
  echo "$failures case(s) failed" >&2
  exit 1
fi
