// The reader walks the instructions once, keeping the bodies begun and not
// yet over: try bodies (from a hook to its first handler), catch bodies
// (from the catch position to the finally position, or past the catch body's
// own unhook when the block has no finally block) and finally blocks (from
// the finally position, or from an unhook that begins a copy).
//
// An end closes the innermost finally block or copy around it. A finally
// block also ends at its last branch, return or throw, where the layout
// leaves out the end that would come after it: when the run goes on past
// that instruction only where something branches to, and nothing inside the
// block branches there or further (a branch to the exit of a loop that began
// before the block is a break out of it, not a way on inside it) and no loop
// that began inside it goes back from further on. So a break out of a block
// is told from a branch over part of it, and a block without its end does
// not take the end of a block around it. A return (or a branch to the end
// of the code) is a block's last statement only when it has left every try
// and catch body around it by its unhooks, as compiled code leaves them. A
// block that neither an end nor its last statement ends (code laid out
// otherwise) shares the end of the last block inside it that an end closed,
// with nothing begun after that block: one end laid out for the two. Code
// that no run reaches from the entries says nothing, but for an end right
// after a block's last branch, return or throw, which is that block's.
//
// An unhook pops the innermost try or catch body around it; those of a
// return, break or continue that leaves several blocks pop one after the
// other, the finally blocks they cross being over already (a copy of one
// runs once the bodies it was copied for are left). One that pops a block
// with a finally block goes on into that block (the normal path, which
// reaches the finally position by constant pushes and branches) or begins a
// copy of its code.
#include "code/vm/VM_FinallyLayout.h"

#include <algorithm>
#include <climits>

namespace {

struct Statement {
    int32_t hook;
    int32_t catchAt;
    int32_t finallyAt;
    // A block without a finally block: where its try body's normal path
    // goes past the catch body (-1: not shown).
    int32_t after = -1;
};

struct Body {
    enum Kind : uint8_t { kTry, kCatch, kBlock };
    Body(Kind bodyKind, int32_t first) : kind(bodyKind), start(first) {}

    Kind kind;
    bool copy = false;
    int32_t start;
    int32_t statement = -1;  // try and catch bodies: their block
    int32_t hook = -1;       // finally blocks: the hook of their try block
    // Unhooks directly inside pop the innermost try or catch body at or below
    // this place on the list; a return, break or continue that leaves several
    // moves it down, and its branch or return puts it back.
    int32_t cursor = -1;
    int32_t cursorStart = -1;
    // Finally blocks: where the search for the body an unhook pops goes on
    // past this one. A copy runs once the bodies it was copied for are left.
    int32_t outside = -1;
    int32_t pending = -1;  // the furthest place a branch inside goes to and stays inside
    int32_t loopEnd = -1;  // the furthest back edge of a loop that begins inside
    // Finally blocks: the start of the block directly inside that an end
    // closed last, with nothing begun inside this one since (-1 none).
    int32_t lastClosed = -1;
    // The last unhook run with this body on top (a return's, say) left the
    // last try or catch body around it.
    bool leftEvery = false;
};

// How a body is over: by nothing the layout shows (an enclosing statement
// or the code ended around it), at its last branch, return or throw, or at
// its end.
enum class Over : uint8_t { kUnshown, kAtTransfer, kAtEnd };

class LayoutReader {
public:
    explicit LayoutReader(const std::vector<VMLayoutStep>& steps) : m_steps(steps), m_count(int32_t(steps.size())) {}

    std::vector<VMBuffer::FinallyLayout> Read(const std::vector<int32_t>& entries)
    {
        Prepare();
        MarkLive(entries);
        for (int32_t i = 0; i < m_count; ++i) {
            // Code that no run reaches says nothing of the blocks around it,
            // but for an end laid out where a block's last statement leaves it.
            if (!m_live[size_t(i)]) {
                if (m_steps[size_t(i)].kind == VMLayoutStep::kEnd && i > 0 && m_live[size_t(i) - 1]) End(i);
                continue;
            }
            if (m_afterTransfer) Resume(i);
            Begin(i);
            Step(i);
        }
        if (m_afterTransfer) Resume(m_count);
        if (!m_open.empty()) Close(0);
        return std::move(m_layout);
    }

private:
    bool IsBranch(int32_t i) const
    {
        const VMLayoutStep::Kind kind = m_steps[size_t(i)].kind;
        return kind == VMLayoutStep::kBranch || kind == VMLayoutStep::kCondition || kind == VMLayoutStep::kBackEnv;
    }
    bool IsBackEdge(int32_t i) const
    {
        return i >= 0 && i < m_count && IsBranch(i) && m_steps[size_t(i)].target >= 0 &&
               m_steps[size_t(i)].target <= i;
    }

