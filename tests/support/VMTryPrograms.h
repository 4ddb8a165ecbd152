// Structured programs of try statements for the interpreter's tests: a small
// language, its text form both ways, an evaluator of what a program means,
// an emitter that lays a program out in bytecode as the compiler does, and a
// generator of random programs from a seed.
//
// The text form, one statement a line or several with ";" between them:
//
//     count(3)                   the counter becomes (counter * 10 + 3) mod a prime
//     throw 2    return 9    break    continue
//     repeat (3) { ... }         a loop of at most three rounds
//     do (3) { ... }             a do ... until of three rounds; a continue goes forward
//     for (3) { ... }            a for loop of three rounds; a continue goes forward
//     with { ... }               a with-statement over one object: one round
//     switch { ... }             a switch whose one case is taken; a break leaves it
//     if (odd) ...               the counter is odd
//     if (round == 2) ...        the innermost loop is in its second round
//     if (1) ...                 a constant (0 or not)
//     try { ... } catch { ... } finally { ... }
//
// The counter starts at 0, and a short run of counts reads as their digits;
// a catch block first counts the value it caught. A program answers "counter
// C" when it falls off its end, "returned V, counter C" when `return V` ends
// it (C as the program ends, after the finally blocks that the return ran),
// and "uncaught V" when an exception leaves it. So a lost or replaced
// exception, a finally block that did not run and one that ran twice each
// change the answer.
#pragma once

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// A prime below 10^12: counter * 10 + 9 stays an exact double.
constexpr int64_t kVMTryModulus = 999999999989;
// A return's value stands above the counter in the number a program returns.
constexpr int64_t kVMTryReturnScale = 10000000000000;

struct VMTryStmt;
using VMTryBlock = std::vector<VMTryStmt>;

struct VMTryStmt {
    enum Kind { kCount, kThrow, kReturn, kBreak, kContinue, kRepeat, kIf, kTry, kDo, kFor, kWith, kSwitch };
    enum Test { kConstant, kOdd, kRound };
    Kind kind = kCount;
    int value = 0; // count's digit, the thrown or returned value, the rounds, the if's operand
    Test test = kConstant; // an if's test
    VMTryBlock body;       // of a try, a loop or an if
    bool hasCatch = false;
    bool hasFinally = false;
    VMTryBlock handler; // the catch block
    VMTryBlock finally;
};

enum class VMTryLayout {
    kEndAfterBranch,   // every finally block ends with its @@finish_finally@@
    kNoEndAfterBranch, // none after a block whose last statement branches, returns or throws
};

inline bool VMTry_Abrupt(const VMTryStmt& s)
{
    return s.kind == VMTryStmt::kThrow || s.kind == VMTryStmt::kReturn ||
           s.kind == VMTryStmt::kBreak || s.kind == VMTryStmt::kContinue;
}

// Statements that a continue goes on with and a break leaves.
inline bool VMTry_Loop(VMTryStmt::Kind kind)
{
    return kind == VMTryStmt::kRepeat || kind == VMTryStmt::kDo || kind == VMTryStmt::kFor ||
           kind == VMTryStmt::kWith;
}

inline std::string VMTry_AnswerText(bool returned, int64_t value, int64_t counter)
{
    return (returned ? "returned " + std::to_string(value) + ", " : std::string()) + "counter " +
           std::to_string(counter);
}

// The answer that a number a program returned stands for.
inline std::string VMTry_Answer(double result)
{
    if (!(result >= 0) || result >= 9e15 || result != std::floor(result))
        return "value " + std::to_string(result);
    const int64_t whole = int64_t(result);
    const int64_t returned = whole / kVMTryReturnScale;
    return VMTry_AnswerText(returned != 0, returned, whole % kVMTryReturnScale);
}

// ---------------------------------------------------------------------------
// Text.

