#pragma once

#include <QCoroTask>

#include <future>
#include <memory>

namespace tessivane {

class CredentialCipher;
class KeyStore;

using CipherFuture = std::shared_future<std::shared_ptr<const CredentialCipher>>;

// The credential cipher, handed to the statements that need it. Those statements are queued
// at once, in the order issued like every other statement, and wait on the database thread
// until the key store has answered, so a statement issued later never runs first.
class CipherSupply {
public:
    explicit CipherSupply(std::shared_ptr<KeyStore> keys);
    // A request still waiting for the key store fails with "credential_key_unavailable", so
    // no statement waits for an answer that can no longer come.
    ~CipherSupply();
    CipherSupply(const CipherSupply&) = delete;
    CipherSupply& operator=(const CipherSupply&) = delete;

    // The cipher as it will be; starts loading the key unless it is loaded or loading. After a
    // failed load the next request asks the key store again.
    CipherFuture request();

private:
    struct Request;
    static QCoro::Task<> load(std::shared_ptr<Request> request, std::shared_ptr<KeyStore> keys);

    std::shared_ptr<KeyStore> _keys;
    std::shared_ptr<Request> _current;
};

} // namespace tessivane
