#include "services/ScaleService.h"

#include "core/AppError.h"
#include "core/Scheduler.h"
#include "core/platform/SerialBackend.h"
#include "services/SettingsService.h"

#include <array>
#include <cmath>

namespace tessivane {

namespace {

constexpr std::chrono::milliseconds kPollPeriod{40};
constexpr int kMaxRead = 4096;
constexpr qsizetype kFrameMinimum = 13;
constexpr qsizetype kWarnAfter = 17;
constexpr std::array<int, 5> kBackoffSeconds{2, 5, 10, 20, 30};

} // namespace

ScaleService::ScaleService(std::shared_ptr<SerialBackend> backend,
                           std::shared_ptr<Scheduler> scheduler)
    : _backend(std::move(backend))
    , _scheduler(std::move(scheduler)) {
    qRegisterMetaType<tessivane::WeightReading>();
}

ScaleService::~ScaleService() {
    dispose();
}

QStringList ScaleService::listPorts() {
    return _backend->listPorts();
}

bool ScaleService::isOpen() const {
    return _port != nullptr && !_closed && _port->isOpen();
}

void ScaleService::open(const QString& port) {
    close(false, false);
    _userClosed = false;
    _closed = false;
    _preferredPort = port;
    _lastError.reset();
    _packetCount = 0;
    _byteCount = 0;
    _unrecognizedWarned = false;
    _buffer.clear();
    _lastEmittedNet.reset();
    try {
        std::unique_ptr<SerialPort> opened;
        try {
            opened = _backend->open(port);
        } catch (const SerialError& error) {
            const QString text = QString::fromStdString(error.what());
            throw AppError(QStringLiteral("open_port_failed:") + port +
                           (text.isEmpty() ? QString() : QLatin1Char(':') + text));
        }
        _port = std::move(opened);
        _openPort = port;
        _reconnectAttempt = 0;
        _schedulePoll();
        _log(_l10n().t(QStringLiteral("log.scale_opened"),
                       {{QStringLiteral("port"), port},
                        {QStringLiteral("baud"), QStringLiteral("9600")}}),
             false);
        emit changed();
    } catch (const std::exception& error) {
        _lastError = QString::fromUtf8(error.what());
        close(false, false);
        _scheduleReconnect();
        throw;
    }
}

void ScaleService::close(bool userInitiated, bool clearPreferred) {
    if (userInitiated) {
        _userClosed = true;
        ++_reconnectGeneration;
        _reconnectAttempt = 0;
        if (clearPreferred) {
            _preferredPort.reset();
        }
    }
    _closed = true;
    ++_pollGeneration;
    if (auto port = std::move(_port)) {
        if (port->isOpen()) {
            try {
                port->close();
            } catch (const std::exception&) {
                // Closing a port that is already gone changes nothing.
            }
        }
    }
    _openPort.reset();
    emit changed();
}

QCoro::Task<bool> ScaleService::tryAutoConnect(QString port) {
    if (port.isEmpty()) {
        co_return false;
    }
    _preferredPort = port;
    if (!listPorts().contains(port)) {
        co_return false;
    }
    if (isOpen() && _openPort == port) {
        co_return true;
    }
    try {
        open(port);
        co_return true;
    } catch (const std::exception&) {
        _scheduleReconnect();
    }
    co_return false;
}

void ScaleService::setThresholdGrams(int grams) {
    _thresholdLb = grams / 453.592;
}

void ScaleService::dispose() {
    if (_disposed) {
        return;
    }
    ++_reconnectGeneration;
    close(true, true);
    _disposed = true;
}

void ScaleService::_schedulePoll() {
    const quint64 generation = ++_pollGeneration;
    _scheduler->after(kPollPeriod, this, [this, generation] {
        if (generation != _pollGeneration || _closed) {
            return;
        }
        _poll();
        if (!_closed && generation == _pollGeneration) {
            _schedulePoll();
        }
    });
}

void ScaleService::_poll() {
    if (_closed || _port == nullptr) {
        return;
    }
    try {
        if (!_port->isOpen()) {
            return;
        }
        const int waiting = _port->bytesWaiting();
        if (waiting <= 0) {
            return;
        }
        const QByteArray bytes = _port->readNonBlocking(qMin(waiting, kMaxRead));
        if (_closed || bytes.isEmpty()) {
            return;
        }
        _ingest(bytes);
    } catch (const std::exception& error) {
        if (_closed) {
            return;
        }
        _lastError = QString::fromUtf8(error.what());
        _log(_l10n().t(QStringLiteral("log.scale_read_fail"),
                       {{QStringLiteral("error"), *_lastError}}),
             true);
        emit changed();
        _handleUnexpectedDisconnect();
    }
}

QByteArray ScaleService::_normalizeBytes(const QByteArray& chunk) {
    if (chunk.size() < 4 || chunk.at(1) != 0 || chunk.at(3) != 0) {
        return chunk;
    }
    const char first = chunk.at(0);
    if (first != '+' && first != '-' && (first < '0' || first > '9')) {
        return chunk;
    }
    QByteArray narrow;
    narrow.reserve(chunk.size() / 2);
    for (qsizetype i = 0; i + 1 < chunk.size(); i += 2) {
        narrow.append(chunk.at(i));
    }
    return narrow;
}

void ScaleService::_ingest(const QByteArray& chunk) {
    _byteCount += chunk.size();
    _buffer.append(_normalizeBytes(chunk));
    bool applied = false;

    // Both passes walk the buffer with `pos` and drop what they consumed once at the end.
    qsizetype pos = 0;
    for (qsizetype newline = _buffer.indexOf('\n', pos); newline >= 0;
         newline = _buffer.indexOf('\n', pos)) {
        const QByteArrayView line = QByteArrayView(_buffer).sliced(pos, newline + 1 - pos);
        pos = newline + 1;
        if (line.size() < kFrameMinimum) {
            continue;
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == '+' || line.at(i) == '-') {
                start = i;
                break;
            }
        }
        if (const auto frame = Jk01Parser::tryParse(line.sliced(start))) {
            _applyReading(*frame);
            applied = true;
        }
    }

