#pragma once

#include "connectors/MarvuSession.h"
#include "connectors/StoreFailure.h"
#include "core/Json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

// The marketplace's catalogue through a seller's session: the brand, category, colour and
// size lists, products by SKU, new brands, and the ids a product body names.
class MarvuCatalogClient {
public:
    explicit MarvuCatalogClient(std::shared_ptr<MarvuSession> session);

    // The lists; HTTP errors reach the caller, an answer that is not an array is an empty
    // list.
    QCoro::Task<QList<Json>> fetchBrands();
    QCoro::Task<QList<Json>> fetchCategories();
    QCoro::Task<QStringList> fetchColorNames();
    QCoro::Task<QStringList> fetchSizeNames();
    // What a look-up by SKU found: the product, none (a 404), or nothing known (a refused
    // sign-in or token, an error object, an answer that is no product, a failed connection).
    struct SkuLookup {
        enum State { found, free, failed };
        State state = failed;
        Json product = {};
        // Why nothing is known (failed), and how that bears on asking again.
        QString error = {};
        FailureKind failure = FailureKind::none;
    };
    QCoro::Task<SkuLookup> lookUpSku(QString sku);
    // The marketplace's product with that SKU, or none (also on any failure).
    QCoro::Task<std::optional<Json>> fetchProductBySku(QString sku);
    // The first of base-1 … base-9999 that the marketplace does not name as taken (a failed
    // look-up ends the walk there).
    QCoro::Task<QString> nextAvailableSkuRemote(QString base);
    QCoro::Task<std::optional<Json>> createBrand(QString name);
    // The id of the category named by the path's last name (or the whole text), exact case
    // first; none when there is none.
    QCoro::Task<std::optional<qint64>> resolveCategoryId(QString category);
    // The id of the brand of that name (any case), created when missing; none on failure.
    QCoro::Task<std::optional<qint64>> resolveBrandId(QString brand);

private:
    QCoro::Task<QList<Json>> _objects(QString path);
    QCoro::Task<QStringList> _names(QString path);

    std::shared_ptr<MarvuSession> _session;
};

} // namespace tessivane
