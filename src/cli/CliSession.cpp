#include "cli/CliSession.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/MediaRoot.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/SettingsProviders.h"
#include "services/SettingsService.h"

#include <iostream>

namespace tessivane {

CliSession::CliSession(std::unique_ptr<AppDatabase> db)
    : _db(std::move(db))
    , _l10n(SettingsService::defaultLanguageFromSystem()) {
    // The override hands out a plain pointer while _db keeps ownership, so nothing obtained
    // through the registry may outlive the session.
    AppDatabase* catalogue = _db.get();
    _registry.overrideWith(databaseProvider,
                           [catalogue](Ref&) -> QCoro::Task<AppDatabase*> { co_return catalogue; });
    _registry.overrideWith(l10nProvider, [l10n = _l10n](Ref&) { return l10n; });
}

QCoro::Task<std::unique_ptr<CliSession>> CliSession::open() {
    auto choosing = chosenCatalogueHere();
    const QString path = (co_await choosing).address;
    if (!mediaRootReachable()) {
        std::cerr << "tessivane-cli: "
                  << formatApiError(QStringLiteral("media_folder_unreachable:") + mediaRoot(),
                                    L10n(SettingsService::defaultLanguageFromSystem()))
                         .toStdString()
                  << '\n';
    }
    auto opening = AppDatabase::create(path, AppDatabase::systemKeyStore(path));
    auto db = co_await opening;
    co_return std::unique_ptr<CliSession>(new CliSession(std::move(db)));
}

QCoro::Task<RowNames> CliSession::rowNames(QStringList productIds) {
    productIds.removeDuplicates();
    auto readingProducts = _db->productsByIds(productIds);
    auto listingStores = _db->listStores();
    const QList<LocalProduct> products = co_await readingProducts;
    const QList<StoreConnection> stores = co_await listingStores;
    RowNames names;
    for (const LocalProduct& product : products) {
        names.products.insert(product.id, product);
    }
    for (const StoreConnection& store : stores) {
        names.storeLabels.insert(store.id, store.label);
    }
    co_return names;
}

QCoro::Task<std::optional<StoreConnection>> CliSession::findStore(QString idOrLabel) {
    auto listing = _db->listStores();
    const QList<StoreConnection> stores = co_await listing;
    std::optional<StoreConnection> byLabel;
    int labelled = 0;
    for (const StoreConnection& store : stores) {
        // An id match wins at once, even if several labels seen earlier equal the same text.
        if (store.id == idOrLabel) {
            co_return store;
        }
        if (store.label == idOrLabel) {
            byLabel = store;
            ++labelled;
        }
    }
    if (labelled > 1) {
        throw AppError(QStringLiteral("ambiguous_store"));
    }
    co_return byLabel;
}

QCoro::Task<std::optional<LocalProduct>> CliSession::findProduct(QString idOrSku) {
    auto reading = _db->getProduct(idOrSku);
    std::optional<LocalProduct> product = co_await reading;
    if (!product) {
        auto finding = _db->findProductBySku(idOrSku);
        product = co_await finding;
    }
    co_return product;
}

} // namespace tessivane
