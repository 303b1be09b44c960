#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace tessivane {

// Holds the per-user secret key that protects stored credentials.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    // Returns the key, creating and storing a new random one the first time.
    virtual QCoro::Task<QByteArray> loadOrCreateKey() = 0;
};

} // namespace tessivane
