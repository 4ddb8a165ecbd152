#!/usr/bin/env bash
# Sets up, builds (Release) and runs the game; arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBIT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target orbit-courier
exec "$build/orbit-courier" "$@"
