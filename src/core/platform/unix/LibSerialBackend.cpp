/*
 * Reads serial ports through libserialport: open() finds a port by name, opens it, wraps it in an
 * owning LibSerialPort and then applies the line settings. Failures there and in later reads
 * become SerialError carrying the library's text, while a failed listing yields an empty list.
 */
#include "core/platform/unix/LibSerialBackend.h"

#include "core/LogCategories.h"
#include "core/platform/SystemSerialBackend.h"

#include <libserialport.h>

namespace tessivane {

namespace {

// Call this straight after the failed call, before another call can replace the error. The message
// is copied into a QString, then given back to the library to free.
QString lastErrorText() {
    char* message = sp_last_error_message();
    QString text = message != nullptr ? QString::fromLocal8Bit(message) : QString();
    sp_free_error_message(message);
    qCDebug(lcSerial) << "libserialport:" << text;
    return text;
}

// Owns the sp_port: close() gives up the device but keeps the structure, which the destructor
// frees after closing. A second close() does nothing.
class LibSerialPort : public SerialPort {
public:
    explicit LibSerialPort(sp_port* port)
        : _port(port) {}
    ~LibSerialPort() override {
        close();
        sp_free_port(_port);
    }

    bool isOpen() const override { return _open; }

    int bytesWaiting() override {
        const sp_return waiting = sp_input_waiting(_port);
        if (waiting < 0) {
            throw SerialError(lastErrorText().toStdString());
        }
        return waiting;
    }

    QByteArray readNonBlocking(int count) override {
        QByteArray bytes(count, Qt::Uninitialized);
        const sp_return read = sp_nonblocking_read(_port, bytes.data(), static_cast<size_t>(count));
        if (read < 0) {
            throw SerialError(lastErrorText().toStdString());
        }
        // A short read is normal: with count 64 and 10 bytes waiting, the array shrinks to 10;
        // with none waiting it becomes empty.
        bytes.truncate(read);
        qCDebug(lcSerial) << "read" << read << "of" << count << "bytes:" << bytes.toHex(' ');
        return bytes;
    }

    void close() override {
        if (_open) {
            _open = false;
            sp_close(_port);
        }
    }

private:
    sp_port* _port;
    bool _open = true;
};

// Sets 8 data bits, no parity and one stop bit: 10 bits on the wire with the start bit, so 9600
// baud carries at most 960 bytes a second. The && chain stops at the first refusal, before
// sp_set_config touches the port.
void configure(sp_port* port) {
    sp_port_config* config = nullptr;
    if (sp_new_config(&config) != SP_OK) {
        throw SerialError(lastErrorText().toStdString());
    }
    const bool ok = sp_set_config_baudrate(config, 9600) == SP_OK &&
                    sp_set_config_bits(config, 8) == SP_OK &&
                    sp_set_config_parity(config, SP_PARITY_NONE) == SP_OK &&
                    sp_set_config_stopbits(config, 1) == SP_OK &&
                    sp_set_config_xon_xoff(config, SP_XONXOFF_DISABLED) == SP_OK &&
                    sp_set_config_rts(config, SP_RTS_ON) == SP_OK &&
                    sp_set_config_cts(config, SP_CTS_IGNORE) == SP_OK &&
                    sp_set_config_dsr(config, SP_DSR_IGNORE) == SP_OK &&
                    sp_set_config_dtr(config, SP_DTR_ON) == SP_OK &&
                    sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE) == SP_OK &&
                    sp_set_config(port, config) == SP_OK;
    const QString error = ok ? QString() : lastErrorText();
    sp_free_config(config);
    if (!ok) {
        throw SerialError(error.toStdString());
    }
}

} // namespace

QStringList LibSerialBackend::listPorts() {
    sp_port** ports = nullptr;
    QStringList names;
    if (sp_list_ports(&ports) != SP_OK) {
        return names;
    }
    for (sp_port** p = ports; *p != nullptr; ++p) {
        // The names are copied because freeing the list also frees the ports that hold them.
        names << QString::fromLocal8Bit(sp_get_port_name(*p));
    }
    sp_free_port_list(ports);
    return names;
}

std::unique_ptr<SerialPort> LibSerialBackend::open(const QString& name) {
    sp_port* port = nullptr;
    if (sp_get_port_by_name(name.toLocal8Bit().constData(), &port) != SP_OK) {
        throw SerialError(lastErrorText().toStdString());
    }
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        const QString error = lastErrorText();
        sp_free_port(port);
        throw SerialError(error.toStdString());
    }
    // Ownership comes first, so that if configure throws, the destructor closes and frees the
    // port.
    auto opened = std::make_unique<LibSerialPort>(port);
    configure(port);
    qCDebug(lcSerial) << "opened" << name << "at 9600 8N1";
    return opened;
}

std::shared_ptr<SerialBackend> makeSystemSerialBackend() {
    return std::make_shared<LibSerialBackend>();
}

} // namespace tessivane