    void Prepare()
    {
        m_layout.assign(size_t(m_count), {});

        m_backEdgeEnd.assign(size_t(m_count), -1);
        m_finallyHook.assign(size_t(m_count), -1);
        m_openOf.clear();
        for (int32_t i = 0; i < m_count; ++i) {
            const VMLayoutStep& step = m_steps[size_t(i)];
            if (IsBranch(i) && step.target >= 0 && step.target <= i)
                m_backEdgeEnd[size_t(step.target)] = std::max(m_backEdgeEnd[size_t(step.target)], i);
            if (step.kind != VMLayoutStep::kHook) continue;
            Statement statement{i, step.catchAt, step.finallyAt};
            if (statement.catchAt >= m_count || statement.finallyAt >= m_count) continue;
            if (statement.finallyAt >= 0 && m_finallyHook[size_t(statement.finallyAt)] < 0)
                m_finallyHook[size_t(statement.finallyAt)] = i;
            // Only a block laid out in order has bodies to read: its handlers after its hook.
            const int32_t first = statement.catchAt >= 0 ? statement.catchAt : statement.finallyAt;
            if (first <= i || first >= m_count ||
                (statement.catchAt >= 0 && statement.finallyAt >= 0 && statement.finallyAt <= statement.catchAt))
                continue;
            if (statement.finallyAt < 0) {
                const int32_t before = statement.catchAt - 1;
                const VMLayoutStep& jump = m_steps[size_t(before)];
                if (before > i && jump.kind == VMLayoutStep::kBranch && jump.target > statement.catchAt)
                    statement.after = jump.target;
            }
            const int32_t id = int32_t(m_statements.size());
            m_statements.push_back(statement);
            m_marks.push_back({statement.catchAt, 0, id});
            if (statement.finallyAt >= 0) m_marks.push_back({statement.finallyAt, 1, id});
            if (statement.after >= 0 && statement.after < m_count) m_marks.push_back({statement.after, 2, id});
        }
        std::sort(m_marks.begin(), m_marks.end(), [](const Mark& a, const Mark& b) {
            return a.at != b.at ? a.at < b.at : a.what < b.what;
        });
        m_openOf.assign(m_statements.size(), -1);
        m_statementOfHook.assign(size_t(m_count), -1);
        for (size_t s = 0; s < m_statements.size(); ++s) m_statementOfHook[size_t(m_statements[s].hook)] = int32_t(s);
        for (int32_t i = 0; i < m_count; ++i)
            if (m_steps[size_t(i)].kind == VMLayoutStep::kUnhook) m_layout[size_t(i)].landing = Landing(i);
    }

    // The instructions a run can reach from the entries: along every branch,
    // to the handlers of the try blocks it enters, and on past each
    // instruction but a branch, a return and a throw.
    void MarkLive(const std::vector<int32_t>& entries)
    {
        m_live.assign(size_t(m_count), false);
        std::vector<int32_t> work;
        auto reach = [&](int32_t i) {
            if (i < 0 || i >= m_count || m_live[size_t(i)]) return;
            m_live[size_t(i)] = true;
            work.push_back(i);
        };
        for (const int32_t entry : entries) reach(entry);
        while (!work.empty()) {
            const int32_t i = work.back();
            work.pop_back();
            const VMLayoutStep& step = m_steps[size_t(i)];
            switch (step.kind) {
            case VMLayoutStep::kBranch:
                reach(step.target);
                break;
            case VMLayoutStep::kReturn:
                break;
            case VMLayoutStep::kDiscard:
                if (i == 0 || m_steps[size_t(i) - 1].kind != VMLayoutStep::kThrow) reach(i + 1);
                break;
            case VMLayoutStep::kHook:
                reach(step.catchAt);
                reach(step.finallyAt);
                reach(i + 1);
                break;
            default:
                if (IsBranch(i)) reach(step.target);
                reach(i + 1);
                break;
            }
        }
    }

