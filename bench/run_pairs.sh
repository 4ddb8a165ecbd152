#!/bin/sh
# Runs the runner and its peer engine (LÖVE, the Debian package "love") on the
# same work, in turns, and prints the ratio of each pair and their median.
# Above 1 the runner is better: its frame rate over the peer's, the peer's
# time or memory over the runner's.
#
#   bench/run_pairs.sh [MEASURE...]     (default: all of them)
#
#   startup   the embedded game from start to its first presented frame,
#             against the peer loading the game's PNG files and drawing them
#             in one frame: whole-process wall time and peak memory
#   memory    the 20,000-sprite scene: peak memory after FRAMES_SHORT and after
#             FRAMES_LONG frames on each side (flat memory keeps the two
#             equal), and the runner's against the peer's after FRAMES_LONG
#   static    20,000 standing sprites, frames per second
#   moving    20,000 sprites that move (built-in speed) and bounce (in a step
#             event) against the peer's moving ones, frames per second
#   layers    four scrolled 256 x 256 tile-map layers (the game that
#             bench_layers writes) against the same tile maps drawn by LÖVE
#             (bench/peer/layers), frames per second
#   particles 100,000 live particles updated and drawn a frame
#             (bench_particle_systems --play) against LÖVE's ParticleSystem
#             doing the same (bench/peer/particles), frames per second
#   steps     event dispatch: the three step passes over 10,000 and over
#             100,000 instances (STEP_INSTANCES; bench_world_step) against
#             LÖVE's LuaJIT walking the same in Lua, handler calls per second
#             by wall clock
#   mesh      one frozen vertex buffer of 1,000,000 triangles (MESH_TRIANGLES)
#             submitted each frame (bench_mesh) against the same mesh in one
#             static buffer and one draw call of a raw-GL program of our own
#             (bench/peer/mesh), frames per second
#   calls     bytecode: a loop of script calls and an arithmetic loop
#             (bench_vm) against the same loops in Lua 5.4 (the Debian
#             package "lua5.4"), CPU time per loop on both sides
#   objects   bytecode: a loop of property reads and writes on a script
#             object and a loop of method calls through it (bench_vm)
#             against a table field and a table's method in Lua 5.4, CPU
#             time per loop on both sides
#
# Settings (environment): PAIRS (5), SPRITES (20000), STEP_INSTANCES (10000
# 100000), BUILD (build/release,
# with orbit-courier and bench_frame built), FRAMES_SHORT (200), FRAMES_LONG
# (2000), FRAMES_RATE (300, the frames a frame rate is measured over, after
# 20 unmeasured ones). Whole processes are timed and measured with /usr/bin/time -v, both
# sides on SDL's offscreen video driver; every frame is presented through the
# swap counter of bench/peer/swapfps.c, which also ends each process after
# its frames.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
PAIRS=${PAIRS:-5}
SPRITES=${SPRITES:-20000}
BUILD=${BUILD:-$root/build/release}
FRAMES_SHORT=${FRAMES_SHORT:-200}
FRAMES_LONG=${FRAMES_LONG:-2000}
FRAMES_RATE=${FRAMES_RATE:-300}
STEP_INSTANCES=${STEP_INSTANCES:-10000 100000}
runner=$BUILD/orbit-courier
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in /usr/bin/time love cc; do
    command -v "$tool" >/dev/null || { echo "run_pairs: $tool is needed" >&2; exit 1; }
done
need() { [ -x "$1" ] || { echo "run_pairs: build $1 first" >&2; exit 1; }; }
cc -O2 -shared -fPIC -o "$work/swapfps.so" "$here/peer/swapfps.c" -ldl

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# run SKIP FRAMES COMMAND...: one process with the swap counter preloaded;
# prints "seconds kilobytes frames-per-second" (the rate 0 when not measured).
run() {
    skip=$1 frames=$2
    shift 2
    /usr/bin/time -v -o "$work/time" env LD_PRELOAD="$work/swapfps.so" SWAPFPS_SKIP="$skip" \
        SWAPFPS_FRAMES="$frames" "$@" >/dev/null 2>"$work/err" || true
    awk -v rate="$(sed -n 's/^swapfps: \([0-9.]*\) frames.*/\1/p' "$work/err")" '
        /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i] }
        /Maximum resident set size/ { kb = $NF }
        END { printf "%.3f %d %s\n", s, kb, rate == "" ? 0 : rate }' "$work/time"
}