class VMTryParser {
public:
    // Throws std::invalid_argument for text that is no program.
    static VMTryBlock Parse(const std::string& text)
    {
        VMTryParser parser(text);
        VMTryBlock program = parser.Statements();
        if (parser.m_at < parser.m_tokens.size())
            parser.Fail("unexpected \"" + parser.m_tokens[parser.m_at] + "\"");
        return program;
    }

private:
    explicit VMTryParser(const std::string& text)
    {
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::isspace(c) || c == ';') {
                ++i;
            } else if (std::isalnum(c)) {
                size_t end = i;
                while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
                    ++end;
                m_tokens.push_back(text.substr(i, end - i));
                i = end;
            } else if (text.compare(i, 2, "==") == 0) {
                m_tokens.push_back("==");
                i += 2;
            } else {
                m_tokens.push_back(std::string(1, text[i]));
                ++i;
            }
        }
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::invalid_argument("try program, token " + std::to_string(m_at) + ": " + what);
    }
    std::string Peek() const { return m_at < m_tokens.size() ? m_tokens[m_at] : std::string(); }
    std::string Next()
    {
        if (m_at >= m_tokens.size()) Fail("unexpected end");
        return m_tokens[m_at++];
    }
    void Expect(const std::string& token)
    {
        if (Next() != token) Fail("\"" + token + "\" expected");
    }
    int Number()
    {
        const std::string token = Next();
        if (token.empty() || token.size() > 6 ||
            !std::isdigit(static_cast<unsigned char>(token[0])))
            Fail("a number expected");
        return std::stoi(token);
    }

    VMTryBlock Statements()
    {
        VMTryBlock block;
        while (m_at < m_tokens.size() && Peek() != "}")
            block.push_back(Statement());
        return block;
    }
    VMTryBlock Braced()
    {
        Expect("{");
        VMTryBlock block = Statements();
        Expect("}");
        return block;
    }
    VMTryStmt Statement()
    {
        const std::string word = Next();
        VMTryStmt s;
        if (word == "count") {
            Expect("(");
            s.value = Number();
            Expect(")");
            if (s.value < 0 || s.value > 9) Fail("a count takes a digit");
        } else if (word == "throw" || word == "return") {
            s.kind = word == "throw" ? VMTryStmt::kThrow : VMTryStmt::kReturn;
            s.value = Number();
            if (s.kind == VMTryStmt::kReturn && (s.value < 1 || s.value > 99))
                Fail("a return takes 1 to 99");
        } else if (word == "break" || word == "continue") {
            if (m_loops == 0 && (word == "continue" || m_switches == 0))
                Fail(word + " outside a loop");
            s.kind = word == "break" ? VMTryStmt::kBreak : VMTryStmt::kContinue;
        } else if (word == "repeat" || word == "do" || word == "for" || word == "with") {
            s.kind = word == "repeat" ? VMTryStmt::kRepeat
                     : word == "do"   ? VMTryStmt::kDo
                     : word == "for"  ? VMTryStmt::kFor
                                      : VMTryStmt::kWith;
            if (m_loops == 6) Fail("loops nested more than six deep");
            if (s.kind == VMTryStmt::kWith) {
                s.value = 1;
            } else {
                Expect("(");
                s.value = Number();
                Expect(")");
                if (s.kind == VMTryStmt::kDo && s.value < 1) Fail("a do loop runs at least once");
            }
            ++m_loops;
            s.body = Braced();
            --m_loops;
        } else if (word == "switch") {
            s.kind = VMTryStmt::kSwitch;
            ++m_switches;
            s.body = Braced();
            --m_switches;
        } else if (word == "if") {
            s.kind = VMTryStmt::kIf;
            Expect("(");
            if (Peek() == "odd") {
                Next();
                s.test = VMTryStmt::kOdd;
            } else if (Peek() == "round") {
                Next();
                if (m_loops == 0) Fail("round outside a loop");
                Expect("==");
                s.test = VMTryStmt::kRound;
                s.value = Number();
            } else {
                s.value = Number();
            }
            Expect(")");
            s.body = Peek() == "{" ? Braced() : VMTryBlock{Statement()};
        } else if (word == "try") {
            s.kind = VMTryStmt::kTry;
            s.body = Braced();
            if (Peek() == "catch") {
                Next();
                s.hasCatch = true;
                s.handler = Braced();
            }
            if (Peek() == "finally") {
                Next();
                s.hasFinally = true;
                s.finally = Braced();
            }
            if (!s.hasCatch && !s.hasFinally) Fail("a try without catch or finally");
        } else {
            Fail("unknown statement \"" + word + "\"");
        }
        return s;
    }

    std::vector<std::string> m_tokens;
    size_t m_at = 0;
    int m_loops = 0;
    int m_switches = 0;
};

