/*
 * Redirects the user's folders by changing state outside the object: the HOME variable and, on
 * Windows, registry values of the current user. The constructor saves each old value before
 * replacing it, and the destructor writes them back. Since the state is shared by the whole
 * process, and on Windows by the user's other programs, lifetimes should not overlap except when
 * strictly nested.
 */
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tessivane::test {

#ifdef Q_OS_WIN
namespace {

constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

struct Redirect {
    const wchar_t* value;
    const char* folder;
};

// Application data (roaming and local), documents and downloads (named by its folder id).
constexpr Redirect kRedirects[] = {
    {L"AppData", "AppData/Roaming"},
    {L"Local AppData", "AppData/Local"},
    {L"Personal", "Documents"},
    {L"{374DE290-123F-4565-9164-39C4925E467B}", "Downloads"},
};

// Returns null when the key cannot be opened; the constructor and destructor then leave the
// registry alone. Otherwise the caller closes the key.
HKEY openShellFolders() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

} // namespace
#endif

TemporaryHome::TemporaryHome()
    : _saved(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(_dir.path()));
#ifdef Q_OS_WIN
    HKEY key = openShellFolders();
    if (key == nullptr) {
        return;
    }
    for (const Redirect& redirect : kRedirects) {
        SavedValue saved;
        saved.name = redirect.value;
        DWORD size = 0;
        DWORD type = 0;
        // The first query only asks for the size in bytes; the second fills the buffer made to
        // fit.
        if (RegQueryValueExW(key, redirect.value, nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS) {
            saved.data.resize(size);
            saved.existed = RegQueryValueExW(key, redirect.value, nullptr, &type,
                                             reinterpret_cast<BYTE*>(saved.data.data()),
                                             &size) == ERROR_SUCCESS;
            // The type is kept with the bytes because such values are often REG_EXPAND_SZ, while
            // the replacement is a plain REG_SZ.
            saved.type = type;
        }
        const QString folder = _dir.filePath(QString::fromLatin1(redirect.folder));
        QDir().mkpath(folder);
        const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
        // The length is in bytes and includes the closing null: a path of 20 characters gives 21 *
        // 2 = 42.
        RegSetValueExW(key, redirect.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * sizeof(wchar_t)));
        _shellFolders.push_back(std::move(saved));
    }
    RegCloseKey(key);
#endif
}

// This body runs before the members are destroyed, so the folders point back before the temporary
// one is removed.
TemporaryHome::~TemporaryHome() {
    qputenv("HOME", _saved);
#ifdef Q_OS_WIN
    HKEY key = openShellFolders();
    if (key == nullptr) {
        return;
    }
    for (const SavedValue& saved : _shellFolders) {
        if (saved.existed) {
            RegSetValueExW(key, saved.name.c_str(), 0, saved.type,
                           reinterpret_cast<const BYTE*>(saved.data.constData()),
                           DWORD(saved.data.size()));
        } else {
            // A value that was absent before is removed again rather than left behind empty.
            RegDeleteValueW(key, saved.name.c_str());
        }
    }
    RegCloseKey(key);
#endif
}

} // namespace tessivane::test