# median of the numbers on standard input
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }'; }

# pairs NAME RUNNER-COMMAND PEER-COMMAND FIELD BETTER: PAIRS turns of both
# (the runner first in odd turns, the peer first in even ones); FIELD is 1
# (time), 2 (memory) or 3 (rate); BETTER "lower" or "higher".
pairs() {
    name=$1 runner_run=$2 peer_run=$3 field=$4 better=$5
    : >"$work/ratios"
    i=1
    while [ "$i" -le "$PAIRS" ]; do
        if [ $((i % 2)) -eq 1 ]; then
            r=$(eval "$runner_run"); p=$(eval "$peer_run")
        else
            p=$(eval "$peer_run"); r=$(eval "$runner_run")
        fi
        rv=$(echo "$r" | cut -d' ' -f"$field"); pv=$(echo "$p" | cut -d' ' -f"$field")
        if [ "$better" = lower ]; then q=$(ratio "$pv" "$rv"); else q=$(ratio "$rv" "$pv"); fi
        echo "$q" >>"$work/ratios"
        printf '%-22s pair %d: runner %s  peer %s  ratio %s\n' "$name" "$i" "$rv" "$pv" "$q"
        i=$((i + 1))
    done
    printf '%-22s median ratio %s over %d pairs\n' "$name" "$(median <"$work/ratios")" "$PAIRS"
}

startup() {
    need "$runner"
    pairs "start-up time (s)" "run 0 1 '$runner'" "run 0 1 love '$here/peer/startup'" 1 lower
    pairs "start-up memory (KB)" "run 0 1 '$runner'" "run 0 1 love '$here/peer/startup'" 2 lower
}

sprite_game() {
    need "$runner"
    [ -f "$work/$1.fgd" ] || "$BUILD/bench/bench_frame" --write-game "$work/$1.fgd" "$SPRITES" $2
}

memory() {
    sprite_game static ""
    for side in runner peer; do
        if [ "$side" = runner ]; then cmd="'$runner' -game '$work/static.fgd'"
        else cmd="env SPRITES=$SPRITES STATIC=1 love '$here/peer/sprites'"; fi
        pairs "$side memory $FRAMES_SHORT/$FRAMES_LONG" "run 0 $FRAMES_LONG $cmd" "run 0 $FRAMES_SHORT $cmd" 2 lower
    done
    pairs "memory at $FRAMES_LONG frames" "run 0 $FRAMES_LONG '$runner' -game '$work/static.fgd'" \
        "run 0 $FRAMES_LONG env SPRITES=$SPRITES STATIC=1 love '$here/peer/sprites'" 2 lower
}

static() {
    sprite_game static ""
    pairs "static sprites (fps)" "run 20 $FRAMES_RATE '$runner' -game '$work/static.fgd'" \
        "run 20 $FRAMES_RATE env SPRITES=$SPRITES STATIC=1 love '$here/peer/sprites'" 3 higher
}

moving() {
    sprite_game moving moving
    # The moving game's events are compiled into bench_frame, which plays it
    # as orbit-courier plays a game file.
    pairs "moving sprites (fps)" "run 20 $FRAMES_RATE '$BUILD/bench/bench_frame' --play '$work/moving.fgd'" \
        "run 20 $FRAMES_RATE env SPRITES=$SPRITES love '$here/peer/sprites'" 3 higher
}

layers() {
    need "$runner"
    need "$BUILD/bench/bench_layers"
    [ -f "$work/layers.fgd" ] || "$BUILD/bench/bench_layers" --write-game "$work/layers.fgd"
    pairs "tile-map layers (fps)" "run 20 $FRAMES_RATE '$runner' -game '$work/layers.fgd'" \
        "run 20 $FRAMES_RATE love '$here/peer/layers'" 3 higher
}

