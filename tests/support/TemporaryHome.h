#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace tessivane::test {

// HOME points at a fresh temporary folder while this lives (export folders, application data
// and media land there), and back where it was afterwards.
class TemporaryHome {
public:
    TemporaryHome()
        : _saved(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(_dir.path()));
    }
    ~TemporaryHome() { qputenv("HOME", _saved); }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return _dir.isValid(); }
    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
    QByteArray _saved;
};

} // namespace tessivane::test
