#pragma once

#include "core/L10n.h"
#include "services/Jk01Parser.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

class Scheduler;
class SerialBackend;
class SerialPort;

// One published scale reading, in pounds.
struct WeightReading {
    double net = 0;
    double tare = 0;

    bool operator==(const WeightReading&) const = default;
};

// Why the scale's port is closed.
enum class ScaleCloseReason {
    // The operator disconnected: no reconnect until the next open, the preferred port forgotten.
    operatorDisconnect,
    // A reopen, a failed open or a lost line: the preferred port and reconnects stay.
    internal,
};

// The serial connection to the JK01 scale: opens the port, polls it every 40 ms, cuts the
// bytes into frames, publishes readings whose net changed by at least the threshold, and
// reconnects after a loss (2, 5, 10, 20, 30 s). `changed` follows every open, close, read
// failure and poll that produced readings; `reading` carries each published reading;
// `logMessage` carries the lines meant for the application log.
class ScaleService : public QObject {
    Q_OBJECT
public:
    ScaleService(std::shared_ptr<SerialBackend> backend, std::shared_ptr<Scheduler> scheduler);
    ~ScaleService() override;

    QStringList listPorts();
    bool isOpen() const;
    // Throws AppError "open_port_failed:<port>[:<library text>]" after scheduling a reconnect.
    void open(const QString& port);
    void close(ScaleCloseReason reason = ScaleCloseReason::operatorDisconnect);
    QCoro::Task<bool> tryAutoConnect(QString port);
    void setThresholdGrams(int grams);
    void dispose();

    const std::optional<WeightReading>& latest() const { return _latest; }
    const std::optional<QString>& openPort() const { return _openPort; }
    const std::optional<QString>& lastError() const { return _lastError; }
    int packetCount() const { return _packetCount; }
    qint64 byteCount() const { return _byteCount; }
    std::optional<QDateTime> lastUpdate() const {
        return _lastUpdateMs ? std::optional(QDateTime::fromMSecsSinceEpoch(*_lastUpdateMs))
                             : std::nullopt;
    }
    double lastChange() const { return _lastChange; }
    double thresholdLb() const { return _thresholdLb; }
    qsizetype bufferedBytes() const { return _buffer.size(); }
    const std::optional<QString>& preferredPort() const { return _preferredPort; }
    int reconnectAttempt() const { return _reconnectAttempt; }

    // The language of the log lines; without one, the system's.
    void setL10n(std::optional<L10n> l10n);

    // The private steps, open to tests and fuzzing.
    void _poll();
    void _ingest(const QByteArray& chunk);
    static QByteArray _normalizeBytes(const QByteArray& chunk);

signals:
    void changed();
    void reading(tessivane::WeightReading reading);
    void logMessage(const QString& message, bool isError);

private:
    void _applyReading(const Jk01Weight& frame);
    void _scheduleReconnect();
    void _handleUnexpectedDisconnect();
    void _schedulePoll();
    L10n _l10n() const;
    void _log(const QString& message, bool isError);

    std::optional<L10n> _language;
    std::shared_ptr<SerialBackend> _backend;
    std::shared_ptr<Scheduler> _scheduler;
    std::unique_ptr<SerialPort> _port;
    std::optional<WeightReading> _latest;
    std::optional<QString> _openPort;
    std::optional<QString> _lastError;
    int _packetCount = 0;
    qint64 _byteCount = 0;
    // Kept as epoch milliseconds: reading the local clock per frame costs more than parsing.
    std::optional<qint64> _lastUpdateMs;
    double _lastChange = 0;
    double _thresholdLb;
    std::optional<QString> _preferredPort;
    bool _userClosed = false;
    bool _closed = false;
    int _reconnectAttempt = 0;
    QByteArray _buffer;
    std::optional<double> _lastEmittedNet;
    bool _unrecognizedWarned = false;
    // Bumped to cancel a pending poll or reconnect.
    quint64 _pollGeneration = 0;
    quint64 _reconnectGeneration = 0;
    bool _disposed = false;
};

} // namespace tessivane
