#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace tessivane::test {

// The user's folders point into a fresh temporary folder while this lives (application data,
// media and export folders land there), and back where they were afterwards: HOME on Unix; on
// Windows the user's shell folders for application data, documents and downloads, which the
// system reads from the registry rather than from the environment.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return _dir.isValid(); }
    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
    QByteArray _saved;
#ifdef Q_OS_WIN
    // A shell folder's registry value as it was: its type and bytes, or none.
    struct SavedValue {
        std::wstring name;
        bool existed = false;
        unsigned long type = 0;
        QByteArray data;
    };
    std::vector<SavedValue> _shellFolders;
#endif
};

} // namespace tessivane::test
