/*
 * Runs tasks that nobody awaits and still records their failures. startTask hands the task to
 * watch, which catches whatever it throws and picks the log by whether context and registry still
 * exist.
 */
#include "providers/StartTask.h"

#include "core/FormatApiError.h"
#include "core/LogCategories.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"

#include <QPointer>

#include <exception>

namespace tessivane {

namespace {

// Both pointers are guarded because either object may be destroyed while the task is suspended;
// they then read as null.
QCoro::Task<> watch(QPointer<QObject> context, QPointer<Registry> registry, QCoro::Task<> task) {
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (context && registry) {
        const QString message = formatApiError(failure, registry->read(l10nProvider));
        registry->read(appLogProvider)->error(message);
    } else {
        // The registry may be gone here, so the wording uses a fixed English L10n.
        qCWarning(lcTask) << "abandoned task failed:"
                          << formatApiError(failure, L10n(QStringLiteral("en")));
    }
}

} // namespace

void startTask(QObject* context, Registry& registry, QCoro::Task<> task) {
    // The watcher goes on by itself once its task object is dropped here.
    auto watching = watch(context, &registry, std::move(task));
}

} // namespace tessivane
