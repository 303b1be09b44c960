/*
 * Asks the marketplace for its lists and products through a shared MarvuSession and turns names
 * into the ids a product body needs. Requests made here directly first await ensureToken and then
 * take the session's headers, while the lists come through the session's getArray. lookUpSku turns
 * its errors into a state, and the product fetch and the SKU numbering are built on it. The
 * category and brand searches fetch their list anew on each call, so nothing is cached here.
 */
#include "connectors/MarvuCatalogClient.h"

#include "connectors/MarvuCatalog.h"
#include "connectors/StoreErrors.h"
#include "connectors/StoreFailure.h"
#include "core/HttpError.h"
#include "core/LogCategories.h"

#include <QDateTime>

namespace tessivane {

namespace {

const QString kBrands = QStringLiteral("/wp-json/marvu/v1/brands");
const QString kCategories = QStringLiteral("/wp-json/marvu/v1/categories");
const QString kColors = QStringLiteral("/wp-json/marvu/v1/colors");
const QString kSizes = QStringLiteral("/wp-json/marvu/v1/sizes");
const QString kBySku = QStringLiteral("/wp-json/marvu/v1/products/by-sku");

QString decodedName(const Json& entry) {
    return marvu_catalog::decodeEntities(jsonMemberText(entry, "name").value_or(QString()));
}

} // namespace

MarvuCatalogClient::MarvuCatalogClient(std::shared_ptr<MarvuSession> session)
    : _session(std::move(session)) {}

// Entries that are no objects are dropped, so callers can read members of whatever is left without
// testing it again.
QCoro::Task<QList<Json>> MarvuCatalogClient::_objects(QString path) {
    auto fetching = _session->getArray(path);
    const Json list = co_await fetching;
    QList<Json> objects;
    for (const Json& entry : list) {
        if (entry.is_object()) {
            objects.append(entry);
        }
    }
    co_return objects;
}

// Names keep the marketplace's order and any repeats; an entry whose name is missing or empty is
// left out.
QCoro::Task<QStringList> MarvuCatalogClient::_names(QString path) {
    auto fetching = _session->getArray(path);
    const Json list = co_await fetching;
    QStringList names;
    for (const Json& entry : list) {
        if (const QString name = decodedName(entry); !name.isEmpty()) {
            names.append(name);
        }
    }
    co_return names;
}

// The path is passed by value, so the coroutine behind the returned task holds its own copy while
// it waits.
QCoro::Task<QList<Json>> MarvuCatalogClient::fetchBrands() {
    return _objects(kBrands);
}

QCoro::Task<QList<Json>> MarvuCatalogClient::fetchCategories() {
    return _objects(kCategories);
}

QCoro::Task<QStringList> MarvuCatalogClient::fetchColorNames() {
    return _names(kColors);
}

QCoro::Task<QStringList> MarvuCatalogClient::fetchSizeNames() {
    return _names(kSizes);
}

// Ends in one of three states, so a caller can tell a SKU that is not there from one about which
// nothing was learned. Treating the second as the first could lead to a duplicate listing.
QCoro::Task<MarvuCatalogClient::SkuLookup> MarvuCatalogClient::lookUpSku(QString sku) {
    // This copy keeps the session alive across the waits, even if the client itself goes away
    // meanwhile.
    const std::shared_ptr<MarvuSession> session = _session;
    // These two stand when an answer arrives but holds no product; the handlers below replace them
    // with what the exception says.
    QString failure = QStringLiteral("the answer is no product object");
    FailureKind kind = FailureKind::unclear;
    try {
        auto signingIn = session->ensureToken();
        co_await signingIn;
        auto fetching = session->client()->send({.path = kBySku,
                                                 .query = {{QStringLiteral("sku"), sku}},
                                                 .headers = session->authHeaders()});
        const HttpResponse response = co_await fetching;
        const Json answer = response.json();
        // A WordPress error object ({"code", "message", "data"}) names no product.
        if (answer.is_object() && !(answer.contains("code") && answer.contains("message"))) {
            co_return SkuLookup{.state = SkuLookup::found, .product = answer};
        }
    } catch (const HttpError& error) {
        // The status is optional, and an empty one never equals 404, so an error without a status
        // falls through to the failed state.
        if (error.status() == 404) {
            co_return SkuLookup{.state = SkuLookup::free};
        }
        failure = storeErrorText(std::current_exception());
        kind = failureKindOf(std::current_exception());
    } catch (...) {
        failure = storeErrorText(std::current_exception());
        kind = failureKindOf(std::current_exception());
    }
    qCDebug(lcPublish) << "marketplace SKU look-up failed:" << failure;
    co_return SkuLookup{.state = SkuLookup::failed, .error = failure, .failure = kind};
}

// Free and failed both become an empty optional here; use lookUpSku where the difference matters.
QCoro::Task<std::optional<Json>> MarvuCatalogClient::fetchProductBySku(QString sku) {
    auto looking = lookUpSku(std::move(sku));
    const SkuLookup found = co_await looking;
    co_return found.state == SkuLookup::found ? std::optional(found.product) : std::nullopt;
}

// With AB-1 and AB-2 taken, " AB " gives AB-3. Each step is a request of its own, and the result
// is only a candidate: nothing is reserved at the marketplace.
QCoro::Task<QString> MarvuCatalogClient::nextAvailableSkuRemote(QString base) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) {
        co_return base;
    }
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = trimmed + QLatin1Char('-') + QString::number(n);
        auto looking = lookUpSku(candidate);
        // Only a SKU the marketplace names is taken; a failed look-up ends the walk (the
        // catalogue's own numbering stands beside it).
        if ((co_await looking).state != SkuLookup::found) {
            co_return candidate;
        }
    }
    // Reached when all 9999 numbers are taken; the time in milliseconds serves as the suffix and
    // is not looked up.
    co_return trimmed + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
}