    // The instruction after the call at `at` and the discard of its result.
    int32_t After(int32_t at) const
    {
        return at + 1 < m_count && m_steps[size_t(at) + 1].kind == VMLayoutStep::kDiscard ? at + 2 : at + 1;
    }

    // Where the normal path from the unhook at `at` enters a finally block:
    // past constant pushes and conversions and along branches, bounded so
    // that branches round in a circle end.
    int32_t Landing(int32_t at) const
    {
        int32_t i = After(at);
        for (int steps = 0; steps < 16 && i >= 0 && i < m_count; ++steps) {
            if (m_finallyHook[size_t(i)] >= 0) return i;
            const VMLayoutStep& step = m_steps[size_t(i)];
            if (step.kind == VMLayoutStep::kFiller)
                ++i;
            else if (step.kind == VMLayoutStep::kBranch)
                i = step.target;
            else
                break;
        }
        return -1;
    }

    // The bodies that begin or end where instruction `i` stands.
    void Begin(int32_t i)
    {
        // The block whose finally block begins here; failing one whose bodies
        // the reader followed, any whose finally position this is.
        int32_t hook = m_finallyHook[size_t(i)];
        // Marks passed in code that no run reaches count too: a catch body
        // whose own unhook no run reaches is over where its block is.
        for (; m_nextMark < m_marks.size() && m_marks[m_nextMark].at <= i; ++m_nextMark) {
            const Mark& mark = m_marks[m_nextMark];
            const int32_t open = m_openOf[size_t(mark.statement)];
            if (open < 0) continue;
            const Body::Kind kind = m_open[size_t(open)].kind;
            if (mark.what == 0 && kind == Body::kTry) {
                Close(open);
                Body body(Body::kCatch, mark.at);
                body.statement = mark.statement;
                Push(body);
            } else if (mark.what == 1 || (mark.what == 2 && kind == Body::kCatch)) {
                Close(open);
                if (mark.what == 1 && mark.at == i) hook = m_statements[size_t(mark.statement)].hook;
            }
        }
        if (hook >= 0) {
            Body block(Body::kBlock, i);
            block.hook = hook;
            Push(block);
        }
        if (m_backEdgeEnd[size_t(i)] >= 0 && !m_open.empty())
            m_open.back().loopEnd = std::max(m_open.back().loopEnd, m_backEdgeEnd[size_t(i)]);
    }

    void Step(int32_t i)
    {
        const VMLayoutStep& step = m_steps[size_t(i)];
        switch (step.kind) {
        case VMLayoutStep::kHook: {
            const int32_t statement = m_statementOfHook[size_t(i)];
            if (statement < 0) break;
            Body body(Body::kTry, i + 1);
            body.statement = statement;
            Push(body);
            break;
        }
        case VMLayoutStep::kUnhook:
            Unhook(i);
            break;
        case VMLayoutStep::kEnd:
            End(i);
            break;
        case VMLayoutStep::kBranch:
            // A branch to the end of the code leaves it as a return does.
            if (step.target < 0) {
                Return(i);
                break;
            }
            if (step.target > i) Pending(i, step.target);
            Transfer(i);
            break;
        case VMLayoutStep::kCondition:
            if (step.target > i) Pending(i, step.target);
            break;
        case VMLayoutStep::kReturn:
            Return(i);
            break;
        case VMLayoutStep::kThrow:
            // The discard of the throw's result comes after it and is the last of it.
            if (i + 1 >= m_count || m_steps[size_t(i) + 1].kind != VMLayoutStep::kDiscard) Transfer(i);
            break;
        case VMLayoutStep::kDiscard:
            if (i > 0 && m_steps[size_t(i) - 1].kind == VMLayoutStep::kThrow) Transfer(i);
            break;
        default:
            break;
        }
    }

