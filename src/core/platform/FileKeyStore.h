#pragma once

#include "core/platform/KeyStore.h"

#include <QString>

namespace tessivane {

// Keeps the key in a file that only the current user may read or write.
class FileKeyStore : public KeyStore {
public:
    explicit FileKeyStore(QString path);

    QCoro::Task<QByteArray> loadOrCreateKey() override;

    // Synchronous forms, for callers that already run off the window's thread.
    bool exists() const;
    QByteArray load() const;
    void store(const QByteArray& key) const;

private:
    QString _path;
};

} // namespace tessivane