// A blank name gives none without a request. HTTP errors are not caught here, so a caller that can
// do without the brand must catch them, as resolveBrandId does.
QCoro::Task<std::optional<Json>> MarvuCatalogClient::createBrand(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    const std::shared_ptr<MarvuSession> session = _session;
    auto signingIn = session->ensureToken();
    co_await signingIn;
    auto creating = session->client()->send({.method = "POST",
                                             .path = kBrands,
                                             .headers = session->authHeaders(),
                                             .body = Json{{"name", trimmed}}});
    const HttpResponse response = co_await creating;
    const Json answer = response.json();
    co_return answer.is_object() ? std::optional(answer) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuCatalogClient::resolveCategoryId(QString category) {
    const QString whole = category.trimmed();
    if (whole.isEmpty()) {
        co_return std::nullopt;
    }
    // "Home > Coats" gives the leaf "Coats". The whole text is compared as well, because a decoded
    // category name may itself contain ">".
    const QString leaf =
        whole.contains(QLatin1Char('>')) ? whole.section(QLatin1Char('>'), -1).trimmed() : whole;
    auto fetching = fetchCategories();
    const QList<Json> categories = co_await fetching;
    // The exact pass covers the full list before case is ignored: with "coats" listed ahead of
    // "Coats", a search for "Coats" finds the second. Within a pass the first match in list order
    // wins.
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const Json& entry : categories) {
            const QString name = decodedName(entry);
            if (name.compare(leaf, sensitivity) == 0 || name.compare(whole, sensitivity) == 0) {
                // A matching entry without a usable id does not end the search; a later one may
                // still have it.
                if (const auto id = jsonPositiveId(entry)) {
                    co_return id;
                }
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuCatalogClient::resolveBrandId(QString brand) {
    const QString wanted = brand.trimmed();
    if (wanted.isEmpty()) {
        co_return std::nullopt;
    }
    auto fetching = fetchBrands();
    const QList<Json> brands = co_await fetching;
    for (const Json& entry : brands) {
        if (decodedName(entry).toLower() == wanted.toLower()) {
            if (const auto id = jsonPositiveId(entry)) {
                co_return id;
            }
        }
    }
    // Creating the brand is a side effect at the marketplace, reached only when no listed brand
    // gave an id. A refusal is logged and costs the brand id alone, so the product can still be
    // sent without it.
    try {
        auto creating = createBrand(wanted);
        const std::optional<Json> created = co_await creating;
        if (created) {
            co_return jsonPositiveId(*created);
        }
    } catch (...) {
        qCDebug(lcPublish) << "marketplace brand not created:"
                           << storeErrorText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace tessivane