    while (_buffer.size() - pos >= kFrameMinimum) {
        const QByteArrayView rest = QByteArrayView(_buffer).sliced(pos);
        const auto frame = Jk01Parser::tryParse(rest);
        if (!frame) {
            if (!_unrecognizedWarned && rest.size() >= kWarnAfter) {
                _unrecognizedWarned = true;
                _log(_l10n().t(QStringLiteral("log.scale_unrecognized")), true);
            }
            ++pos;
            continue;
        }
        qsizetype used = 15;
        if (rest.size() >= 17 && rest.at(13) == 'l' && rest.at(14) == 'b') {
            used = rest.at(15) == '\r' ? 17 : 15;
        } else if (rest.size() >= 19) {
            used = 19;
        }
        pos += qMin(used, rest.size());
        _applyReading(*frame);
        applied = true;
    }
    _buffer.remove(0, pos);

    if (applied) {
        emit changed();
    }
}

void ScaleService::_applyReading(const Jk01Weight& frame) {
    ++_packetCount;
    _lastUpdateMs = QDateTime::currentMSecsSinceEpoch();
    const WeightReading reading{frame.net, frame.tare};
    if (!_lastEmittedNet) {
        _lastChange = 0;
    } else {
        const double difference = std::abs(frame.net - *_lastEmittedNet);
        if (difference < _thresholdLb) {
            _latest = reading;
            return;
        }
        _lastChange = frame.net - *_lastEmittedNet;
    }
    _lastEmittedNet = frame.net;
    _latest = reading;
    emit this->reading(reading);
}

void ScaleService::_scheduleReconnect() {
    if (_userClosed || !_preferredPort || _preferredPort->isEmpty()) {
        return;
    }
    const quint64 generation = ++_reconnectGeneration;
    const int index = qBound(0, _reconnectAttempt, static_cast<int>(kBackoffSeconds.size()) - 1);
    ++_reconnectAttempt;
    const QString port = *_preferredPort;
    _scheduler->after(std::chrono::seconds(kBackoffSeconds.at(static_cast<std::size_t>(index))),
                      this, [this, generation, port] {
                          if (generation != _reconnectGeneration || _userClosed || isOpen()) {
                              return;
                          }
                          if (!listPorts().contains(port)) {
                              _scheduleReconnect();
                              return;
                          }
                          try {
                              open(port);
                          } catch (const std::exception&) {
                              _scheduleReconnect();
                          }
                      });
}

void ScaleService::_handleUnexpectedDisconnect() {
    if (!_userClosed && !_closed) {
        close(false, false);
        _scheduleReconnect();
    }
}

L10n ScaleService::_l10n() const {
    if (l10nSource) {
        if (auto l10n = l10nSource()) {
            return *l10n;
        }
    }
    return L10n(SettingsService::defaultLanguageFromSystem());
}

void ScaleService::_log(const QString& message, bool isError) const {
    if (onLog) {
        onLog(message, isError);
    }
}

} // namespace tessivane
