// Bytecode programs that tests and benchmarks share, as assembler source.
#pragma once

#include <string>

// s = 0; i = 0; while (i < n) { s += i; i += 1 } return s; with i and s
// locals 100000 and 100001.
inline std::string VM_SumLoopSource(int n)
{
    return R"(
        push.int 0
        conv.i.v
        pop.v.v local 100000
        push.int 0
        conv.i.v
        pop.v.v local 100001
    @loop:
        push.v local 100000
        push.int )" + std::to_string(n) + R"(
        conv.i.v
        set.v.v lt
        bf @done
        push.v local 100001
        push.v local 100000
        add.v.v
        pop.v.v local 100001
        push.v local 100000
        push.int 1
        add.i.v
        pop.v.v local 100000
        b @loop
    @done:
        push.v local 100001
        ret.v
    )";
}
