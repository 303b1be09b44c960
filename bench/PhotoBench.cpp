// The photo pipeline on a 1280×720 JPEG to 768×1024 at quality 90, beside Qt's bare decode and
// encode of the same picture (the floor) and beside ImageMagick's `convert` doing the same crop
// and resize. The ratio counter is the time over the floor. A 48-megapixel camera photo is timed
// beside Qt's full-size decode of it.
#include "BenchTiming.h"
#include "core/PhotoPipeline.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

using namespace tessivane;

namespace {

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// A camera-like picture: a gradient with fine noise, so the codec has real work.
const QByteArray& picture() {
    static const QByteArray bytes = [] {
        QImage image(1280, 720, QImage::Format_RGB32);
        QRandomGenerator noise(42);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = static_cast<int>(noise.bounded(24));
                line[x] = qRgb((x / 5 + n) % 256, (y / 3 + n) % 256, (x + y) / 8 % 256);
            }
        }
        return jpegOf(image);
    }();
    return bytes;
}

// A 48-megapixel camera photo (8000×6000) with the same kind of content.
const QByteArray& bigPicture() {
    static const QByteArray bytes = [] {
        QImage small;
        small.loadFromData(picture());
        return jpegOf(small.scaled(8000, 6000));
    }();
    return bytes;
}

double floorSeconds = 0;
double bigFloorSeconds = 0;

void Floor_QtDecodeEncode(benchmark::State& state) {
    floorSeconds = bench::secondsPerRun(state, [] {
        QImage image;
        image.loadFromData(picture());
        benchmark::DoNotOptimize(jpegOf(image));
    });
}

void Tessivane_Photo(benchmark::State& state) {
    const MediaPreset& preset = MediaPreset::byId(QStringLiteral("768x1024"));
    const double seconds = bench::secondsPerRun(
        state, [&] { benchmark::DoNotOptimize(processPhotoBytes(picture(), preset, 0)); });
    state.counters["ratio"] = seconds / floorSeconds;
}

void ImageMagick_Convert(benchmark::State& state) {
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.jpg"));
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    file.write(picture());
    file.close();
    const QStringList args{input,
                           QStringLiteral("-gravity"),
                           QStringLiteral("center"),
                           QStringLiteral("-crop"),
                           QStringLiteral("540x720+0+0"),
                           QStringLiteral("+repage"),
                           QStringLiteral("-filter"),
                           QStringLiteral("point"),
                           QStringLiteral("-resize"),
                           QStringLiteral("768x1024!"),
                           QStringLiteral("-quality"),
                           QStringLiteral("90"),
                           dir.filePath(QStringLiteral("out.jpg"))};
    const double seconds = bench::secondsPerRun(
        state, [&] { benchmark::DoNotOptimize(QProcess::execute(convert, args)); });
    state.counters["ratio"] = seconds / floorSeconds;
}

// Qt's bare full-size decode of the 48-megapixel photo (its allocation limit lifted) and the
// encode of the stored size: what the pipeline would cost without decoding at a reduced size.
void Floor_QtDecodeEncode48MP(benchmark::State& state) {
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    bigFloorSeconds = bench::secondsPerRun(state, [] {
        QImage image;
        image.loadFromData(bigPicture());
        benchmark::DoNotOptimize(jpegOf(image.copy(0, 0, 768, 1024)));
    });
    QImageReader::setAllocationLimit(limit);
}

void Tessivane_Photo48MP(benchmark::State& state) {
    const MediaPreset& preset = MediaPreset::byId(QStringLiteral("768x1024"));
    const double seconds = bench::secondsPerRun(
        state, [&] { benchmark::DoNotOptimize(processPhotoBytes(bigPicture(), preset, 0)); });
    state.counters["ratio"] = seconds / bigFloorSeconds;
}

} // namespace

BENCHMARK(Floor_QtDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(Tessivane_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageMagick_Convert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Floor_QtDecodeEncode48MP)->Unit(benchmark::kMillisecond);
BENCHMARK(Tessivane_Photo48MP)->Unit(benchmark::kMillisecond);
