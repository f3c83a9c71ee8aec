// The calculator on what people type: a typical expression (goal: parse and evaluate in 5 us or
// less), exact arithmetic with a long quotient, a function, a unit conversion, a text that is not
// an expression (the common case: every search text is offered to the calculator first), and
// reading the user's number format.
#include <benchmark/benchmark.h>

#include "platform/fake/fake_world.h"
#include "sources/calculator.h"

namespace {

void evaluate(benchmark::State& state, const char16_t* text) {
    const CalcLocale locale;
    CalcResult r;
    for (auto _ : state) {
        int outcome = calc_evaluate(text, locale, &r);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(r.display.data());
    }
}

BENCHMARK_CAPTURE(evaluate, typical, u"(3.5 + 4.25) * 12 / 7 - 2^10")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, percent, u"80 + 15%")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, long_quotient, u"1234567890123456789 / 987654321")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, power_2_64, u"2^64")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, function, u"sqrt(2) * sin(pi/4)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, conversion, u"5 km in mi")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, data_sizes, u"3 GiB in MB")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, not_expression, u"visual studio code")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(evaluate, version_number, u"notepad++ 8.6")->Unit(benchmark::kMicrosecond);

void BM_LocaleFromSystem(benchmark::State& state) {
    FakeWorld world;
    PlatformScope scope(world.platform());
    world.locale.set(u",", u".", u"3;0", u";");
    for (auto _ : state) {
        CalcLocale l = calc_locale_from_os();
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_LocaleFromSystem);

}  // namespace

BENCHMARK_MAIN();
