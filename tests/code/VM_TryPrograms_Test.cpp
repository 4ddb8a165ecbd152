// Structured programs of try, catch and finally blocks, loops, switches,
// with-statements, branches, returns and throws, laid out in bytecode as the
// compiler lays them out (every finally block with its end, or none after a
// block that ends in a branch, return or throw), answer on the interpreter
// as they read: random programs from a fixed seed against their evaluator,
// and tables of shapes whose answers were worked out by hand. Each run is
// made as written and with its instructions kept apart, and leaves no
// exception behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/JS_Call.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/ObjectModelFixture.h"
#include "support/VMGame.h"
#include "support/VMRun.h"
#include "support/VMTryPrograms.h"

namespace {

// Far more branches than any program here takes; only a run that goes round
// for ever reaches it.
constexpr uint64_t kBranchBound = 10000000;

const VMTryLayout kLayouts[] = {VMTryLayout::kEndAfterBranch, VMTryLayout::kNoEndAfterBranch};

const char* LayoutName(VMTryLayout layout)
{
    return layout == VMTryLayout::kEndAfterBranch ? "every end laid out" : "no end after a branch";
}

class VMTryPrograms : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        Builtins_RegisterAll();
    }
    void TearDown() override
    {
        Function_Free();
        ObjectModelFixture::TearDown();
    }

    // What the run of the source answered, in the evaluator's words, or the
    // error it reported; an exception it left pending is named and dropped,
    // so that the next run starts clean.
    std::string Run(const std::string& source)
    {
        g_VMBranchLimit = g_VMBranchCounter + kBranchBound;
        RValue r = VM_RunSource(source);
        g_VMBranchLimit = UINT64_MAX;
        const std::string reported = errors.Take();
        const std::string uncaught = "Unable to find a handler for exception ";
        const size_t at = reported.find(uncaught);
        std::string answer;
        if (at != std::string::npos) {
            const size_t from = at + uncaught.size();
            answer = "uncaught " + reported.substr(from, reported.find('\n', from) - from);
        } else if (!reported.empty()) {
            answer = "error: " + reported;
        } else {
            answer = RValue_Kind(&r) == VALUE_REAL ? VMTry_Answer(r.val)
                                                   : "kind " + std::to_string(RValue_Kind(&r));
        }
        RValue_Release(&r);
        if (JS_Unwinding() || JS_ExceptionPending()) {
            answer += " (and an exception left pending)";
            RValue dropped;
            JS_Catch(&dropped);
            RValue_Release(&dropped);
        }
        return answer;
    }

    // Runs a shape alone and under `try { ... } catch { }` (whose catch
    // counts what it took), in the given layouts, as written and apart, and
    // as a script that the run calls through script_execute.
    void ExpectShape(const char* what, const std::string& shape, const char* alone, const char* underACatch,
                     const std::vector<VMTryLayout>& layouts = {std::begin(kLayouts), std::end(kLayouts)})
    {
        for (const bool caught : {false, true}) {
            const std::string text = caught ? "try { " + shape + " } catch { }" : shape;
            const std::string named = std::string(what) + (caught ? ", under a catch" : "");
            const std::string answer = caught ? underACatch : alone;
            const VMTryBlock program = VMTryParser::Parse(text);
            ASSERT_EQ(VMTryEvaluator::Answer(program), answer) << "the evaluator, " << named;
            for (const VMTryLayout layout : layouts) {
                const std::string source = VMTryEmitter::Emit(program, layout);
                for (const bool apart : {false, true})
                    EXPECT_EQ(Run(VM_Gaps(source, apart)), answer)
                        << named << ", " << LayoutName(layout) << (apart ? ", instructions apart" : "") << ":\n"
                        << text;
                VMGame game({{"program", VM_Gaps(source, false)}});
                ASSERT_TRUE(game.ok) << named;
                errors.Take();
                EXPECT_EQ(Run("push.d 0\nconv.d.v\ncall.i script_execute 1\nret.v\n"), answer)
                    << named << ", " << LayoutName(layout) << ", through script_execute:\n"
                    << text;
            }
        }
    }

    VMScope vm;
    ErrorCapture errors;
};