    // A return laid out as the compiler lays it out has left every try and
    // catch body around it by the time it returns (its value may branch
    // after that); one that has not is no block's last statement.
    void Return(int32_t at)
    {
        if (m_open.empty()) {
            Transfer(at);
            return;
        }
        Body& top = m_open.back();
        if (top.leftEvery || NextPopped() < 0)
            Transfer(at);
        else
            top.cursor = top.cursorStart;
        top.leftEvery = false;
    }

    // A try or catch body, or a finally block (not a copy).
    void Push(Body body)
    {
        const int32_t below = int32_t(m_open.size()) - 1;
        if (below >= 0) m_open[size_t(below)].lastClosed = -1;
        if (body.kind == Body::kBlock) {
            body.cursor = body.cursorStart = body.outside = below;
        } else {
            body.cursor = body.cursorStart = below + 1;
            m_openOf[size_t(body.statement)] = below + 1;
        }
        m_open.push_back(body);
    }

    // Ends the bodies from the innermost down to the one at `index`; `over`
    // tells how the innermost ends, the others end unshown. A finally block
    // whose end the layout does not show ends with the last block inside it
    // that an end closed, where that block is the last thing in it: one end
    // laid out for the two.
    void Close(int32_t index, Over over = Over::kUnshown)
    {
        while (int32_t(m_open.size()) > index) {
            const Body body = m_open.back();
            m_open.pop_back();
            if (body.kind != Body::kBlock) m_openOf[size_t(body.statement)] = -1;
            const bool sharesEnd = body.kind == Body::kBlock && over == Over::kUnshown && body.lastClosed >= 0;
            if (sharesEnd) {
                m_layout[size_t(body.lastClosed)].around = body.start;
                m_layout[size_t(body.lastClosed)].aroundHook = body.hook;
            }
            // What stays inside the body stays inside the one around it.
            if (!m_open.empty()) {
                Body& outer = m_open.back();
                outer.pending = std::max(outer.pending, body.pending);
                outer.loopEnd = std::max(outer.loopEnd, body.loopEnd);
                outer.lastClosed =
                    body.kind == Body::kBlock && (over == Over::kAtEnd || sharesEnd) ? body.start : -1;
            }
            over = Over::kUnshown;
        }
    }

    // A branch forward from `at`: it stays inside every body that began no
    // later than the loop it breaks out of (every body, when it breaks out
    // of none), and counts for the innermost of them.
    void Pending(int32_t at, int32_t target)
    {
        // A loop runs from its start to the last branch back to it (a
        // continue is a branch back from further in).
        int32_t loopStart = INT32_MAX;
        const int32_t last = target - 1;
        if (IsBackEdge(last) && last > at && m_steps[size_t(last)].target <= at &&
            m_backEdgeEnd[size_t(m_steps[size_t(last)].target)] == last)
            loopStart = m_steps[size_t(last)].target;
        auto inside = std::upper_bound(m_open.begin(), m_open.end(), loopStart,
                                       [](int32_t start, const Body& body) { return start < body.start; });
        if (inside == m_open.begin()) return;
        Body& body = *(inside - 1);
        body.pending = std::max(body.pending, target);
    }

    // A branch, return or throw: the finally blocks it is the last
    // statement of may end there (Resume tells).
    void Transfer(int32_t at)
    {
        m_afterTransfer = true;
        m_transferAt = at;
    }

    // The run goes on at instruction `at` after a branch, return or throw,
    // and code that no run reaches: a finally block that no branch inside
    // goes on to `at` from, and no loop inside goes back past, ended at that
    // branch, return or throw. A return, break or continue that left blocks
    // is over (the rest of it may be code that no run reaches).
    void Resume(int32_t at)
    {
        while (!m_open.empty() && m_open.back().kind == Body::kBlock && m_open.back().pending < at &&
               m_open.back().loopEnd < at)
            Close(int32_t(m_open.size()) - 1, Over::kAtTransfer);
        if (!m_open.empty()) {
            m_open.back().cursor = m_open.back().cursorStart;
            // Past code that no run reaches, a return begun before is over.
            if (at > m_transferAt + 1) m_open.back().leftEvery = false;
        }
        m_afterTransfer = false;
    }

