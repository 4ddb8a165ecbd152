#!/usr/bin/env bash
# Sets up, builds and runs every test. FAST=1 builds without the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# The folders include each other in one direction only.
scripts/check-includes.sh

if [ "${FAST:-0}" = "1" ]; then
    build=build/test-fast
    sanitize=OFF
else
    build=build/test
    sanitize=ON
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBIT_SANITIZE="$sanitize" \
    -DORBIT_BUILD_TESTS=ON -DORBIT_BUILD_BENCH=ON >/dev/null
cmake --build "$build"

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
