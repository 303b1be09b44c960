// Ingest throughput of the scale service on a mixed stream (CR/LF frames, frames without line
// ends, garbage), fed in 4096-byte chunks as the poll reads them. The "line_rate" counter is
// the throughput as a multiple of the 9600-baud line (960 bytes per second).
#include "core/Scheduler.h"
#include "core/platform/SerialBackend.h"
#include "services/ScaleService.h"

#include <benchmark/benchmark.h>

using namespace tessivane;

namespace {

class NoScheduler : public Scheduler {
public:
    void after(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
};

class NoSerial : public SerialBackend {
public:
    QStringList listPorts() override { return {}; }
    std::unique_ptr<SerialPort> open(const QString&) override { throw SerialError("none"); }
};

QByteArray mixedStream() {
    QByteArray stream;
    for (int i = 0; stream.size() < 1024 * 1024; ++i) {
        const QByteArray net = QByteArray::number(1 + (i % 500) / 100.0, 'f', 3).rightJustified(6);
        switch (i % 4) {
        case 0:
        case 1:
            stream += "+" + net + " 0.000lb\r\n";
            break;
        case 2:
            stream += "+" + net + " 0.000lb";
            break;
        default:
            stream += "noise#" + QByteArray::number(i) + "~";
            break;
        }
    }
    return stream;
}

void Scale_Ingest(benchmark::State& state) {
    const QByteArray stream = mixedStream();
    ScaleService scale(std::make_shared<NoSerial>(), std::make_shared<NoScheduler>());
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += 4096) {
            scale._ingest(stream.mid(at, 4096));
        }
    }
    const double bytes = static_cast<double>(state.iterations()) * stream.size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["line_rate"] = benchmark::Counter(bytes / 960.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Scale_Ingest)->Unit(benchmark::kMillisecond);
