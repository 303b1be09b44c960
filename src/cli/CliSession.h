#pragma once

#include "core/L10n.h"
#include "data/AppDatabase.h"
#include "providers/Registry.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane {

// What the catalogue commands share: the operator's catalogue, opened with the key store the
// window uses, and a registry that hands it out, with messages in the system's language.
// The products and store labels rows name, read at once.
struct RowNames {
    QHash<QString, LocalProduct> products;
    QHash<QString, QString> storeLabels;

    LocalProduct product(const QString& id) const { return products.value(id); }
    // The store's label, or its id when the store is gone.
    QString store(const QString& id) const { return storeLabels.value(id, id); }
};

class CliSession {
public:
    static QCoro::Task<std::unique_ptr<CliSession>> open();

    AppDatabase& db() { return *_db; }
    Registry& registry() { return _registry; }
    const L10n& l10n() const { return _l10n; }

    // The store with that id, else the only one with that label; fails with
    // "ambiguous_store" when several share the label.
    QCoro::Task<std::optional<StoreConnection>> findStore(QString idOrLabel);
    // The product with that id, else the newest with that SKU.
    QCoro::Task<std::optional<LocalProduct>> findProduct(QString idOrSku);
    // What the rows of a listing of listings or jobs name: these products and every store.
    QCoro::Task<RowNames> rowNames(QStringList productIds);

private:
    explicit CliSession(std::unique_ptr<AppDatabase> db);

    std::unique_ptr<AppDatabase> _db;
    L10n _l10n;
    Registry _registry;
};

} // namespace tessivane
