#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessivane::test {

// HOME points at a fresh temporary folder while this lives (export folders, application data
// and media land there), and back where it was afterwards.
class TemporaryHome {
public:
    TemporaryHome()
        : _saved(qgetenv("HOME"))
        , _savedProfile(qgetenv("USERPROFILE")) {
        qputenv("HOME", QFile::encodeName(_dir.path()));
#ifdef Q_OS_WIN
        // Windows finds the user's folders (application data among them) under the profile.
        qputenv("USERPROFILE", QFile::encodeName(QDir::toNativeSeparators(_dir.path())));
#endif
    }
    ~TemporaryHome() {
        qputenv("HOME", _saved);
#ifdef Q_OS_WIN
        qputenv("USERPROFILE", _savedProfile);
#endif
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const {
        return _dir.isValid();
    }
    QString path() const {
        return _dir.path();
    }
    QString filePath(const QString& name) const {
        return _dir.filePath(name);
    }

private:
    QTemporaryDir _dir;
    QByteArray _saved;
    QByteArray _savedProfile;
};

} // namespace tessivane::test
