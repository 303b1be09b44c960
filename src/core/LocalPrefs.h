#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace tessivane {

// Small string preferences of other parts of the program (device id, session, update cache,
// custom brands), in the shared preference store.
class LocalPrefs {
public:
    static LocalPrefs& instance();

    std::optional<QString> read(const QString& key) const;
    void write(const QString& key, const QString& value);
    // Removes the key ("delete").
    void remove(const QString& key);

private:
    LocalPrefs();

    std::unique_ptr<QSettings> _store;
};

} // namespace tessivane
