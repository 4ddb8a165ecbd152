// A small assembler for test bytecode: one instruction a line, mnemonics with
// data-type suffixes, labels for branches. Plain C++ over bytes.
//
//     std::vector<uint8_t> code = VM_Assemble(R"(
//         push.int 2          ; constants: push.d push.f push.int push.long push.bool push.s push.e
//         push.int 3
//         add.i.i             ; binary ops: first suffix the top entry's type, second the one below
//         conv.i.v
//     @loop:
//         bt @loop            ; b bt bf pushenv popenv take a label
//         ret.v
//     )");
//
// Types: d f i l b v s ds ~ u e. Variables: push.v / pop.v.v / pop.i.<t>
// take a target (self other all noone global local or a number) and an id;
// "[index]" takes an array index from the stack, a target "stack" takes the
// target from the stack, "nooperand" writes the word without a reference.
// push.int @label pushes the label's byte position; push.l push.g push.b take an id; push.i an immediate; call.i a function
// (id or builtin name) and an argument count; set.<t>.<t> a kind (lt le eq ne
// ge gt, or a number); dup.<t> N, dup.<t> at N, dup.<t> swap E F; pop.e.<t> N M
// (counts in words); shr.<t>.<t> logical (and "es N" beside it); popenv drop (leaves the with);
// "word 0x..." a raw word; ";" starts a comment. Bad input throws
// std::invalid_argument naming the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> VM_Assemble(const std::string& source);
