#!/usr/bin/env bash
# Sets up, builds and runs every test twice: with the sanitizers, and as a
# Release build, where faults show that only optimised code makes (a read of
# a value never set, say). FAST=1 builds once, without the sanitizers.
#
# The sanitizer build runs each test program whole, its tests in a shuffled
# order, so that a test that leaves state behind fails there (the level
# replays keep a process each); the Release build runs every test in a
# process of its own. The order's seed is printed; ORBIT_TEST_SEED=<seed>
# runs the same order again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# The folders include each other in one direction only.
scripts/check-includes.sh

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

# The seed of the shuffled order: the minute's number unless one is given,
# the only chance in the run (the programs take it from GTEST_RANDOM_SEED).
seed=${ORBIT_TEST_SEED:-$(( $(date +%s) / 60 % 99999 + 1 ))}
export GTEST_RANDOM_SEED=$seed
echo "Tests of the programs run whole are shuffled with seed $seed (ORBIT_TEST_SEED=$seed replays the order)."

# Every test has a time-out, so that one that hangs fails under its own name
# rather than holding the run until CI's own limit ends it; the tests
# without one are named.
every_test_has_a_timeout() {
    ctest --test-dir "$1" --show-only=json-v1 | python3 -c '
import json, sys
missing = [test["name"] for test in json.load(sys.stdin)["tests"]
           if not any(p["name"] == "TIMEOUT" for p in test.get("properties", []))]
for name in missing:
    print("No time-out: " + name)
sys.exit(1 if missing else 0)'
}

# build_and_test <build folder> <build type> <sanitize> <bench> <test run> [ctest arguments...]
# The test run is "program" (each program whole, shuffled) or "test" (a process each).
build_and_test() {
    local build=$1 type=$2 sanitize=$3 bench=$4 run=$5
    shift 5
    # Chained: `set -e` does not hold inside a function called with `||`.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORBIT_SANITIZE="$sanitize" \
        -DORBIT_BUILD_TESTS=ON -DORBIT_BUILD_BENCH="$bench" -DORBIT_TEST_RUN="$run" >/dev/null &&
        cmake --build "$build" || return 1
    local status=0
    every_test_has_a_timeout "$build" || status=1
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=1
    return "$status"
}

if [ "${FAST:-0}" = "1" ]; then
    build_and_test build/test-fast Debug OFF ON test "$@"
    exit
fi

# Both builds run to the end, so that one run reports the faults of each.
status=0
build_and_test build/test Debug ON ON program "$@" || status=1
build_and_test build/test-release Release OFF ON test "$@" || status=1
if [ "$status" != 0 ]; then
    echo "The programs run whole were shuffled with seed $seed: ORBIT_TEST_SEED=$seed scripts/test.sh replays the order."
fi
exit "$status"
