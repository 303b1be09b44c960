// 500 Code 128 labels of 2 × 1 inches as one PDF: Tessivane's buildPdf beside ReportLab (the
// Python library many label tools use) drawing the same labels. The peer's time is measured
// inside its own process, without interpreter start-up; `speedup` is its time over ours.
#include "BenchTiming.h"
#include "services/BarcodePdfService.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

using namespace tessivane;

namespace {

constexpr int kLabels = 500;
constexpr int kPeerRuns = 5;

QStringList labelValues() {
    QStringList values;
    for (int i = 1; i <= kLabels; ++i) {
        values.append(QStringLiteral("0514-A002-%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    return values;
}

double tessivaneSeconds = 0;

void Tessivane_BuildPdf500(benchmark::State& state) {
    const QStringList values = labelValues();
    tessivaneSeconds = bench::secondsPerRun(
        state, [&] { benchmark::DoNotOptimize(BarcodePdfService::buildPdfNow(values)); });
}

void ReportLab_Pdf500(benchmark::State& state) {
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString script = QStringLiteral(TESSIVANE_BENCH_DIR "/reportlab_labels.py");
    for (auto _ : state) {
        QProcess peer;
        peer.start(python, {script, QString::number(kPeerRuns)});
        bool ok = false;
        const double seconds =
            peer.waitForFinished(120000) && peer.exitCode() == 0
                ? QString::fromUtf8(peer.readAllStandardOutput()).trimmed().toDouble(&ok)
                : 0;
        if (!ok) {
            state.SkipWithError("ReportLab is not installed (python3-reportlab)");
            return;
        }
        state.SetIterationTime(seconds);
        if (tessivaneSeconds > 0) {
            state.counters["speedup"] = seconds / tessivaneSeconds;
        }
    }
}

} // namespace

BENCHMARK(Tessivane_BuildPdf500)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportLab_Pdf500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