inline void VMTry_PrintBlock(const VMTryBlock& block, int indent, std::string& out)
{
    const std::string pad(size_t(indent) * 4, ' ');
    for (const VMTryStmt& s : block) {
        out += pad;
        switch (s.kind) {
        case VMTryStmt::kCount:
            out += "count(" + std::to_string(s.value) + ")\n";
            break;
        case VMTryStmt::kThrow:
            out += "throw " + std::to_string(s.value) + "\n";
            break;
        case VMTryStmt::kReturn:
            out += "return " + std::to_string(s.value) + "\n";
            break;
        case VMTryStmt::kBreak:
            out += "break\n";
            break;
        case VMTryStmt::kContinue:
            out += "continue\n";
            break;
        case VMTryStmt::kRepeat:
        case VMTryStmt::kDo:
        case VMTryStmt::kFor:
            out += std::string(s.kind == VMTryStmt::kRepeat ? "repeat"
                               : s.kind == VMTryStmt::kDo   ? "do"
                                                            : "for") +
                   " (" + std::to_string(s.value) + ") {\n";
            VMTry_PrintBlock(s.body, indent + 1, out);
            out += pad + "}\n";
            break;
        case VMTryStmt::kWith:
        case VMTryStmt::kSwitch:
            out += s.kind == VMTryStmt::kWith ? "with {\n" : "switch {\n";
            VMTry_PrintBlock(s.body, indent + 1, out);
            out += pad + "}\n";
            break;
        case VMTryStmt::kIf:
            out += s.test == VMTryStmt::kOdd ? std::string("if (odd) {\n")
                   : s.test == VMTryStmt::kRound
                       ? "if (round == " + std::to_string(s.value) + ") {\n"
                       : "if (" + std::to_string(s.value) + ") {\n";
            VMTry_PrintBlock(s.body, indent + 1, out);
            out += pad + "}\n";
            break;
        case VMTryStmt::kTry:
            out += "try {\n";
            VMTry_PrintBlock(s.body, indent + 1, out);
            if (s.hasCatch) {
                out += pad + "} catch {\n";
                VMTry_PrintBlock(s.handler, indent + 1, out);
            }
            if (s.hasFinally) {
                out += pad + "} finally {\n";
                VMTry_PrintBlock(s.finally, indent + 1, out);
            }
            out += pad + "}\n";
            break;
        }
    }
}

inline std::string VMTry_Print(const VMTryBlock& program)
{
    std::string out;
    VMTry_PrintBlock(program, 0, out);
    return out;
}

// ---------------------------------------------------------------------------
// What a program means: a throw goes to the innermost catch; a finally block
// runs on every way out of its try and catch blocks, and what it ends with,
// when it ends otherwise than at its end, replaces the way out that brought
// the run into it.

class VMTryEvaluator {
public:
    static std::string Answer(const VMTryBlock& program)
    {
        VMTryEvaluator run;
        const Completion end = run.Block(program);
        if (end.kind == VMTryStmt::kThrow) return "uncaught " + std::to_string(end.value);
        return VMTry_AnswerText(end.kind == VMTryStmt::kReturn, end.value, run.m_counter);
    }

private:
    struct Completion {
        VMTryStmt::Kind kind = VMTryStmt::kCount; // kCount: the block ran to its end
        int value = 0;
    };

    void Count(int64_t digit) { m_counter = (m_counter * 10 + digit) % kVMTryModulus; }

    Completion Block(const VMTryBlock& block)
    {
        for (const VMTryStmt& s : block) {
            const Completion c = Statement(s);
            if (c.kind != VMTryStmt::kCount) return c;
        }
        return {};
    }

