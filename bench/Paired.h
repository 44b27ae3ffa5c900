#pragma once
// Runs a raw program and the program's own path on the same work in alternating pairs
// (raw, program, raw, program, ...) and reports the median of each, in wall-clock time, and
// the median of the pair-by-pair ratios: pairing keeps the ratio honest when the machine's
// speed drifts during the run (other builds share its cores).
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace paired {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double secondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Result {
    std::vector<double> raw, kestrel, ratio;
    void add(double r, double k) {
        raw.push_back(r);
        kestrel.push_back(k);
        ratio.push_back(r > 0 ? k / r : 0);
    }
};

// Puts the medians in the benchmark's counters and prints one line:
//   <name>: raw <x> <unit>, Kestrel <y> <unit>, ratio <k/r> (n pairs)
// `perSecond` > 0 turns the times into rates of that many units of work a second.
inline void report(benchmark::State& state, const char* name, const Result& r, double perSecond = 0,
                   const char* rateUnit = "/s") {
    const double raw = median(r.raw), kes = median(r.kestrel), ratio = median(r.ratio);
    state.counters["raw_ms"] = raw * 1e3;
    state.counters["kestrel_ms"] = kes * 1e3;
    state.counters["ratio"] = ratio;
    if (perSecond > 0) {
        state.counters["raw_rate"] = perSecond / raw;
        state.counters["kestrel_rate"] = perSecond / kes;
        std::fprintf(stderr, "%s: raw %.0f%s, Kestrel %.0f%s, time ratio %.2f (%zu pairs)\n",
                     name, perSecond / raw, rateUnit, perSecond / kes, rateUnit,
                     ratio, r.raw.size());
    } else {
        std::fprintf(stderr, "%s: raw %.2f ms, Kestrel %.2f ms, ratio %.2f (%zu pairs)\n",
                     name, raw * 1e3, kes * 1e3, ratio, r.raw.size());
    }
}

// Each benchmark iteration is one pair; the benchmark's own time is the pair's.
inline void run(benchmark::State& state, const char* name, const std::function<void()>& raw,
                const std::function<void()>& kestrel, double perSecond = 0,
                const char* rateUnit = "/s") {
    Result r;
    for (auto _ : state) {
        const double a = secondsOf(raw);
        const double b = secondsOf(kestrel);
        r.add(a, b);
    }
    report(state, name, r, perSecond, rateUnit);
}

// A figure measured in a fresh process: runs `program args` and reads the numbers it prints
// on its standard output ("<name>=<value>" words).
inline double figureOf(const QString& program, const QStringList& args, const QString& name) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words)
        if (w.startsWith(name + QLatin1Char('=')))
            return w.mid(name.size() + 1).trimmed().toDouble();
    std::fprintf(stderr, "%s %s printed no %s: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                 qPrintable(name), p.readAllStandardError().constData());
    return 0;
}

} // namespace paired
