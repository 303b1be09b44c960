/*
 * Adds a simulated scale port to those of the real serial library. Opening it gives a port without
 * thread or timer: asking for waiting bytes or reading makes it generate the frames that have come
 * due since the last call. The weight comes from a SimulatedLoad, fed from the control file.
 */
#include "core/platform/SimulatedScaleBackend.h"

#include "core/platform/SimulatedLoad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

namespace tessivane {

namespace {

constexpr qint64 kFrameMs = 100;
// How often the weight placed by hand is read again.
constexpr qint64 kControlReadMs = 250;

std::optional<double> readPlaced(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const double pounds = QString::fromUtf8(file.readAll()).trimmed().toDouble(&ok);
    // Text that is no number, a negative value or 100 and more counts as nothing placed. A 0 is a
    // placed weight: it holds the scale at zero and keeps the product cycle away.
    return ok && pounds >= 0 && pounds < 100 ? std::optional(pounds) : std::nullopt;
}

class SimulatedPort : public SerialPort {
public:
    explicit SimulatedPort(QString controlFile)
        : _controlFile(std::move(controlFile))
        , _load([this] { return _placed; }) {
        _clock.start();
    }

    bool isOpen() const override { return _open; }

    int bytesWaiting() override {
        _produce();
        return int(_pending.size());
    }

    QByteArray readNonBlocking(int count) override {
        _produce();
        QByteArray taken = _pending.left(count);
        _pending.remove(0, taken.size());
        return taken;
    }

    void close() override { _open = false; }

private:
    void _produce() {
        const qint64 now = _clock.elapsed();
        // Polled many times a second: the control file is read a few times a second at most.
        if (_sentUntil + kFrameMs <= now && now - _placedReadAt >= kControlReadMs) {
            _placed = readPlaced(_controlFile);
            _placedReadAt = now;
        }
        // Catches up in whole frames: a first poll at 350 ms yields those for 100, 200 and 300,
        // and the next is due at 400.
        for (; _sentUntil + kFrameMs <= now; _sentUntil += kFrameMs) {
            _pending += jk01Frame(_load.netAt(_sentUntil + kFrameMs));
        }
    }

    QString _controlFile;
    std::optional<double> _placed;
    // Starts one interval in the past, so the first due frame already reads the file.
    qint64 _placedReadAt = -kControlReadMs;
    QElapsedTimer _clock;
    SimulatedLoad _load;
    qint64 _sentUntil = 0;
    QByteArray _pending;
    bool _open = true;
};

} // namespace

SimulatedScaleBackend::SimulatedScaleBackend(std::shared_ptr<SerialBackend> real,
                                             QString controlFile)
    : _real(std::move(real))
    , _controlFile(std::move(controlFile)) {}

QStringList SimulatedScaleBackend::listPorts() {
    QStringList ports = _real ? _real->listPorts() : QStringList();
    ports.prepend(portName);
    return ports;
}

std::unique_ptr<SerialPort> SimulatedScaleBackend::open(const QString& name) {
    if (name == portName) {
        return std::make_unique<SimulatedPort>(_controlFile);
    }
    // The real library may be absent; then only the simulated port can be opened.
    if (!_real) {
        throw SerialError("no such port");
    }
    return _real->open(name);
}

QString SimulatedScaleBackend::defaultControlFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("sim-scale.txt"));
}

} // namespace tessivane