TEST_F(VMTryPrograms, RandomProgramsAnswerAsTheyRead)
{
    constexpr int kPrograms = 2000;
    constexpr int kShown = 3;
    VMTryGenerator generator(0x7e57u);
    int mismatches[2] = {0, 0};
    int shown = 0;
    for (int n = 0; n < kPrograms; ++n) {
        const VMTryBlock program = generator.Program();
        const std::string expected = VMTryEvaluator::Answer(program);
        std::string previous;
        bool previousFailed = false;
        for (int l = 0; l < 2; ++l) {
            const std::string source = VMTryEmitter::Emit(program, kLayouts[l]);
            // Without a finally block that ends in a branch, return or throw
            // the two layouts are the same code.
            if (source == previous) {
                mismatches[l] += previousFailed;
                continue;
            }
            previous = source;
            previousFailed = false;
            for (const bool apart : {false, true}) {
                // An eighth of them apart as well, for the sanitizer build's time.
                if (apart && n % 8 != 0) break;
                const std::string got = Run(VM_Gaps(source, apart));
                if (got == expected) continue;
                ++mismatches[l];
                previousFailed = true;
                if (shown++ < kShown) {
                    auto fails = [&](const VMTryBlock& p) {
                        return Run(VM_Gaps(VMTryEmitter::Emit(p, kLayouts[l]), apart)) !=
                               VMTryEvaluator::Answer(p);
                    };
                    const VMTryBlock smaller = VMTry_Shrink(program, fails, 400);
                    ADD_FAILURE() << "program " << n << ", " << LayoutName(kLayouts[l])
                                  << (apart ? ", instructions apart" : "") << ":\n"
                                  << VMTry_Print(program) << "answers " << got << " where it reads "
                                  << expected << "; a smaller program that fails so:\n"
                                  << VMTry_Print(smaller) << "answers "
                                  << Run(VM_Gaps(VMTryEmitter::Emit(smaller, kLayouts[l]), apart))
                                  << " where it reads " << VMTryEvaluator::Answer(smaller);
                }
                break;
            }
        }
    }
    for (int l = 0; l < 2; ++l)
        EXPECT_EQ(mismatches[l], 0) << "programs of " << kPrograms << " that answered otherwise, "
                                    << LayoutName(kLayouts[l]);
}

// K loops of `try {} finally { break }` after one whose try block throws 2,
// inside a finally block entered by a throw of 1 or on the normal path.
std::string BreakingLoops(const std::string& tryBody, int k)
{
    std::string loops = "repeat (2) { try { throw 2 } finally { break } }";
    for (int i = 0; i < k; ++i)
        loops += " repeat (2) { try { } finally { break } }";
    return "try { " + tryBody + " } finally { " + loops + " }";
}

