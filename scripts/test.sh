#!/usr/bin/env bash
# Sets up, builds and runs every test twice: with the sanitizers, and as a
# Release build, where faults show that only optimised code makes (a read of
# a value never set, say). FAST=1 builds once, without the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# The folders include each other in one direction only.
scripts/check-includes.sh

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

# build_and_test <build folder> <build type> <sanitize> <bench> [ctest arguments...]
build_and_test() {
    local build=$1 type=$2 sanitize=$3 bench=$4
    shift 4
    # Chained: `set -e` does not hold inside a function called with `||`.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORBIT_SANITIZE="$sanitize" \
        -DORBIT_BUILD_TESTS=ON -DORBIT_BUILD_BENCH="$bench" >/dev/null &&
        cmake --build "$build" &&
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
}

if [ "${FAST:-0}" = "1" ]; then
    build_and_test build/test-fast Debug OFF ON "$@"
    exit
fi

# Both builds run to the end, so that one run reports the faults of each.
status=0
build_and_test build/test Debug ON ON "$@" || status=1
build_and_test build/test-release Release OFF ON "$@" || status=1
exit "$status"
