// The catalogue export of 200 products with about 1 GB of media (a video and two photos each,
// incompressible like real JPEG and MP4): the archive written by exportCatalog beside `cp` of
// the same files into one folder (the limit: reading and writing every byte once) and
// `zip -0 -r` of the media folder (the peer). Each run ends with its output flushed to disk.
// Counters: bytes_per_second, ratio (time over cp's), peak_rss_mb (the process's peak resident
// memory during the export) and rss_growth_mb (that peak over the resident memory before it).
#include "BenchTiming.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "services/CatalogExport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace tessivane;

namespace {

constexpr int kProducts = 200;
constexpr qint64 kVideoBytes = 4 * 1024 * 1024;
constexpr qint64 kPhotoBytes = 512 * 1024;

// "VmRSS" or "VmHWM" of this process in megabytes.
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024;
        }
    }
    return 0;
}

// Starts the peak resident memory ("VmHWM") again from the current value.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::abort();
    }
}

struct Shelf {
    QTemporaryDir dir;
    QString media;
    QString out;
    std::unique_ptr<AppDatabase> db;
    QStringList ids;
    qint64 bytes = 0;

    Shelf() {
        media = dir.filePath("media");
        out = dir.filePath("out");
        QDir().mkpath(media);
        QDir().mkpath(out);
        db = blockingWait(AppDatabase::create(dir.filePath("tessivane.db"),
                                              std::make_shared<FileKeyStore>(dir.filePath("key"))));
        QByteArray noise(kVideoBytes, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        for (int i = 0; i < kProducts; ++i) {
            const QString id = QString("p%1").arg(i);
            ids.append(id);
            LocalProduct product;
            product.id = id;
            product.sku = "SKU-" + id;
            product.title = "Product " + id;
            product.category = "Bags";
            product.createdAt = product.updatedAt = 1700000000000 + i;
            blockingWait(db->upsertProduct(product));
            const struct {
                const char* type;
                const char* suffix;
                qint64 size;
            } files[] = {{"photo", "-0.jpg", kPhotoBytes},
                         {"photo", "-1.jpg", kPhotoBytes},
                         {"video", "-2.mp4", kVideoBytes}};
            int order = 0;
            for (const auto& file : files) {
                const QString path = QDir(media).filePath(id + file.suffix);
                QFile written(path);
                written.open(QIODevice::WriteOnly);
                // Each file its own bytes: a different slice of the noise.
                const qint64 offset = (i * 7919 + order * 104729) % (kVideoBytes / 2);
                written.write(noise.constData() + offset,
                              std::min(file.size, kVideoBytes - offset));
                written.write(noise.constData(),
                              file.size - std::min(file.size, kVideoBytes - offset));
                bytes += file.size;
                blockingWait(db->insertMedia({.id = id + file.suffix,
                                              .productId = id,
                                              .type = file.type,
                                              .localPath = path,
                                              .remoteUrl = {},
                                              .sortOrder = order++}));
            }
        }
        run("sync");
    }

    void clearOut() {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }
};

Shelf& shelf() {
    static Shelf s;
    return s;
}

double cpSeconds = 0;

void report(benchmark::State& state, double seconds) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * shelf().bytes);
    if (cpSeconds > 0) {
        state.counters["ratio"] = seconds / cpSeconds;
    }
}

// Mean seconds of `command` run by the shell, each run into an emptied output folder.
double timeCommand(benchmark::State& state, const std::string& command) {
    Shelf& s = shelf();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clearOut();
        run("sync");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        run(command);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds / static_cast<double>(state.iterations());
}

void Raw_CpIntoOneFolder(benchmark::State& state) {
    const std::string media = shelf().media.toStdString();
    const std::string out = shelf().out.toStdString();
    cpSeconds =
        timeCommand(state, "cp -- '" + media + "'/* '" + out + "'/ && sync -f '" + out + "'");
    report(state, cpSeconds);
}

void Peer_ZipStored(benchmark::State& state) {
    const std::string media = shelf().media.toStdString();
    const std::string out = shelf().out.toStdString();
    report(state, timeCommand(state, "cd '" + media + "' && zip -0 -q -r '" + out +
                                         "/media.zip' . && sync -f '" + out + "'"));
}

void Tessivane_ExportCatalog(benchmark::State& state) {
    Shelf& s = shelf();
    double seconds = 0;
    double peak = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clearOut();
        run("sync");
        const double before = statusMegabytes("VmRSS");
        resetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const QString path = blockingWait(exportCatalog(
            *s.db, s.ids, s.out, [](const ExportProgress&) {},
            std::make_shared<std::atomic_bool>(false)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(path);
        peak = std::max(peak, statusMegabytes("VmHWM"));
        growth = std::max(growth, statusMegabytes("VmHWM") - before);
    }
    report(state, seconds / static_cast<double>(state.iterations()));
    state.counters["peak_rss_mb"] = peak;
    state.counters["rss_growth_mb"] = growth;
}

} // namespace

BENCHMARK(Raw_CpIntoOneFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Peer_ZipStored)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Tessivane_ExportCatalog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