    Completion Statement(const VMTryStmt& s)
    {
        switch (s.kind) {
        case VMTryStmt::kCount:
            Count(s.value);
            return {};
        case VMTryStmt::kThrow:
        case VMTryStmt::kReturn:
        case VMTryStmt::kBreak:
        case VMTryStmt::kContinue:
            return {s.kind, s.value};
        case VMTryStmt::kIf: {
            const bool taken = s.test == VMTryStmt::kOdd     ? m_counter % 2 == 1
                               : s.test == VMTryStmt::kRound ? m_rounds.back() == s.value
                                                             : s.value != 0;
            return taken ? Block(s.body) : Completion{};
        }
        case VMTryStmt::kSwitch: {
            const Completion c = Block(s.body);
            return c.kind == VMTryStmt::kBreak ? Completion{} : c;
        }
        case VMTryStmt::kRepeat:
        case VMTryStmt::kDo:
        case VMTryStmt::kFor:
        case VMTryStmt::kWith: {
            m_rounds.push_back(0);
            Completion out;
            while (m_rounds.back() < s.value) {
                ++m_rounds.back();
                const Completion c = Block(s.body);
                if (c.kind == VMTryStmt::kBreak) break;
                if (c.kind != VMTryStmt::kCount && c.kind != VMTryStmt::kContinue) {
                    out = c;
                    break;
                }
            }
            m_rounds.pop_back();
            return out;
        }
        case VMTryStmt::kTry: {
            Completion c = Block(s.body);
            if (c.kind == VMTryStmt::kThrow && s.hasCatch) {
                Count(c.value);
                c = Block(s.handler);
            }
            if (s.hasFinally) {
                const Completion f = Block(s.finally);
                if (f.kind != VMTryStmt::kCount) c = f;
            }
            return c;
        }
        }
        return {};
    }

    int64_t m_counter = 0;
    std::vector<int> m_rounds;
};

// ---------------------------------------------------------------------------
// The bytecode, laid out as the compiler lays it out:
//
//     try/catch           hook(@c, -1) A unhook b @after
//                         @c: pop exception; finish_catch; B unhook @after:
//     try/finally         hook(-1, @f) A unhook push 0
//                         @f: popz; C finish_finally
//     try/catch/finally   hook(@c, @f) A unhook push 0; b @f
//                         @c: pop exception; finish_catch; B unhook push 0
//                         @f: popz; C finish_finally
//     repeat (N)          i = 0 @head: i < N; bf @exit; i = i + 1 body b @head @exit:
//     do (N)              i = 0 @start: i = i + 1 body @head: i >= N; bf @start @exit:
//     for (N)             i = 1 @start: i <= N; bf @exit; body @head: i = i + 1; b @start @exit:
//     with                i = 1 push object; pushenv @head @start: body @head: popenv @start @exit:
//     switch              push 1; dup; push 1; eq; bt @case; b @exit @case: body @exit: popz
//
// A continue goes to @head, a break to @exit; a break out of a with leaves
// it first (popenv drop), a switch's value goes at its exit.
//
// A return, break or continue leaves the try statements between it and the
// function or its loop, innermost first: it unhooks each whose try or catch
// block it leaves and runs a copy of its finally block there (laid out
// afresh, leaving the statements around that try statement when it
// branches), with the block's end; a finally block it leaves needs neither.
// Then it returns or branches. The counter is local 100000, the caught value
// local 100001, and the round of a loop inside d others local 100002 + d.
// Within arithmetic, a "|" stands between instructions (see VM_Gaps).

class VMTryEmitter {
public:
    // The source; empty when it would be longer than `longest` bytes.
    static std::string Emit(const VMTryBlock& program, VMTryLayout layout,
                            size_t longest = SIZE_MAX)
    {
        VMTryEmitter emitter(layout, longest);
        emitter.m_out = "push.d 0|conv.d.v|pop.v.v local 100000\n";
        emitter.Block(program, {});
        emitter.m_out += "push.v local 100000\nret.v\n";
        return emitter.m_out.size() <= longest ? emitter.m_out : std::string();
    }

private:
    VMTryEmitter(VMTryLayout layout, size_t longest) : m_layout(layout), m_longest(longest) {}

    struct Scope {
        enum Kind { kGuarded, kFinally, kLoop, kSwitch } kind;
        const VMTryStmt* statement; // a guarded scope's try statement
        int head, exit;             // where a continue and a break go
        const char* leave = nullptr; // what a branch or return out of it runs first
    };
    using Scopes = std::vector<Scope>;

