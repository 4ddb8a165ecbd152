// What the entry of every test program offers its tests.
#pragma once

// The status of a test program that ended before its last test had ended.
constexpr int kProgramEndedEarlyStatus = 3;

// The process may end inside the running test without failing the program:
// for a copy of the program started to run one test that ends it on purpose.
void TestProgram_AllowEnd();
