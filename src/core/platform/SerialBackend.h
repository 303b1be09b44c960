#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace tessivane {

// A failure of the serial library; the message is the library's own text (may be empty).
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One open serial port.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual bool isOpen() const = 0;
    // Bytes waiting to be read.
    virtual int bytesWaiting() = 0;
    // Reads up to `count` bytes that are already waiting; never blocks.
    virtual QByteArray readNonBlocking(int count) = 0;
    virtual void close() = 0;
};

// The serial library: enumeration and opening with the scale's line settings.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    // Port names; empty when enumeration fails.
    virtual QStringList listPorts() = 0;
    // Opens the port for reading and writing with 9600 8N1, XON/XOFF off, RTS and DTR on, CTS
    // and DSR ignored, no flow control. Throws SerialError with the library's text.
    virtual std::unique_ptr<SerialPort> open(const QString& name) = 0;
};

} // namespace tessivane