    int Label() { return m_labels++; }
    void Put(const char* text) { m_out += text; }
    void Put(int64_t number) { m_out += std::to_string(number); }
    void PutLabel(int label)
    {
        m_out += "@t";
        Put(label);
    }
    void Branch(const char* op, int label)
    {
        Put(op);
        PutLabel(label);
        Put("\n");
    }
    void Place(int label)
    {
        PutLabel(label);
        Put(":\n");
    }
    void Call(const char* name)
    {
        Put("call.i ");
        Put(name);
        Put(" 0\npopz.v\n");
    }
    // -1 for no handler.
    void Hook(int catchAt, int finallyAt)
    {
        for (const int at : {finallyAt, catchAt}) {
            Put("push.int ");
            if (at < 0)
                Put("-1");
            else
                PutLabel(at);
            Put("\nconv.i.v\n");
        }
        Put("call.i @@try_hook@@ 2\npopz.v\n");
    }
    static int Loops(const Scopes& scopes)
    {
        int loops = 0;
        for (const Scope& s : scopes)
            loops += s.kind == Scope::kLoop;
        return loops;
    }
    void PutRound(int depth)
    {
        Put("local ");
        Put(100002 + depth);
    }
    // counter = (counter * 10 + <pushed>) mod the prime, `push` the code of the added value.
    void CountWith(const char* push, int64_t digit)
    {
        Put("push.v local 100000|push.d 10|mul.d.v|");
        Put(push);
        if (digit >= 0) {
            Put(digit);
            Put("|add.d.v");
        }
        Put("|push.d ");
        Put(kVMTryModulus);
        Put("|mod.d.v|pop.v.v local 100000\n");
    }

    void Block(const VMTryBlock& block, const Scopes& scopes)
    {
        for (const VMTryStmt& s : block)
            Statement(s, scopes);
    }

    // A finally block, the original or a copy, in the scopes around its try statement.
    void Finally(const VMTryBlock& block, const Scopes& outside)
    {
        Scopes inside = outside;
        inside.push_back({Scope::kFinally, nullptr, -1, -1});
        Block(block, inside);
        if (m_layout == VMTryLayout::kEndAfterBranch || block.empty() ||
            !VMTry_Abrupt(block.back()))
            Call("@@finish_finally@@");
    }

    // Leaves the scopes from the innermost down to (not into) scopes[downTo - 1].
    void Leave(const Scopes& scopes, size_t downTo)
    {
        for (size_t i = scopes.size(); i-- > downTo;) {
            if (scopes[i].leave != nullptr) {
                Put(scopes[i].leave);
                Put("\n");
            }
            if (scopes[i].kind != Scope::kGuarded) continue;
            Call("@@try_unhook@@");
            if (scopes[i].statement->hasFinally)
                Finally(scopes[i].statement->finally,
                        Scopes(scopes.begin(), scopes.begin() + std::ptrdiff_t(i)));
        }
    }

