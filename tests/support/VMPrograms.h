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

// A script (script 0 of its game) that calls itself n deep with every call
// keeping a try record: deep(n): try { throw 0 } catch { if (n > 0) return
// deep(n - 1); throw 9 }. Its catch blocks finish at their start and never
// leave their blocks, so the throw of 9 at the bottom finds no handler.
inline std::string VM_DeepCatchRecursionSource()
{
    return R"(
        push.int -1
        conv.i.v
        push.int @c
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        push.d 0
        conv.d.v
        call.i @@throw@@ 1
        popz.v
        push.d 0
        conv.d.v
        ret.v
    @c:
        popz.v
        call.i @@finish_catch@@ 0
        popz.v
        push.v -13 0
        push.d 0
        conv.d.v
        set.v.v gt
        bf @bottom
        push.v -13 0
        push.d 1
        sub.d.v
        call.i 100000 1
        ret.v
    @bottom:
        push.d 9
        conv.d.v
        call.i @@throw@@ 1
        popz.v
        push.d 0
        conv.d.v
        ret.v
    )";
}
