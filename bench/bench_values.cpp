// Throughput of the value operations that compiled game code calls most:
// copies, assignments, arithmetic, comparisons and string concatenation.
#include <benchmark/benchmark.h>

#include <string>

#include "code/Function_Math.h"
#include "foundation/RValue.h"

namespace {

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// The caller owns the string in the returned value and gives it up with RValue_Release; values
// made by Real are used below without that step.
RValue Text(const std::string& text)
{
    RValue v;
    return *RValue_MakeString(&v, text.c_str());
}

void BM_ValueCopyString(benchmark::State& state)
{
    RValue source = Text("a string value");
    for (auto _ : state) {
        RValue copy;
        RValue_CopyConstruct(&copy, &source);
        benchmark::DoNotOptimize(copy.pRefString);
        // Released inside the loop, so a round times the copy and its release as a pair and no
        // copy outlives its round.
        RValue_Release(&copy);
    }
    RValue_Release(&source);
}
BENCHMARK(BM_ValueCopyString);

void BM_ValueAssign(benchmark::State& state)
{
    RValue text = Text("a string value");
    RValue number = Real(2.5);
    RValue target = Real(0);
    for (auto _ : state) {
        // The two assignments alternate the kind held by target: the text replaces a number, then
        // the number replaces that text, so each round also covers letting go of a string.
        RValue_Assign(&target, &text);
        RValue_Assign(&target, &number);
        benchmark::DoNotOptimize(target.val);
    }
    RValue_Release(&target);
    RValue_Release(&text);
}
BENCHMARK(BM_ValueAssign);

void BM_ValueAddReal(benchmark::State& state)
{
    RValue left = Real(1.5);
    RValue right = Real(2.25);
    for (auto _ : state) {
        RValue result;
        RValue_Add(&result, &left, &right);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_ValueAddReal);

void BM_ValueAddInt32(benchmark::State& state)
{
    RValue left;
    RValue_SetInt32(&left, 7);
    RValue right = Real(3);
    for (auto _ : state) {
        // The operands differ in kind, an int32 on the left and a real on the right. The sum stays
        // in left between rounds: 7, then 10, then 13.
        RValue_AddAssign(&left, &right);
        benchmark::DoNotOptimize(left.v32);
    }
}
BENCHMARK(BM_ValueAddInt32);

void BM_ValueCompareReal(benchmark::State& state)
{
    // In doubles 0.1 + 0.2 is slightly above 0.3, so the operands are near but not equal and the
    // comparison has to go by the epsilon.
    RValue a = Real(0.1 + 0.2);
    RValue b = Real(0.3);
    for (auto _ : state)
        benchmark::DoNotOptimize(RValue_Compare(&a, &b, g_MathEpsilon));
}
BENCHMARK(BM_ValueCompareReal);

void BM_ValueCompareString(benchmark::State& state)
{
    // Both texts have 18 characters and share the first 16, so the difference comes only at the
    // 17th, i against o.
    RValue a = Text("orbit_courier_ship");
    RValue b = Text("orbit_courier_shop");
    for (auto _ : state)
        benchmark::DoNotOptimize(RValue_Compare(&a, &b, g_MathEpsilon));
    RValue_Release(&a);
    RValue_Release(&b);
}
BENCHMARK(BM_ValueCompareString);

// A fresh string of two texts of the given length each.
void BM_ValueConcatenate(benchmark::State& state)
{
    std::string piece(size_t(state.range(0)), 'x');
    RValue a = Text(piece);
    RValue b = Text(piece);
    for (auto _ : state) {
        RValue result;
        RValue_Add(&result, &a, &b);
        benchmark::DoNotOptimize(result.pRefString);
        RValue_Release(&result);
    }
    // Counts the characters of both operands, without terminators: at length 200 a round adds 400
    // bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    RValue_Release(&a);
    RValue_Release(&b);
}
BENCHMARK(BM_ValueConcatenate)->Arg(8)->Arg(200)->Arg(4096);

} // namespace