    void Statement(const VMTryStmt& s, const Scopes& scopes)
    {
        if (m_out.size() > m_longest) return;
        switch (s.kind) {
        case VMTryStmt::kCount:
            CountWith("push.d ", s.value);
            break;
        case VMTryStmt::kThrow:
            Put("push.d ");
            Put(s.value);
            Put("|conv.d.v\ncall.i @@throw@@ 1\npopz.v\n");
            break;
        case VMTryStmt::kReturn:
            Leave(scopes, 0);
            Put("push.v local 100000|push.d ");
            Put(int64_t(s.value) * kVMTryReturnScale);
            Put("|add.d.v\nret.v\n");
            break;
        case VMTryStmt::kBreak:
        case VMTryStmt::kContinue: {
            const bool breaks = s.kind == VMTryStmt::kBreak;
            size_t loop = scopes.size();
            while (loop > 0 && scopes[loop - 1].kind != Scope::kLoop &&
                   (!breaks || scopes[loop - 1].kind != Scope::kSwitch))
                --loop;
            if (loop == 0) throw std::invalid_argument("a break or continue outside a loop");
            Leave(scopes, loop);
            const Scope& target = scopes[loop - 1];
            // A switch's value goes at its exit; a with-statement is left here.
            if (breaks && target.kind == Scope::kLoop && target.leave != nullptr) {
                Put(target.leave);
                Put("\n");
            }
            Branch("b ", breaks ? target.exit : target.head);
            break;
        }
        case VMTryStmt::kIf: {
            const int skip = Label();
            if (s.test == VMTryStmt::kOdd) {
                Put("push.v local 100000|push.d 2|mod.d.v|push.d 1|conv.d.v|set.v.v eq\n");
            } else if (s.test == VMTryStmt::kRound) {
                Put("push.v ");
                PutRound(Loops(scopes) - 1);
                Put("|push.d ");
                Put(s.value);
                Put("|conv.d.v|set.v.v eq\n");
            } else {
                Put(s.value != 0 ? "push.int 1|conv.i.b\n" : "push.int 0|conv.i.b\n");
            }
            Branch("bf ", skip);
            Block(s.body, scopes);
            Place(skip);
            break;
        }
        case VMTryStmt::kRepeat: {
            const int depth = Loops(scopes);
            Scopes inside = scopes;
            inside.push_back({Scope::kLoop, nullptr, Label(), Label()});
            Put("push.d 0|conv.d.v|pop.v.v ");
            PutRound(depth);
            Put("\n");
            Place(inside.back().head);
            Put("push.v ");
            PutRound(depth);
            Put("|push.d ");
            Put(s.value);
            Put("|conv.d.v|set.v.v lt\n");
            Branch("bf ", inside.back().exit);
            Put("push.v ");
            PutRound(depth);
            Put("|push.d 1|add.d.v|pop.v.v ");
            PutRound(depth);
            Put("\n");
            Block(s.body, inside);
            Branch("b ", inside.back().head);
            Place(inside.back().exit);
            break;
        }
        case VMTryStmt::kDo:
        case VMTryStmt::kFor:
        case VMTryStmt::kWith: {
            const int depth = Loops(scopes);
            const int start = Label();
            Scopes inside = scopes;
            inside.push_back({Scope::kLoop, nullptr, Label(), Label()});
            const Scope& loop = inside.back();
            Put(s.kind == VMTryStmt::kDo ? "push.d 0" : "push.d 1");
            Put("|conv.d.v|pop.v.v ");
            PutRound(depth);
            Put("\n");
            if (s.kind == VMTryStmt::kWith) {
                // Over a new object: the body runs once, with it as self.
                inside.back().leave = "popenv drop";
                Put("call.i @@NewObject@@ 0\npushenv.d.~ ");
                PutLabel(loop.head);
                Put("\n");
            }
            Place(start);
            if (s.kind == VMTryStmt::kDo) {
                Put("push.v ");
                PutRound(depth);
                Put("|push.d 1|add.d.v|pop.v.v ");
                PutRound(depth);
                Put("\n");
            } else if (s.kind == VMTryStmt::kFor) {
                Put("push.v ");
                PutRound(depth);
                Put("|push.d ");
                Put(s.value);
                Put("|conv.d.v|set.v.v le\n");
                Branch("bf ", loop.exit);
            }
            Block(s.body, inside);
            Place(loop.head);
            if (s.kind == VMTryStmt::kDo) {
                Put("push.v ");
                PutRound(depth);
                Put("|push.d ");
                Put(s.value);
                Put("|conv.d.v|set.v.v ge\n");
                Branch("bf ", start);
            } else if (s.kind == VMTryStmt::kFor) {
                Put("push.v ");
                PutRound(depth);
                Put("|push.d 1|add.d.v|pop.v.v ");
                PutRound(depth);
                Put("\n");
                Branch("b ", start);
            } else {
                Branch("popenv ", start);
            }
            Place(loop.exit);
            break;
        }
        case VMTryStmt::kSwitch: {
            const int taken = Label();
            Scopes inside = scopes;
            inside.push_back({Scope::kSwitch, nullptr, -1, Label(), "popz.v"});
            Put("push.d 1|conv.d.v\ndup.v 0\npush.d 1|conv.d.v|set.v.v eq\n");
            Branch("bt ", taken);
            Branch("b ", inside.back().exit);
            Place(taken);
            Block(s.body, inside);
            Place(inside.back().exit);
            Put("popz.v\n");
            break;
        }
        case VMTryStmt::kTry: {
            const int catchAt = s.hasCatch ? Label() : -1, finallyAt = s.hasFinally ? Label() : -1;
            const int after = Label();
            Scopes guarded = scopes;
            guarded.push_back({Scope::kGuarded, &s, -1, -1});
            Hook(catchAt, finallyAt);
            Block(s.body, guarded);
            Call("@@try_unhook@@");
            if (s.hasFinally) Put("push.d 0\nconv.d.v\n");
            if (s.hasCatch) {
                Branch("b ", s.hasFinally ? finallyAt : after);
                Place(catchAt);
                Put("pop.v.v local 100001\n");
                Call("@@finish_catch@@");
                CountWith("push.v local 100001|add.v.v", -1);
                Block(s.handler, guarded);
                Call("@@try_unhook@@");
                if (s.hasFinally) Put("push.d 0\nconv.d.v\n");
            }
            if (s.hasFinally) {
                Place(finallyAt);
                Put("popz.v\n");
                Finally(s.finally, scopes);
            }
            Place(after);
            break;
        }
        }
    }

