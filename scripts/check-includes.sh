#!/usr/bin/env bash
# Checks that the folders under src/ include each other in one direction only
# (DESIGN.md, "Direction"):
#   1. platform/ includes only platform/.
#   2. foundation/ includes only foundation/ and platform/.
#   3. gpu/ includes neither draw/, world/ nor shell/.
#   4. only shell/, game/ and main.cpp include shell/.
#   5. only shell/ and main.cpp include game/.
# Prints every include that breaks a rule, with the rule it breaks, and exits
# non-zero when there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"

grep -rnE --include='*.cpp' --include='*.h' --include='*.c' --include='*.inc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' . |
awk '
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

    rule = ""
    if (from == "platform")
        rule = "1: platform/ includes only platform/"
    else if (from == "foundation" && to != "platform")
        rule = "2: foundation/ includes only foundation/ and platform/"
    else if (from == "gpu" && (to == "draw" || to == "world" || to == "shell"))
        rule = "3: gpu/ does not include draw/, world/ or shell/"
    else if (to == "shell" && from != "game" && from != "main")
        rule = "4: only shell/, game/ and main.cpp include shell/"
    else if (to == "game" && from != "shell" && from != "main")
        rule = "5: only shell/ and main.cpp include game/"
    if (rule == "") next

    printf "src/%s:%s: %s (rule %s)\n", file, line, text, rule
    broken = 1
}
END {
    if (broken) {
        print "check-includes: the includes above go against the order of the folders (DESIGN.md, Direction)" > "/dev/stderr"
        exit 1
    }
}' | LC_ALL=C sort