    // The try or catch body that the next unhook here pops: the innermost
    // at or below the cursor of the body on top, past the finally blocks
    // and copies whose bodies are left; -1 for none.
    int32_t NextPopped() const
    {
        if (m_open.empty()) return -1;
        int32_t popped = std::min(m_open.back().cursor, int32_t(m_open.size()) - 1);
        while (popped >= 0 && m_open[size_t(popped)].kind == Body::kBlock) popped = m_open[size_t(popped)].outside;
        return popped;
    }

    void Unhook(int32_t at)
    {
        const int32_t popped = NextPopped();
        if (popped < 0) return;
        Body& here = m_open.back();
        here.cursor = popped - 1;
        here.leftEvery = NextPopped() < 0;
        if (m_layout[size_t(at)].landing >= 0) return;
        const Statement& statement = m_statements[size_t(m_open[size_t(popped)].statement)];
        if (statement.finallyAt >= 0) {
            Body copy(Body::kBlock, at);
            copy.copy = true;
            copy.cursor = copy.cursorStart = copy.outside = popped - 1;
            copy.hook = statement.hook;
            m_open.back().lastClosed = -1;
            m_open.push_back(copy);
            return;
        }
        if (m_open[size_t(popped)].kind == Body::kCatch && popped == int32_t(m_open.size()) - 1 &&
            CatchBodyEndsAt(statement, at))
            Close(popped);
    }

    // Whether the unhook at `at` ends the catch body of a block without a
    // finally block, rather than leaving it by a return, break or continue.
    bool CatchBodyEndsAt(const Statement& statement, int32_t at) const
    {
        if (statement.after >= 0) return statement.after == After(at);
        int32_t i = After(at);
        while (i < m_count && m_steps[size_t(i)].kind == VMLayoutStep::kFiller) ++i;
        if (i >= m_count) return true;
        const VMLayoutStep::Kind next = m_steps[size_t(i)].kind;
        return next != VMLayoutStep::kBranch && next != VMLayoutStep::kReturn && next != VMLayoutStep::kThrow &&
               next != VMLayoutStep::kUnhook;
    }

    // An end closes the innermost finally block or copy around it.
    void End(int32_t at)
    {
        // A try or catch body that falls into the end is over there.
        while (!m_open.empty() && m_open.back().kind != Body::kBlock) Close(int32_t(m_open.size()) - 1);
        if (m_open.empty()) return;
        m_layout[size_t(at)].closes = m_open.back().start;
        m_layout[size_t(at)].closesHook = m_open.back().hook;
        Close(int32_t(m_open.size()) - 1, Over::kAtEnd);
    }

    // Places where bodies begin or end: 0 a catch position, 1 a finally
    // position, 2 the place after a catch body without a finally block.
    struct Mark {
        int32_t at;
        int32_t what;
        int32_t statement;
    };

    const std::vector<VMLayoutStep>& m_steps;
    const int32_t m_count;
    std::vector<VMBuffer::FinallyLayout> m_layout;
    std::vector<bool> m_live;
    // A branch, return or throw came last, and the code goes on past it
    // only where something branches to.
    bool m_afterTransfer = false;
    int32_t m_transferAt = -1;
    std::vector<int32_t> m_backEdgeEnd;
    // Per instruction, the first hook whose finally position it is (-1 none).
    std::vector<int32_t> m_finallyHook;
    std::vector<Statement> m_statements;
    std::vector<int32_t> m_statementOfHook;
    std::vector<int32_t> m_openOf;
    std::vector<Mark> m_marks;
    size_t m_nextMark = 0;
    std::vector<Body> m_open;
};

} // namespace

std::vector<VMBuffer::FinallyLayout> VM_ReadFinallyLayout(const std::vector<VMLayoutStep>& steps,
                                                          const std::vector<int32_t>& entries)
{
    bool hooks = false;
    for (const VMLayoutStep& step : steps) hooks = hooks || step.kind == VMLayoutStep::kHook;
    if (!hooks) return {};
    return LayoutReader(steps).Read(entries);
}