    VMTryLayout m_layout;
    size_t m_longest;
    std::string m_out;
    int m_labels = 0;
};

// ---------------------------------------------------------------------------
// Smaller programs, for a report: the program without one statement, with a
// statement in place of a block around it, without a catch or finally block
// of a try that has both, or with a loop of one round less.

// Whether each break, continue and round test has a loop around it (a
// break: or a switch).
inline bool VMTry_Valid(const VMTryBlock& block, int loops = 0, int switches = 0)
{
    for (const VMTryStmt& s : block) {
        if ((s.kind == VMTryStmt::kContinue || (s.kind == VMTryStmt::kIf && s.test == VMTryStmt::kRound)) &&
            loops == 0)
            return false;
        if (s.kind == VMTryStmt::kBreak && loops == 0 && switches == 0) return false;
        const int inside = loops + VMTry_Loop(s.kind);
        const int switchesInside = switches + (s.kind == VMTryStmt::kSwitch);
        if (!VMTry_Valid(s.body, inside, switchesInside) || !VMTry_Valid(s.handler, inside, switchesInside) ||
            !VMTry_Valid(s.finally, inside, switchesInside))
            return false;
    }
    return true;
}

// Makes the k-th edit of the block; false (k spent down) when it has fewer.
inline bool VMTry_Edit(VMTryBlock& block, int& k)
{
    for (size_t i = 0; i < block.size(); ++i) {
        VMTryStmt& s = block[i];
        std::vector<VMTryBlock*> parts = {&s.body};
        if (s.hasCatch) parts.push_back(&s.handler);
        if (s.hasFinally) parts.push_back(&s.finally);
        if (k-- == 0) {
            block.erase(block.begin() + std::ptrdiff_t(i));
            return true;
        }
        for (VMTryBlock* part : parts) {
            if (k-- != 0) continue;
            const VMTryBlock inner = *part;
            block.erase(block.begin() + std::ptrdiff_t(i));
            block.insert(block.begin() + std::ptrdiff_t(i), inner.begin(), inner.end());
            return true;
        }
        if (s.kind == VMTryStmt::kTry && s.hasCatch && s.hasFinally) {
            if (k-- == 0) {
                s.hasCatch = false;
                s.handler.clear();
                return true;
            }
            if (k-- == 0) {
                s.hasFinally = false;
                s.finally.clear();
                return true;
            }
        }
        if (s.kind == VMTryStmt::kRepeat && s.value > 1 && k-- == 0) {
            --s.value;
            return true;
        }
        for (VMTryBlock* part : parts)
            if (VMTry_Edit(*part, k)) return true;
    }
    return false;
}

// The smallest program that the edits reach from the given one and that
// still fails, trying at most `budget` of them.
template <class Fails>
VMTryBlock VMTry_Shrink(VMTryBlock program, const Fails& fails, int budget = 2000)
{
    for (int k = 0; budget > 0;) {
        VMTryBlock smaller = program;
        int edit = k;
        if (!VMTry_Edit(smaller, edit)) break;
        if (VMTry_Valid(smaller) && (--budget, fails(smaller)))
            program = std::move(smaller);
        else
            ++k;
    }
    return program;
}