particles() {
    need "$BUILD/bench/bench_particle_systems"
    pairs "particles (fps)" "run 20 $FRAMES_RATE '$BUILD/bench/bench_particle_systems' --play" \
        "run 20 $FRAMES_RATE love '$here/peer/particles'" 3 higher
}

# The bench programs print Google Benchmark's table: name, wall time, its
# unit, CPU time, its unit.
steps_runner() {
    "$BUILD/bench/bench_world_step" --benchmark_filter="BM_StepPasses/$INSTANCES\$" 2>/dev/null |
        awk -v n="$INSTANCES" '/^BM_StepPasses/ { printf "0 0 %.1f\n", 3 * n * 1e3 / $2 }'
}

steps_peer() {
    INSTANCES=$INSTANCES love "$here/peer/steps" 2>/dev/null |
        awk '/^steps\/s/ { sub("M", "", $2); printf "0 0 %s\n", $2 }'
}

steps() {
    need "$BUILD/bench/bench_world_step"
    for INSTANCES in $STEP_INSTANCES; do
        pairs "step dispatch $INSTANCES (M/s)" steps_runner steps_peer 3 higher
    done
}

mesh() {
    need "$BUILD/bench/bench_mesh"
    [ -x "$work/mesh" ] || cc -O2 -I"$here/peer/mesh" -o "$work/mesh" "$here/peer/mesh/mesh.c" \
        $(sdl2-config --cflags --libs) -lGL
    pairs "frozen mesh (fps)" "run 5 ${FRAMES_MESH:-50} '$BUILD/bench/bench_mesh'" "run 5 ${FRAMES_MESH:-50} '$work/mesh'" 3 higher
}

# "call-loop-ns 0 arithmetic-loop-ns"
calls_runner() {
    "$BUILD/bench/bench_vm" --benchmark_filter='BM_Bytecode' 2>/dev/null |
        awk '/^BM_BytecodeCallLoop/ { c = $4 } /^BM_BytecodeArithmeticLoop/ { a = $4 } END { print c, 0, a }'
}

calls_peer() {
    lua5.4 "$here/peer/calls.lua" | awk '/^calls/ { c = $2 } /^arithmetic/ { a = $2 } END { print c, 0, a }'
}

# "property-loop-ns 0 method-loop-ns"
objects_runner() {
    "$BUILD/bench/bench_vm" --benchmark_filter='BM_Bytecode(Property|Method)' 2>/dev/null |
        awk '/^BM_BytecodePropertyLoop/ { p = $4 } /^BM_BytecodeMethodLoop/ { m = $4 } END { print p, 0, m }'
}

objects_peer() {
    lua5.4 "$here/peer/calls.lua" | awk '/^properties/ { p = $2 } /^methods/ { m = $2 } END { print p, 0, m }'
}

objects() {
    need "$BUILD/bench/bench_vm"
    command -v lua5.4 >/dev/null || { echo "run_pairs: lua5.4 is needed" >&2; exit 1; }
    pairs "object properties (ns)" objects_runner objects_peer 1 lower
    pairs "object methods (ns)" objects_runner objects_peer 3 lower
}

calls() {
    need "$BUILD/bench/bench_vm"
    command -v lua5.4 >/dev/null || { echo "run_pairs: lua5.4 is needed" >&2; exit 1; }
    pairs "bytecode calls (ns)" calls_runner calls_peer 1 lower
    pairs "bytecode arithmetic (ns)" calls_runner calls_peer 3 lower
}

[ $# -gt 0 ] || set -- startup memory static moving layers particles steps calls objects mesh
for measure in "$@"; do
    case $measure in
    startup | memory | static | moving | layers | particles | steps | calls | objects | mesh) "$measure" ;;
    *) echo "run_pairs: unknown measure $measure" >&2; exit 1 ;;
    esac
done
