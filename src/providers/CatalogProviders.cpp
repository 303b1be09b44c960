/*
 * Builds the one catalogue service that the window shares and offers coroutines that wait for it
 * before they use it. The build follows the log, the scheduler and the database, so a change of
 * any of them throws the service away and the next read builds a new one. The save functions pass
 * a failed opening on to their caller, while followCatalog ends it in the developer log.
 */
#include "providers/CatalogProviders.h"

#include "core/LogCategories.h"
#include "providers/DatabaseProviders.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "services/AppLogService.h"
#include "services/CatalogueListener.h"

#include <QPointer>

namespace tessivane {

const AsyncProvider<std::shared_ptr<CatalogService>> catalogServiceProvider{
    QStringLiteral("catalogServiceProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<CatalogService>> {
        const auto logService = ref.watch(appLogProvider);
        const auto scheduler = ref.watch(schedulerProvider);
        auto opening = ref.watchFuture(databaseProvider);
        AppDatabase* db = co_await opening;
        // The callback holds its own share of the log, so the log lives at least as long as the
        // service that may write to it.
        auto catalog = std::make_shared<CatalogService>(
            *db, buildConnector,
            [logService](const QString& warning) { logService->write(warning, false); });
        // What the other desks of a server's catalogue change shows here too.
        if (db->onServer()) {
            auto* listener = new CatalogueListener(*db, *catalog, scheduler, catalog.get());
            listener->start();
        }
        co_return catalog;
    },
};

// The draft is taken by value because the caller's object may be gone when the opening completes.
// The local shared pointer keeps the service alive until the save ends, even if its entry is
// invalidated meanwhile.
QCoro::Task<StoredProduct> saveDraft(Registry& registry, ProductDraft draft, SavePolicy policy) {
    auto opening = registry.future(catalogServiceProvider);
    const auto catalog = co_await opening;
    auto saving = catalog->save(std::move(draft), policy);
    co_return co_await saving;
}

QCoro::Task<PublishedProduct> saveAndPublishDraft(Registry& registry, ProductDraft draft,
                                                  SavePolicy policy, L10n l10n,
                                                  PublishOptions options) {
    auto opening = registry.future(catalogServiceProvider);
    const auto catalog = co_await opening;
    auto sending =
        catalog->saveAndPublish(std::move(draft), policy, std::move(l10n), std::move(options));
    co_return co_await sending;
}

QCoro::Task<> followCatalog(QObject* context, Registry& registry,
                            std::function<void(const QStringList&)> onChange) {
    // Taken before the first suspension: the screen may be destroyed while the catalogue opens,
    // and the raw pointer could not tell.
    const QPointer<QObject> alive(context);
    try {
        auto opening = registry.future(catalogServiceProvider);
        const auto catalog = co_await opening;
        if (alive) {
            // With context as the receiver, Qt drops the connection when the screen is destroyed.
            // It is bound to this service object, not to the registry entry.
            QObject::connect(catalog.get(), &CatalogService::catalogChanged, context,
                             std::move(onChange));
        }
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "A screen does not follow the catalogue:" << error.what();
    }
}

} // namespace tessivane
