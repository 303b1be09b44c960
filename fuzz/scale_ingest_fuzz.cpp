// Any sequence of chunks through the scale service's ingest: no crash, no undefined behaviour,
// and the receive buffer never holds a whole frame's worth of unread bytes afterwards.
#include "core/Scheduler.h"
#include "core/platform/SerialBackend.h"
#include "services/ScaleService.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

class NoScheduler : public tessivane::Scheduler {
public:
    void after(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
};

class NoSerial : public tessivane::SerialBackend {
public:
    QStringList listPorts() override { return {}; }
    std::unique_ptr<tessivane::SerialPort> open(const QString&) override {
        throw tessivane::SerialError("none");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "scale_ingest_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    tessivane::ScaleService scale(std::make_shared<NoSerial>(), std::make_shared<NoScheduler>());
    scale.setL10n(tessivane::L10n("en"));
    // The first byte picks the chunk size, as uneven polls would deliver the stream.
    const size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        scale._ingest(
            QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n)));
        if (scale.bufferedBytes() >= 13) {
            __builtin_trap();
        }
    }
    return 0;
}
