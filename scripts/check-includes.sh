#!/usr/bin/env bash
# Checks that the folders under src/ include each other in one direction only
# (DESIGN.md, "Direction"): a file includes its own folder and the folders on
# lower floors, never a folder on its own floor or above. Every folder under
# src/ must stand in the table; main.cpp, at the top of src/, is the last
# floor. Prints every include that breaks the order, with the floors of both
# folders, and exits non-zero when there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The floors, lowest first: floor number, then its folders.
FLOORS='
1 platform
2 foundation
3 code
4 gpu
5 data
6 draw
7 world
8 physics audio services
9 debugger
10 builtins
11 shell
12 game
13 main
'

# A folder that the table leaves out is an error of its own.
status=0
for folder in */; do
    folder=${folder%/}
    # A here-string, not a pipe: grep -q leaves at its first match, and the
    # writer of a pipe it left could die of the broken pipe and, under
    # pipefail, fail the test of a folder that stands in the table.
    if ! grep -qw -- "$folder" <<<"$FLOORS"; then
        echo "src/$folder/: the folder has no floor in scripts/check-includes.sh (DESIGN.md, Direction)" >&2
        status=1
    fi
done

grep -rnE --include='*.cpp' --include='*.h' --include='*.c' --include='*.inc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' . |
awk -v floors="$FLOORS" '
BEGIN {
    n = split(floors, rows, "\n")
    for (i = 1; i <= n; ++i) {
        count = split(rows[i], words, " ")
        for (j = 2; j <= count; ++j) floor[words[j]] = words[1] + 0
    }
}
{
    # ./folder/File.cpp:12:#include "other/File.h"
    split($0, parts, ":")
    file = substr(parts[1], 3)
    line = parts[2]
    text = substr($0, length(parts[1]) + length(parts[2]) + 3)
    sub(/^[[:space:]]+/, "", text)
    from = file
    if (index(file, "/") == 0) from = "main"      # main.cpp at the top of src/
    else sub(/\/.*/, "", from)
    to = text
    sub(/^[^"]*"/, "", to)
    sub(/\/.*/, "", to)
    if (to == from) next
    # Folders outside src/ (none so far) are not the order'"'"'s business.
    if (!(to in floor)) next

    if (!(from in floor)) reason = "the including folder has no floor"
    else if (floor[to] > floor[from]) reason = sprintf("floor %d includes floor %d, above it", floor[from], floor[to])
    else if (floor[to] == floor[from]) reason = sprintf("floor %d: folders on one floor do not include each other", floor[from])
    else next

    printf "src/%s:%s: %s (%s)\n", file, line, text, reason
    broken = 1
}
END {
    if (broken) {
        print "check-includes: the includes above go against the order of the folders (DESIGN.md, Direction)" > "/dev/stderr"
        exit 1
    }
}' | LC_ALL=C sort || status=1

exit "$status"
