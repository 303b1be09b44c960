#include "core/platform/SystemKeyStore.h"

#include "core/AppError.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

#include <memory>
#include <sodium.h>

namespace tessivane {

namespace {

const QString kKeyName = QStringLiteral("credentials-key");

template <typename Job> QCoro::Task<std::unique_ptr<Job, void (*)(Job*)>> runJob(Job* raw) {
    std::unique_ptr<Job, void (*)(Job*)> job(raw, [](Job* j) { j->deleteLater(); });
    job->setAutoDelete(false);
    job->setKey(kKeyName);
    job->start();
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finishing;
    co_return job;
}

// The Secret Service is reached over the session bus; a Linux machine without one (a server,
// a build machine, a bare X session) has no key store to ask.
bool keyStoreReachable() {
#ifdef Q_OS_LINUX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
           (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
#else
    return true;
#endif
}

} // namespace

SystemKeyStore::SystemKeyStore(QString service, QString fallbackKeyFile)
    : _service(std::move(service))
    , _fallback(std::move(fallbackKeyFile)) {}

QCoro::Task<QByteArray> SystemKeyStore::loadOrCreateKey() {
    if (_fallback.exists() || !keyStoreReachable()) {
        auto loading = _fallback.loadOrCreateKey();
        co_return co_await loading;
    }
    auto reading = runJob(new QKeychain::ReadPasswordJob(_service));
    auto read = co_await reading;
    if (read->error() == QKeychain::NoError) {
        const QByteArray key = read->binaryData();
        if (key.size() != crypto_secretbox_KEYBYTES) {
            throw AppError(QStringLiteral("credential_key_invalid"));
        }
        co_return key;
    }
    const bool noKeyStore = read->error() == QKeychain::NoBackendAvailable ||
                            read->error() == QKeychain::NotImplemented;
    if (!noKeyStore && read->error() != QKeychain::EntryNotFound) {
        // The store exists but refused (locked, access denied): a new key would orphan the
        // credentials protected with the one it holds.
        throw AppError(QStringLiteral("credential_key_unavailable"));
    }
    if (sodium_init() < 0) {
        throw AppError(QStringLiteral("crypto_unavailable"));
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    if (!noKeyStore) {
        auto* writeJob = new QKeychain::WritePasswordJob(_service);
        writeJob->setBinaryData(key);
        auto writing = runJob(writeJob);
        auto written = co_await writing;
        if (written->error() == QKeychain::NoError) {
            co_return key;
        }
    }
    _fallback.store(key);
    co_return key;
}

} // namespace tessivane
