/*
 * Reads a scale over a serial port, cuts the byte stream into weight frames and signals those that
 * moved far enough. A repeating timer drives _poll, which passes bytes to _ingest, and parsed
 * frames go on to _applyReading. A read error closes the port and starts timed reconnects to the
 * preferred port, until one succeeds or the operator disconnects. Waiting timers are not
 * cancelled: each carries the generation it was made with and does nothing once _pollGeneration or
 * _reconnectGeneration has moved on.
 */
#include "services/ScaleService.h"

#include "core/AppError.h"
#include "core/LogCategories.h"
#include "core/Scheduler.h"
#include "core/WeightUnit.h"
#include "core/platform/SerialBackend.h"
#include "services/SettingsService.h"

#include <array>
#include <cmath>

namespace tessivane {

namespace {

constexpr std::chrono::milliseconds kPollPeriod{40};
constexpr int kMaxRead = 4096;
constexpr qsizetype kWarnAfter = 17;
constexpr int kDefaultThresholdGrams = 5;
// Indexed by _reconnectAttempt: 0 waits 2 seconds, 4 and above wait 30.
constexpr std::array<int, 5> kBackoffSeconds{2, 5, 10, 20, 30};

} // namespace

ScaleService::ScaleService(std::shared_ptr<SerialBackend> backend,
                           std::shared_ptr<Scheduler> scheduler)
    : _backend(std::move(backend))
    , _scheduler(std::move(scheduler))
    , _thresholdLb(convertWeight(kDefaultThresholdGrams, WeightUnit::g, WeightUnit::lb)) {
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
    // Drops the previous connection and outdates its poll timer. The resets below keep half a
    // frame from the old stream out of the new one and let the first frame count as a new weight.
    close(ScaleCloseReason::internal);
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
        qCDebug(lcScale) << "opened" << port;
        _log(_l10n().t(QStringLiteral("log.scale_opened"),
                       {{QStringLiteral("port"), port},
                        {QStringLiteral("baud"), QStringLiteral("9600")}}),
             false);
        emit changed();
    } catch (const std::exception& error) {
        // Set before close() so that listeners to changed() find the error; the reconnect is
        // queued before the exception goes on to the caller.
        _lastError = QString::fromUtf8(error.what());
        qCDebug(lcScale) << "open of" << port << "failed:" << *_lastError;
        close(ScaleCloseReason::internal);
        _scheduleReconnect();
        throw;
    }
}

// An operator disconnect forgets the port and outdates a waiting reconnect; an internal close
// leaves both, which lets _scheduleReconnect find the port again.
void ScaleService::close(ScaleCloseReason reason) {
    if (reason == ScaleCloseReason::operatorDisconnect) {
        _userClosed = true;
        ++_reconnectGeneration;
        _reconnectAttempt = 0;
        _preferredPort.reset();
    }
    if (_openPort) {
        qCDebug(lcScale) << "closing" << *_openPort
                         << (reason == ScaleCloseReason::internal ? "(internal)" : "(operator)");
    }
    // Set before the port is touched, so a poll timer still waiting does nothing. _port is moved
    // out and thus null while the port closes.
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
    _thresholdLb = convertWeight(grams, WeightUnit::g, WeightUnit::lb);
}

void ScaleService::setL10n(std::optional<L10n> l10n) {
    _language = std::move(l10n);
}

void ScaleService::dispose() {
    // The destructor calls this too; after an explicit dispose it must not close and signal a
    // second time.
    if (_disposed) {
        return;
    }
    ++_reconnectGeneration;
    close(ScaleCloseReason::operatorDisconnect);
    _disposed = true;
}

void ScaleService::_schedulePoll() {
    // Taking a new number outdates the timer of an earlier open; otherwise closing and reopening
    // within 40 ms would leave two chains polling one port. It is compared again after _poll,
    // since a listener may have closed or reopened the port meanwhile.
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

// Handles input with two bytes per character, low byte first: 2B 00 31 00 becomes "+1". Zeros at
// positions 1 and 3 and a sign or digit at the start mark it; other chunks pass unchanged.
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
        if (line.size() < Jk01Parser::minimumLength) {
            continue;
        }
        // Parsing begins at the first sign, so stray bytes ahead of it do not spoil the line;
        // without a sign it begins at 0.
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

    // Takes frames that came without a newline. Where none starts, one byte is dropped and the
    // next position tried, until fewer than minimumLength bytes remain; those wait for the next
    // chunk.
    while (_buffer.size() - pos >= Jk01Parser::minimumLength) {
        const QByteArrayView rest = QByteArrayView(_buffer).sliced(pos);
        const auto frame = Jk01Parser::tryParse(rest);
        if (!frame) {
            // The flag limits this to one warning per open, as a run of noise would otherwise log
            // again for nearly each byte skipped.
            if (!_unrecognizedWarned && rest.size() >= kWarnAfter) {
                _unrecognizedWarned = true;
                qCDebug(lcScale) << "unrecognised bytes:" << rest.first(kWarnAfter).toByteArray();
                _log(_l10n().t(QStringLiteral("log.scale_unrecognized")), true);
            }
            ++pos;
            continue;
        }
        pos += Jk01Parser::frameLength(rest);
        _applyReading(*frame);
        applied = true;
    }
    // Removing inside the loops would shift the buffer under the views taken from it.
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
        // Compared with the last signalled net, not the last frame, so slow drift adds up: with a
        // threshold of 5 g, about 0.011 lb, and 1.000 signalled, 1.004 and 1.008 are held back and
        // 1.012 goes out with a change of 0.012. A held-back frame still updates _latest, the
        // packet count and the time.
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
    // A new number outdates a reconnect still waiting, so at most one such timer is live.
    const quint64 generation = ++_reconnectGeneration;
    const int index = qBound(0, _reconnectAttempt, static_cast<int>(kBackoffSeconds.size()) - 1);
    ++_reconnectAttempt;
    const QString port = *_preferredPort;
    qCDebug(lcScale) << "reconnect to" << port << "in" << kBackoffSeconds.at(std::size_t(index))
                     << "s";
    _scheduler->after(std::chrono::seconds(kBackoffSeconds.at(static_cast<std::size_t>(index))),
                      this, [this, generation, port] {
                          // An open() made while this waited leaves isOpen() true, and the timer
                          // must not tear that connection down.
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
    // A listener told of the error may have closed the scale already; then no reconnect is
    // started.
    if (!_userClosed && !_closed) {
        close(ScaleCloseReason::internal);
        _scheduleReconnect();
    }
}

L10n ScaleService::_l10n() const {
    return _language.value_or(L10n(SettingsService::defaultLanguageFromSystem()));
}

void ScaleService::_log(const QString& message, bool isError) {
    emit logMessage(message, isError);
}

} // namespace tessivane
