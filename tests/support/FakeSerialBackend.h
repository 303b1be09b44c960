/*
 * Stands in for serial hardware by letting a test script what an open port delivers. A successful
 * open creates a Line that the backend and the returned port share, so the test queues chunks or
 * sets unplugged on line, and the port sees it at once.
 */
#pragma once

#include "core/platform/SerialBackend.h"

#include <QList>
#include <QSet>

#include <deque>
#include <memory>

namespace tessivane::test {

// A serial library without hardware: listed ports, ports that refuse to open, and an open
// port that delivers queued chunks or fails as if unplugged.
class FakeSerialBackend : public SerialBackend {
public:
    struct Line {
        std::deque<QByteArray> chunks;
        bool unplugged = false;
        bool open = false;
    };

    QStringList listPorts() override { return listed; }

    std::unique_ptr<SerialPort> open(const QString& name) override {
        // Refused attempts count too, so a test can observe retries.
        ++openAttempts;
        if (refusing.contains(name) || !listed.contains(name)) {
            throw SerialError("Access denied");
        }
        // A new Line per open means nothing queued earlier carries over; a port opened before
        // keeps its own.
        line = std::make_shared<Line>();
        line->open = true;
        return std::make_unique<Port>(line);
    }

    QStringList listed;
    QSet<QString> refusing;
    std::shared_ptr<Line> line;
    int openAttempts = 0;

private:
    class Port : public SerialPort {
    public:
        explicit Port(std::shared_ptr<Line> line)
            : _line(std::move(line)) {}
        bool isOpen() const override { return _line->open; }
        int bytesWaiting() override {
            if (_line->unplugged) {
                throw SerialError("device disconnected");
            }
            // Only the front chunk is reported, so chunk boundaries stay visible to the reader.
            return _line->chunks.empty() ? 0 : static_cast<int>(_line->chunks.front().size());
        }
        QByteArray readNonBlocking(int count) override {
            // Needs a queued chunk, so call it after bytesWaiting returned more than 0. Reading 3
            // of "ABCDE" returns "ABC" and leaves "DE" for the next read.
            QByteArray& front = _line->chunks.front();
            const QByteArray taken = front.left(count);
            front.remove(0, count);
            if (front.isEmpty()) {
                _line->chunks.pop_front();
            }
            return taken;
        }
        void close() override { _line->open = false; }

    private:
        std::shared_ptr<Line> _line;
    };
};

} // namespace tessivane::test
