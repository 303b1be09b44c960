#include "core/LocalPrefs.h"

#include "core/PreferenceStore.h"

namespace tessivane {

LocalPrefs::LocalPrefs()
    : _store(openPreferenceStore()) {}

LocalPrefs& LocalPrefs::instance() {
    static LocalPrefs prefs;
    return prefs;
}

std::optional<QString> LocalPrefs::read(const QString& key) const {
    // Stores of one file in one process share their data, so a read needs no disk access.
    checkPreferenceStore(*_store);
    const QVariant value = _store->value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void LocalPrefs::write(const QString& key, const QString& value) {
    _store->setValue(key, value);
    _store->sync();
    checkPreferenceStore(*_store);
}

void LocalPrefs::remove(const QString& key) {
    _store->remove(key);
    _store->sync();
    checkPreferenceStore(*_store);
}

} // namespace tessivane
