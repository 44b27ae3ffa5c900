// Money on the paths every total and every typed amount takes: reading text, adding up and
// scaling, so that range checks stay invisible next to the work around them.
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QStringList typedAmounts() {
    QStringList texts;
    for (int i = 0; i < 1000; ++i)
        texts << Money::fromUnits(std::int64_t(i) * 7919 * 1013).toString(2, i % 2 == 0);
    return texts;
}

void BM_Parse(benchmark::State& state) {
    const QStringList texts = typedAmounts();
    for (auto _ : state)
        for (const QString& t : texts)
            benchmark::DoNotOptimize(Money::parse(t));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_Parse);

void BM_SumAndScale(benchmark::State& state) {
    std::vector<Money> amounts;
    for (int i = 0; i < 1000; ++i)
        amounts.push_back(Money::fromUnits(std::int64_t(i) * 123457));
    for (auto _ : state) {
        Money total;
        for (Money m : amounts) {
            total += m;
            total -= m * 3 / 4;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * amounts.size());
}
BENCHMARK(BM_SumAndScale);

} // namespace

BENCHMARK_MAIN();
