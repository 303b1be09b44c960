/*
 * Lists COM ports from the DOS device names and opens them as exclusively held handles. open()
 * gives the handle to a Win32SerialPort and then sets line parameters and timeouts, which
 * readNonBlocking relies on to avoid waiting. Win32 failures become SerialError, except in
 * listPorts, which logs and returns an empty list.
 */
#include "core/platform/windows/Win32SerialBackend.h"

#include "core/LogCategories.h"
#include "core/platform/SystemSerialBackend.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>
#include <windows.h>

namespace tessivane {

namespace {

// Takes GetLastError first, before another call can overwrite it. System texts end in a line
// break, hence trimmed(); a code without a text, say 1234567, becomes "error 1234567".
QString lastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                              : QStringLiteral("error %1").arg(code);
    LocalFree(buffer);
    qCDebug(lcSerial) << "win32:" << text;
    return text;
}

// Owns the handle; INVALID_HANDLE_VALUE marks it closed, so a second close() does nothing.
class Win32SerialPort : public SerialPort {
public:
    explicit Win32SerialPort(HANDLE handle)
        : _handle(handle) {}
    ~Win32SerialPort() override { close(); }

    bool isOpen() const override { return _handle != INVALID_HANDLE_VALUE; }

    int bytesWaiting() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(_handle, &errors, &status)) {
            throw SerialError(lastErrorText().toStdString());
        }
        return int(status.cbInQue);
    }

    QByteArray readNonBlocking(int count) override {
        // The port's timeouts make ReadFile return at once with what has arrived.
        QByteArray bytes(count, Qt::Uninitialized);
        DWORD read = 0;
        if (!ReadFile(_handle, bytes.data(), DWORD(count), &read, nullptr)) {
            throw SerialError(lastErrorText().toStdString());
        }
        bytes.truncate(int(read));
        qCDebug(lcSerial) << "read" << read << "of" << count << "bytes:" << bytes.toHex(' ');
        return bytes;
    }

    void close() override {
        if (_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(_handle);
            _handle = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE _handle;
};

void configure(HANDLE handle) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    // Starts from the port's current state so that fields not named here keep their values. Flow
    // control is off both ways, while DTR and RTS are held on.
    if (!GetCommState(handle, &dcb)) {
        throw SerialError(lastErrorText().toStdString());
    }
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    // ReadIntervalTimeout at MAXDWORD with both total read timeouts left at zero tells ReadFile to
    // return at once, even with no bytes.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!SetCommState(handle, &dcb) || !SetCommTimeouts(handle, &timeouts)) {
        throw SerialError(lastErrorText().toStdString());
    }
}

} // namespace

QStringList Win32SerialBackend::listPorts() {
    // Every DOS device name; the COM ports are those named COMn.
    std::wstring names(64 * 1024, L'\0');
    // The names come back in one buffer, each ended by a zero character, so length and not the
    // first zero marks the end.
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), DWORD(names.size()));
    QStringList ports;
    if (length == 0) {
        lastErrorText();
        return ports;
    }
    static const QRegularExpression comPort(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& name :
         QString::fromWCharArray(names.data(), int(length)).split(QChar(0), Qt::SkipEmptyParts)) {
        if (comPort.match(name).hasMatch()) {
            ports << name.toUpper();
        }
    }
    ports.removeDuplicates();
    // Numeric mode puts COM2 before COM10, where plain text order would reverse them.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(ports.begin(), ports.end(), numeric);
    return ports;
}

std::unique_ptr<SerialPort> Win32SerialBackend::open(const QString& name) {
    // "\\.\COMn" reaches ports above COM9 too.
    const QString device = QStringLiteral("\\\\.\\") + name;
    // Sharing mode 0 lets no one else open the port until this handle is closed.
    HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(device.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw SerialError(lastErrorText().toStdString());
    }
    // The port object owns the handle before configure, which may throw; its destructor then
    // closes it.
    auto opened = std::make_unique<Win32SerialPort>(handle);
    configure(handle);
    qCDebug(lcSerial) << "opened" << name << "at 9600 8N1";
    return opened;
}

std::shared_ptr<SerialBackend> makeSystemSerialBackend() {
    return std::make_shared<Win32SerialBackend>();
}

} // namespace tessivane