// ---------------------------------------------------------------------------
// Random programs: try statements nested up to five deep (half of the
// programs under one more, a catch around them all), loops up to three,
// branches, returns and throws at the ends of blocks and under ifs, some
// with code after them that no run reaches. The same
// seed gives the same programs on every machine (the engine's words are
// fixed by the standard; no library distribution is used).

class VMTryGenerator {
public:
    explicit VMTryGenerator(uint32_t seed) : m_random(seed) {}

    // A program with a try statement in it, laid out in at most `longest`
    // bytes of source (the copies of finally blocks at each branch out of
    // them can make a few statements long).
    VMTryBlock Program(size_t longest = 7000)
    {
        for (;;) {
            m_budget = 20;
            m_tries = 0;
            VMTryBlock program = Block(0, {}, 4, 30);
            if (Pick(2) == 0) {
                VMTryStmt around;
                around.kind = VMTryStmt::kTry;
                around.body = std::move(program);
                around.hasCatch = true;
                program = {std::move(around)};
            }
            if (m_tries > 0 &&
                !VMTryEmitter::Emit(program, VMTryLayout::kEndAfterBranch, longest).empty())
                return program;
        }
    }

private:
    int Pick(int n) { return int(m_random() % uint32_t(n)); }

    // Up to `longest` statements; the last one ends the block abruptly with
    // the given chance in a hundred, and is then now and again followed by
    // a statement that no run reaches, which the compiler lays out all the same.
    VMTryBlock Block(int tries, const std::vector<int>& loops, int longest, int abruptChance)
    {
        VMTryBlock block(size_t(Pick(longest + 1)));
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = i + 1 == block.size() && Pick(100) < abruptChance ? Abrupt(loops)
                                                                         : Plain(tries, loops);
        if (!block.empty() && VMTry_Abrupt(block.back()) && Pick(10) == 0) block.push_back(Plain(tries, loops));
        return block;
    }

    VMTryStmt Abrupt(const std::vector<int>& loops)
    {
        VMTryStmt s;
        const int pick = Pick(loops.empty() ? 5 : 8);
        s.kind = pick < 3   ? VMTryStmt::kThrow
                 : pick < 5 ? VMTryStmt::kReturn
                 : pick < 7 ? VMTryStmt::kBreak
                            : VMTryStmt::kContinue;
        s.value = s.kind == VMTryStmt::kReturn  ? 1 + Pick(99)
                  : s.kind == VMTryStmt::kThrow ? 1 + Pick(9)
                                                : 0;
        return s;
    }

    VMTryStmt Plain(int tries, const std::vector<int>& loops)
    {
        VMTryStmt s;
        s.value = 1 + Pick(9);
        if (m_budget <= 0) return s;
        const int pick = Pick(10);
        if (pick < 3) return s;
        --m_budget;
        if (pick < 5) {
            s.kind = VMTryStmt::kIf;
            if (!loops.empty() && Pick(2) == 0) {
                s.test = VMTryStmt::kRound;
                s.value = 1 + Pick(loops.back());
            } else {
                s.test = VMTryStmt::kOdd;
            }
            s.body = Block(tries, loops, 2, 80);
            if (s.body.empty()) s.body.push_back(Abrupt(loops));
        } else if (pick < 6 && loops.size() < 3) {
            s.kind = VMTryStmt::kRepeat;
            s.value = 1 + Pick(3);
            std::vector<int> inside = loops;
            inside.push_back(s.value);
            s.body = Block(tries, inside, 3, 40);
        } else if (tries < 5) {
            s.kind = VMTryStmt::kTry;
            ++m_tries;
            const int shape = Pick(3);
            s.hasCatch = shape != 1;
            s.hasFinally = shape != 0;
            s.body = Block(tries + 1, loops, 3, 40);
            if (s.hasCatch) s.handler = Block(tries + 1, loops, 2, 30);
            if (s.hasFinally) s.finally = Block(tries + 1, loops, 3, 35);
        } else {
            ++m_budget;
        }
        return s;
    }

    std::mt19937 m_random;
    int m_budget = 0;
    int m_tries = 0;
};