// Each shape runs alone and under a catch, in both layouts (ExpectShape).
TEST_F(VMTryPrograms, ShapesAnswerAsTheyRead)
{
    // F is the innermost finally block (entered by a throw of 2, or on the
    // normal path) inside the finally block of a try entered by 1 or on the
    // normal path, all inside an outer try O whose finally block counts 4. A
    // return, continue or return from a catch in F leaves O's try block, so
    // a copy of O's finally block, with its end, lies inside F: F's own end
    // is F's all the same.
    auto returnInF = [](const char* taken) {
        return std::string("try { try { throw 1 } finally { try { throw 2 } finally { if (") +
               taken + ") return 9 } count(3) } } finally { count(4) }";
    };
    const std::string aroundFNormal = "try { try { count(1) } finally { try { throw 2 } finally { "
                                      "if (0) return 9 } try { throw 5 } catch { } } } "
                                      "finally { count(4) }";
    const std::string continueInF =
        "repeat (2) { try { try { count(1) } finally { try { throw 2 } finally { if (0) continue } "
        "try { throw 5 } catch { } } } finally { count(4) } }";
    const std::string returnInCatchInF = "try { try { count(1) } finally { try { throw 2 } finally "
                                         "{ try { throw 6 } catch { if (0) return 9 } } "
                                         "try { throw 5 } catch { } } } finally { count(4) }";
    const std::string fNormalInsideOne =
        "try { try { throw 1 } finally { try { count(2) } finally { if (0) return 9 } count(3) } } "
        "finally { count(4) }";
    const struct {
        const char* what;
        std::string program;
        const char* alone;
        const char* underACatch;
    } shapes[] = {
        // Plain shapes.
        {"a catch and a finally on the way out",
         "count(1) try { count(2) throw 3 count(4) } catch { count(5) } finally { count(6) } "
         "count(7)",
         "counter 123567", "counter 123567"},
        {"continue and rounds", "repeat (3) { count(1) if (round == 2) continue count(2) }",
         "counter 12112", "counter 12112"},
        {"a break runs the finally block",
         "repeat (3) { try { if (round == 2) break count(1) } finally { count(2) } }",
         "counter 122", "counter 122"},
        {"a return runs the finally block", "try { return 7 } finally { count(1) }",
         "returned 7, counter 1", "returned 7, counter 1"},
        {"a return in a finally block ends the exception",
         "try { try { throw 1 } finally { return 2 } } catch { count(9) }", "returned 2, counter 0",
         "returned 2, counter 0"},
        {"the counter's parity", "count(3) if (odd) count(4) if (odd) count(5)", "counter 34",
         "counter 34"},
        {"a continue from a catch runs the finally block",
         "repeat (2) { try { throw 1 } catch { continue } finally { count(2) } }", "counter 1212",
         "counter 1212"},
        // A copy of an outer finally block inside a finally block.
        {"a return in F not taken", returnInF("0"), "uncaught 2", "counter 42"},
        {"a return in F taken", returnInF("1"), "returned 9, counter 4", "returned 9, counter 4"},
        {"the block around F entered normally, a try/catch after F", aroundFNormal, "uncaught 2",
         "counter 142"},
        {"a continue in F", continueInF, "uncaught 2", "counter 142"},
        {"a return from a catch inside F", returnInCatchInF, "uncaught 2", "counter 1642"},
        {"F entered normally inside a block that holds 1", fNormalInsideOne, "uncaught 1",
         "counter 2341"},
        // Many blocks left by a break inside one finally block.
        {"seven loops after the one that took 2, in a block entered by 1",
         BreakingLoops("throw 1", 7), "uncaught 1", "counter 1"},
        {"seven loops, in a block entered normally", BreakingLoops("count(5)", 7), "counter 5",
         "counter 5"},
        {"six loops, in a block entered by 1", BreakingLoops("throw 1", 6), "uncaught 1",
         "counter 1"},
        {"six loops, in a block entered normally", BreakingLoops("count(5)", 6), "counter 5",
         "counter 5"},
        {"twenty loops, in a block entered by 1", BreakingLoops("throw 1", 20), "uncaught 1",
         "counter 1"},
        {"twenty loops, in a block entered normally", BreakingLoops("count(5)", 20), "counter 5",
         "counter 5"},
        // Finally blocks that end in a branch or a return.
        {"a loop broken from a finally block that took 2, then a try/finally",
         "repeat (2) { try { throw 2 } finally { break } } try { } finally { count(3) }",
         "counter 3", "counter 3"},
        {"a try/finally inside a block entered by 1, then a return",
         "try { throw 1 } finally { try { } finally { count(3) } return 46 }",
         "returned 46, counter 3", "returned 46, counter 3"},
        // Code that no run reaches, after a throw in a finally block: the
        // end laid out after it is that block's, not the end of one around.
        {"a try/finally after a throw in a finally block",
         "try { throw 1 } finally { try { try { try { } finally { throw 5 try { } finally { } } } "
         "finally { return 43 } } finally { } }",
         "returned 43, counter 0", "returned 43, counter 0"},
        {"a catch block that ends in a break before code that no run reaches, then a return",
         "try { throw 5 } finally { try { repeat (2) { try { throw 6 } catch { break count(9) } } "
         "try { return 28 } catch { } } catch { } finally { } }",
         "returned 28, counter 6", "returned 28, counter 6"},
        // Found by random programs: branches out of finally blocks that
        // replace the exception they took, among blocks on the normal path.
        {"a continue from a finally block that took 2, inside a try/catch in a finally block",
         "repeat (2) { try { } finally { "
         "try { try { throw 2 } finally { if (round == 1) continue } } catch { } } }",
         "counter 2", "counter 2"},
        {"a continue, then a break that replaces 3, out of a finally block",
         "if (odd) { } repeat (2) { try { "
         "try { try { } finally { if (round == 2) throw 3 if (round == 3) continue } } "
         "finally { try { if (round == 1) continue break } finally { } } } finally { } }",
         "counter 0", "counter 0"},
    };
    for (const auto& shape : shapes) ExpectShape(shape.what, shape.program, shape.alone, shape.underACatch);
}

