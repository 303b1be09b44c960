/*
 * Turns QtKeychain's signal-driven jobs into awaitable reads and writes. Both go through runJob,
 * which waits for finished and returns the job so that the caller can read its error and data. On
 * Linux a read first checks that there is a session bus to ask.
 */
#include "core/platform/SystemVault.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tessivane {

namespace {

// Takes ownership of raw. Auto-deletion is off because the result is read after finished;
// deleteLater keeps the job alive through a signal it may still be emitting.
template <typename Job>
QCoro::Task<std::unique_ptr<Job, void (*)(Job*)>> runJob(Job* raw, QString name) {
    std::unique_ptr<Job, void (*)(Job*)> job(raw, [](Job* j) { j->deleteLater(); });
    job->setAutoDelete(false);
    job->setKey(name);
    job->start();
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finishing;
    co_return job;
}

// The Secret Service is reached over the session bus; a Linux machine without one (a server,
// a build machine, a bare X session) has no key store to ask.
bool vaultReachable() {
#ifdef Q_OS_LINUX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
           (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
#else
    return true;
#endif
}

} // namespace

QCoro::Task<VaultRead> readFromVault(QString service, QString name) {
    if (!vaultReachable()) {
        co_return VaultRead{};
    }
    auto reading = runJob(new QKeychain::ReadPasswordJob(service), name);
    auto read = co_await reading;
    switch (read->error()) {
    case QKeychain::NoError:
        co_return VaultRead{VaultAnswer::found, read->binaryData()};
    case QKeychain::EntryNotFound:
        co_return VaultRead{VaultAnswer::notFound, {}};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        co_return VaultRead{VaultAnswer::noVault, {}};
    // Any other error counts as refused, not as notFound, so that SystemKeyStore throws instead of
    // making a second key.
    default:
        co_return VaultRead{VaultAnswer::refused, {}};
    }
}

QCoro::Task<bool> writeToVault(QString service, QString name, QByteArray secret) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setBinaryData(secret);
    auto writing = runJob(job, name);
    auto written = co_await writing;
    co_return written->error() == QKeychain::NoError;
}

} // namespace tessivane
