/*
 * Turns the key store's coroutine answer into a shared future that statements can wait on.
 * request() starts load() when there is no usable request and returns its future; load() builds
 * the cipher and settles that same Request. The Request is held jointly because load() may still
 * be running when the supply is destroyed.
 */
#include "data/CipherSupply.h"

#include "core/AppError.h"
#include "core/platform/KeyStore.h"
#include "data/CredentialCipher.h"

namespace tessivane {

struct CipherSupply::Request {
    std::promise<std::shared_ptr<const CredentialCipher>> promise;
    CipherFuture future = promise.get_future().share();
    bool settled = false;
    bool failed = false;

    void succeed(std::shared_ptr<const CredentialCipher> cipher) {
        // A promise takes one outcome and a second set_value would throw. When the destructor has
        // already failed the request, a key that arrives late is dropped here.
        if (!settled) {
            settled = true;
            promise.set_value(std::move(cipher));
        }
    }
    void fail(std::exception_ptr error) {
        failed = true;
        if (!settled) {
            settled = true;
            promise.set_exception(std::move(error));
        }
    }
};

CipherSupply::CipherSupply(std::shared_ptr<KeyStore> keys)
    : _keys(std::move(keys)) {}

CipherSupply::~CipherSupply() {
    if (_current) {
        _current->fail(
            std::make_exception_ptr(AppError(QStringLiteral("credential_key_unavailable"))));
    }
}

CipherFuture CipherSupply::request() {
    if (!_current || _current->failed) {
        _current = std::make_shared<Request>();
        // Runs on by itself and settles the request, with the cipher or the key store's error.
        auto loading = load(_current, _keys);
    }
    return _current->future;
}

QCoro::Task<> CipherSupply::load(std::shared_ptr<Request> request, std::shared_ptr<KeyStore> keys) {
    try {
        auto reading = keys->loadOrCreateKey();
        const QByteArray key = co_await reading;
        request->succeed(std::make_shared<const CredentialCipher>(key));
    } catch (...) {
        request->fail(std::current_exception());
    }
}

} // namespace tessivane