// Finally blocks left by a break, continue or return inside the other
// statements that a branch leaves or goes on with: a switch (which a break
// leaves), a do ... until, a for loop (whose continue goes forward) and a
// with-statement; and finally blocks that end in a try statement whose
// bodies all leave, or whose copy ends in a catch that throws or returns.
// Where a finally block inside a switch, a do ... until or a with-statement
// ends in a branch, only the layout with its end after it is told apart.
TEST_F(VMTryPrograms, FinallyBlocksInsideOtherStatementsAnswerAsTheyRead)
{
    const std::vector<VMTryLayout> everyEnd = {VMTryLayout::kEndAfterBranch};
    const struct {
        const char* what;
        const char* program;
        const char* alone;
        const char* underACatch;
        bool everyEndOnly;
    } shapes[] = {
        {"a break out of a finally block that took 1, inside a switch",
         "switch { try { throw 1 } finally { break } } count(3)", "counter 3", "counter 3", false},
        {"a continue out of a finally block that took 1, through a switch",
         "repeat (2) { switch { try { throw 1 } finally { continue } } count(4) }", "counter 0", "counter 0", false},
        {"a break out of a finally block that took 1, inside a do ... until inside one that took 7",
         "try { throw 7 } finally { do (2) { try { throw 1 } finally { break } } }", "uncaught 7", "counter 7", false},
        {"a break out of a finally block that took 1, inside a with-statement inside one that took 7",
         "try { throw 7 } finally { with { try { throw 1 } finally { break } } }", "uncaught 7", "counter 7", false},
        {"a continue out of a finally block that took 1, inside a for loop inside one that took 7",
         "try { throw 7 } finally { for (2) { try { throw 1 } finally { continue } } try { } finally { count(2) } }",
         "uncaught 7", "counter 27", false},
        {"a return out of a finally block that took 1, inside a with-statement",
         "try { throw 7 } finally { with { try { throw 1 } finally { return 4 } } }", "returned 4, counter 0",
         "returned 4, counter 0", false},
        {"a finally block that ends in a try/finally whose try body breaks",
         "try { throw 7 } finally { repeat (2) { try { throw 1 } finally { try { break } finally { count(3) } } } }",
         "uncaught 7", "counter 37", false},
        {"a continue's copy of a finally block that ends in a catch that returns",
         "try { throw 7 } finally { repeat (2) { try { continue } finally { try { throw 2 } catch { "
         "if (round == 2) return 6 } } } }",
         "returned 6, counter 22", "returned 6, counter 22", false},
        {"a return's copy of a finally block that ends in a catch that throws",
         "try { throw 7 } finally { try { try { return 5 } finally { try { throw 2 } catch { throw 3 } } } "
         "finally { count(4) } }",
         "uncaught 3", "counter 243", false},
        {"a break out of a finally block that took 1, inside a switch inside one that took 7",
         "try { throw 7 } finally { switch { try { throw 1 } finally { break } } }", "uncaught 7", "counter 7", true},
        {"a continue out of a finally block that took 1, inside a do ... until inside one that took 7",
         "try { throw 7 } finally { do (2) { try { throw 1 } finally { continue } } }", "uncaught 7", "counter 7",
         true},
        {"a continue out of a finally block that took 1, inside a with-statement inside one entered normally",
         "try { count(5) } finally { with { try { throw 1 } finally { continue } } }", "counter 5", "counter 5", true},
    };
    for (const auto& shape : shapes) {
        if (shape.everyEndOnly)
            ExpectShape(shape.what, shape.program, shape.alone, shape.underACatch, everyEnd);
        else
            ExpectShape(shape.what, shape.program, shape.alone, shape.underACatch);
    }
}

} // namespace
