/*
 * Publishes products to a WooCommerce site over its REST API and reads its orders and SKUs. A
 * create or update goes through _send to _sendOnce, which gathers what the product body has to
 * name (listed pictures, weight unit, uploads, category and tag ids) before it sends that body.
 * Two HTTP clients share the work: _rest for paths below the shop's API, _media for uploads by
 * full address. Failures of a send, a SKU search or an ended listing come back as results, while
 * testConnection and ordersPage let them through as exceptions.
 */
#include "connectors/WooCommerceConnector.h"

#include "connectors/FailedSend.h"
#include "connectors/StoreErrors.h"
#include "connectors/WooCommerceAnswers.h"
#include "core/AppError.h"
#include "core/DecimalText.h"
#include "core/FileBytes.h"
#include "core/LogCategories.h"
#include "core/WeightUnit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <chrono>

namespace tessivane {

using namespace woo_answers;

namespace {

// Judges by the file's extension alone, letter case aside: "clip.MOV" gives "video/quicktime". An
// unknown or absent extension counts as MP4.
QString videoType(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("webm")) {
        return QStringLiteral("video/webm");
    }
    if (extension == QLatin1String("mov")) {
        return QStringLiteral("video/quicktime");
    }
    if (extension == QLatin1String("avi")) {
        return QStringLiteral("video/x-msvideo");
    }
    return QStringLiteral("video/mp4");
}

QByteArray disposition(const QString& name) {
    return "attachment; filename=\"" + name.toUtf8() + '"';
}

QStringList secretsOf(const WooCommerceConnector::Credentials& c) {
    return {c.consumerKey, c.consumerSecret, c.wpAppPassword};
}

// WooCommerce answers an id it does not have with 404 "woocommerce_rest_product_invalid_id".
bool isUnknownProduct(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        // Either sign is enough: status 404 with any body, or the code under any other status.
        return http.status() == 404 || jsonMemberText(parseJson(http.body()), "code") ==
                                           QStringLiteral("woocommerce_rest_product_invalid_id");
    } catch (...) {
        return false;
    }
}

// Gives an id only for an HTTP refusal with the code "product_invalid_sku" that names the product.
// Any other failure gives none, and _send then leaves the result as it is.
std::optional<qint64> skuOwnerOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        return existingProductIdOf(http.body());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

WooCommerceConnector::WooCommerceConnector(QString baseUrl, Credentials credentials)
    : _siteRoot(std::move(baseUrl))
    , _credentials(std::move(credentials)) {
    // The paths are joined on with a leading slash of their own, so a slash left here would be
    // doubled in every address.
    while (_siteRoot.endsWith(QLatin1Char('/'))) {
        _siteRoot.chop(1);
    }
    HttpClient::Options rest;
    rest.baseUrl = QUrl(_siteRoot + QStringLiteral("/wp-json/wc/v3"));
    rest.connectTimeout = std::chrono::seconds(30);
    rest.secrets = secretsOf(_credentials);
    _rest = std::make_shared<HttpClient>(rest);
    // Has to follow the creation of _rest, which it shares. It gets the credentials as a ready
    // query, taken once here.
    _terms.emplace(_rest, _authQuery());
    // This client has no base address, so its requests pass a full one built from _siteRoot. It
    // reaches both the shop's and WordPress's own routes that way.
    HttpClient::Options media;
    media.secrets = secretsOf(_credentials);
    _media = std::make_shared<HttpClient>(media);
}

// Builds a connector from the stored JSON, or throws AppError: "credentials_not_json" when it is
// no object, "credentials_incomplete" without the consumer key or secret. The WordPress user and
// application password may be absent and are then left empty, which _mediaAuthorization and
// testMediaUploads check for.
std::unique_ptr<WooCommerceConnector>
WooCommerceConnector::fromStore(const StoreConnection& connection) {
    const Json credentials = parseJson(connection.credentialsJson.toUtf8());
    if (!credentials.is_object()) {
        throw AppError(QStringLiteral("credentials_not_json"));
    }
    // A member that is there but is no text counts as absent, so a number as "consumer_key" ends
    // in "credentials_incomplete". An empty text passes.
    const auto text = [&](const char* member) -> std::optional<QString> {
        const auto it = credentials.find(member);
        return it != credentials.end() && it->is_string() ? std::optional(jsonText(*it))
                                                          : std::nullopt;
    };
    const auto key = text("consumer_key");
    const auto secret = text("consumer_secret");
    if (!key || !secret) {
        throw AppError(QStringLiteral("credentials_incomplete"));
    }
    return std::make_unique<WooCommerceConnector>(
        connection.baseUrl, Credentials{*key, *secret, text("wp_user").value_or(QString()),
                                        text("wp_app_password").value_or(QString())});
}

// The key pair travels as query parameters on the shop's routes, followed by the request's own
// parameters. Requests through _rest name it explicitly, as the client does not add it by itself.
QList<std::pair<QString, QString>>
WooCommerceConnector::_authQuery(const QList<std::pair<QString, QString>>& more) const {
    return QList<std::pair<QString, QString>>{
               {QStringLiteral("consumer_key"), _credentials.consumerKey},
               {QStringLiteral("consumer_secret"), _credentials.consumerSecret}} +
           more;
}

// The application password is used only when both user and password are filled in. With one of
// them empty, the consumer key and secret make up the "name:password" pair instead.
QByteArray WooCommerceConnector::_mediaAuthorization() const {
    const bool application =
        !_credentials.wpUser.isEmpty() && !_credentials.wpAppPassword.isEmpty();
    const QString pair =
        application ? _credentials.wpUser + QLatin1Char(':') + _credentials.wpAppPassword
                    : _credentials.consumerKey + QLatin1Char(':') + _credentials.consumerSecret;
    return "Basic " + pair.toUtf8().toBase64();
}

// Checks reading first and writing second. An answer other than 200 to the read gives false, a key
// that may not write throws "woo_key_read_only:" with the site's text, and other failures pass to
// the caller as they came.
QCoro::Task<bool> WooCommerceConnector::testConnection() {
    // The coroutine keeps its own share of the client, so the client lives until the answer is in,
    // whatever becomes of the member.
    const std::shared_ptr<HttpClient> rest = _rest;
    auto asking =
        rest->send({.path = QStringLiteral("products"), .query = _authQuery({{"per_page", "1"}})});
    const HttpResponse response = co_await asking;
    if (response.status != 200) {
        co_return false;
    }
    // An empty batch asks for write access and changes nothing; a key made with "Read" only
    // is refused there, before its first publish.
    std::optional<QString> refusal;
    try {
        auto writing = rest->send({.method = "POST",
                                   .path = QStringLiteral("products/batch"),
                                   .query = _authQuery(),
                                   .body = Json::object()});
        co_await writing;
    } catch (const HttpError& error) {
        // Only these two statuses speak about the key's permissions. A 500 or a lost connection
        // says nothing about them and goes on unchanged.
        if (error.status() != 401 && error.status() != 403) {
            throw;
        }
        // Taken inside the handler, because std::current_exception() gives the caught error only
        // while the handler runs.
        refusal = storeErrorText(std::current_exception());
    }
    if (refusal) {
        throw AppError(QStringLiteral("woo_key_read_only:") + *refusal);
    }
    co_return true;
}

// Asks WordPress for the signed-in user, which uploads nothing. Without a full user and password
// pair the answer is false and no request is made. A refusal is also false, with its reason only
// in the debug log.
QCoro::Task<bool> WooCommerceConnector::testMediaUploads() {
    if (_credentials.wpUser.isEmpty() || _credentials.wpAppPassword.isEmpty()) {
        co_return false;
    }
    try {
        const std::shared_ptr<HttpClient> library = _media;
        auto asking = library->send({.path = _siteRoot + QStringLiteral("/wp-json/wp/v2/users/me"),
                                     .headers = {{"Authorization", _mediaAuthorization()}}});
        const HttpResponse response = co_await asking;
        co_return response.status == 200;
    } catch (const std::exception& error) {
        qCDebug(lcPublish) << "WordPress media access refused:" << error.what();
    }
    co_return false;
}

// Builds the whole JSON of a product without any request, so everything that needs one comes in
// through `parts`. Create and update share it; `parts.update` decides how an absent sale price and
// an empty picture list are written.
Json WooCommerceConnector::_productBody(const LocalProduct& product, const BodyParts& parts) {
    // The MSRP is the regular price only when it is above the price.
    const double regular = product.msrp > product.price ? product.msrp : product.price;
    // The site weighs in its own unit (its setting); an unknown product unit counts as pounds.
    const double weight =
        product.weight > 0 && parts.siteWeightUnit
            ? convertWeight(product.weight,
                            weightUnitNamed(product.weightUnit).value_or(WeightUnit::lb),
                            *parts.siteWeightUnit)
            : 0;
    Json body;
    body["name"] = product.title;
    body["type"] = "simple";
    body["status"] = "publish";
    body["regular_price"] = twoDecimals(regular);
    // MSRP 50 and price 40 give regular "50.00" and sale "40.00". MSRP 30 and price 40 give
    // regular "40.00" and no sale, as the price is then the regular price itself.
    if (product.price > 0 && product.price < regular) {
        body["sale_price"] = twoDecimals(product.price);
    } else if (parts.update) {
        // An empty sale price ends a sale the listing still has.
        body["sale_price"] = "";
    }
    body["description"] = product.description;
    body["short_description"] = product.description.left(200);
    body["sku"] = product.sku;
    // WooCommerce heeds "stock_quantity" only for a product whose stock it manages.
    body["manage_stock"] = true;
    body["stock_quantity"] = product.stock;
    // Already in the site's unit: 500 g on a site that weighs in kilograms is sent as "0.500".
    body["weight"] = weight > 0 ? QString::number(weight, 'f', 3) : QString();
    // The nested braces make a list holding one object, [{"id": 12}], which is the form
    // WooCommerce expects even for a single category. The tags below are built the same way.
    body["categories"] =
        parts.categoryId ? Json::array({{{"id", *parts.categoryId}}}) : Json::array();
    Json attributes = Json::array();
    // An attribute without a value is left out. "variation" is false because the product is of
    // type "simple" and has no variants to choose between.
    for (const auto& [name, value] :
         {std::pair{"Size", product.size}, std::pair{"Color", product.color}}) {
        if (!value.isEmpty()) {
            attributes.push_back({{"name", name},
                                  {"visible", true},
                                  {"variation", false},
                                  {"options", Json::array({value})}});
        }
    }
    body["attributes"] = attributes;
    Json meta = Json::array();
    if (!product.locationCode.isEmpty()) {
        meta.push_back({{"key", "location_code"}, {"value", product.locationCode}});
    }
    if (!product.brand.isEmpty()) {
        meta.push_back({{"key", "brand"}, {"value", product.brand}});
    }
    // Records the unit the product was entered with, since "weight" above has been converted and
    // no longer shows it.
    meta.push_back({{"key", "tessivane_weight_unit"}, {"value", product.weightUnit}});
    if (parts.videoUrl) {
        meta.push_back({{"key", "video_url"}, {"value", *parts.videoUrl}});
    }
    body["meta_data"] = meta;
    // On an update an empty list would take every picture off the listing.
    if (!parts.update || !parts.images.empty()) {
        body["images"] = parts.images;
    }
    body["tags"] = parts.tagId ? Json::array({{{"id", *parts.tagId}}}) : Json::array();
    return body;
}

QCoro::Task<PublishResult> WooCommerceConnector::createProduct(LocalProduct product,
                                                               QList<LocalMedia> media) {
    auto sending = _send(std::move(product), std::move(media), true);
    co_return co_await sending;
}

QCoro::Task<PublishResult> WooCommerceConnector::updateProduct(LocalProduct product,
                                                               QList<LocalMedia> media) {
    // Read before the move below, which may leave product.remoteId empty and so turn an update
    // into a create.
    const bool create = product.remoteId.isEmpty();
    auto sending = _send(std::move(product), std::move(media), create);
    co_return co_await sending;
}

// Sends once and, when a create is refused because the SKU is taken, a second time as an update of
// the product that has it. For the caller both rounds are one publish: only the last result is
// returned.
QCoro::Task<PublishResult> WooCommerceConnector::_send(LocalProduct product,
                                                       QList<LocalMedia> media, bool create) {
    std::optional<qint64> owner;
    // Product and media are copied, not moved, because the second round needs them again. `owner`
    // lives in this coroutine, which waits while _sendOnce writes to it.
    auto sending = _sendOnce(product, media, create, &owner);
    PublishResult result = co_await sending;
    if (owner) {
        // The site has a product with this SKU already (a create whose answer was lost): that
        // product is this listing.
        qCDebug(lcPublish) << "WooCommerce SKU" << product.sku << "belongs to" << *owner;
        product.remoteId = QString::number(*owner);
        // With `create` false and no place for an owner, this round cannot lead to a third. It
        // reads the adopted product's pictures first, as any update does.
        auto adopting = _sendOnce(product, media, false, nullptr);
        result = co_await adopting;
    }
    co_return result;
}

// Makes one attempt and turns every exception on the way into a result. The body goes last because
// it names pictures, category and tag by id, and those ids have to exist by then. When a create
// fails and `owner` is given, it receives the id of the product that holds the SKU, or none.
QCoro::Task<PublishResult> WooCommerceConnector::_sendOnce(LocalProduct product,
                                                           QList<LocalMedia> media, bool create,
                                                           std::optional<qint64>* owner) {
    // Until the site has shown the product, an unknown id means the listing is gone.
    bool found = create;
    try {
        // The listing's pictures: a photo already on it is named by its id, not sent again.
        QHash<QString, qint64> listed;
        if (!create) {
            auto reading = _listedImages(product.remoteId);
            listed = co_await reading;
            // From here on a 404, from the unit setting for example, no longer counts as a missing
            // listing.
            found = true;
        }
        std::optional<WeightUnit> siteUnit;
        // A product without weight needs no unit, so it is spared the request and cannot fail over
        // it.
        if (product.weight > 0) {
            auto asking = _siteWeightUnit();
            siteUnit = co_await asking;
        }
        auto uploadingImages = _uploadImages(media, listed);
        const Images images = co_await uploadingImages;
        // Filled by _uploadFirstVideo through the pointer, so it is complete only after the await.
        QStringList videoRefusals;
        auto uploadingVideo = _uploadFirstVideo(media, &videoRefusals);
        const std::optional<LocalMedia> video = co_await uploadingVideo;
        auto categorising = _terms->categoryId(product.category);
        const std::optional<qint64> categoryId = co_await categorising;
        auto tagging = _terms->tagId(product.brand);
        const std::optional<qint64> tagId = co_await tagging;
        const Json body = _productBody(
            product, {.images = images.list,
                      .videoUrl = video ? std::optional(video->remoteUrl) : std::nullopt,
                      .categoryId = categoryId,
                      .tagId = tagId,
                      .siteWeightUnit = siteUnit,
                      .update = !create});
        const std::shared_ptr<HttpClient> rest = _rest;
        auto sending = rest->send({.method = create ? QByteArray("POST") : QByteArray("PUT"),
                                   .path = create ? QStringLiteral("products")
                                                  : QStringLiteral("products/") + product.remoteId,
                                   .query = _authQuery(),
                                   .body = body});
        const HttpResponse response = co_await sending;
        // Success hangs on the id in the answer, not on the status: an answer without one may come
        // from something other than the shop's API, and nothing could be updated later without the
        // id.
        const std::optional<qint64> id = jsonPositiveId(response.json());
        if (!id) {
            const QStringList secrets = secretsOf(_credentials);
            co_return PublishResult{.success = false,
                                    .error = create ? createNoIdError(response.body, secrets)
                                                    : updateNoIdError(response.body, secrets)};
        }
        // Holds the pictures uploaded in this round. Those reused by id are not among them,
        // whereas a video that already had an address is added all the same.
        QList<LocalMedia> sent = images.sent;
        if (video) {
            sent.append(*video);
        }
        PublishResult result{.success = true, .remoteId = QString::number(*id)};
        // With nothing to report `media` stays unset instead of becoming an empty list.
        if (!sent.isEmpty()) {
            result.media = sent;
        }
        // Pictures and videos that did not arrive are no failure of the publish, but never
        // silent.
        QStringList notes = videoRefusals;
        // Two pictures left out and one video refused give the error "images_skipped: 2;
        // video_refused: ..." and three warnings, with `success` still true. Callers therefore
        // have to go by `success`, not by whether `error` is set.
        if (!images.skipped.isEmpty()) {
            notes.prepend(QStringLiteral("images_skipped: ") +
                          QString::number(images.skipped.size()));
        }
        if (!notes.isEmpty()) {
            result.error = notes.join(QStringLiteral("; "));
            result.warnings = images.skipped + videoRefusals;
        }
        co_return result;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // An update is not searched for an owner, so its SKU conflict stays a plain failure and
        // the listing is not switched to another product.
        if (create && owner != nullptr) {
            *owner = skuOwnerOf(error);
        }
        PublishResult failed = failedResult(error);
        // `found` starts as true for a create, so only an update whose first read failed can
        // report a missing product.
        failed.remoteMissing = !found && isUnknownProduct(error);
        co_return failed;
    }
}

// Asks the site once and keeps the unit for the connector's lifetime. A failed request or an
// unknown unit is not kept, so the next call asks again. The throw makes _sendOnce fail the
// publish, so no weight goes out in a guessed unit.
QCoro::Task<WeightUnit> WooCommerceConnector::_siteWeightUnit() {
    if (!_weightUnit) {
        const std::shared_ptr<HttpClient> rest = _rest;
        auto asking =
            rest->send({.path = QStringLiteral("settings/products/woocommerce_weight_unit"),
                        .query = _authQuery()});
        const HttpResponse setting = co_await asking;
        _weightUnit = siteWeightUnitOf(setting.json());
        if (!_weightUnit) {
            throw AppError(QStringLiteral("woo_weight_unit_unknown"));
        }
    }
    co_return *_weightUnit;
}

// A failure to ask becomes a failed search and not "none". The difference matters to a caller that
// creates a product when none is found.
QCoro::Task<SkuSearch> WooCommerceConnector::findBySku(QString sku) {
    try {
        const std::shared_ptr<HttpClient> rest = _rest;
        auto asking = rest->send({.path = QStringLiteral("products"),
                                  .query = _authQuery({{QStringLiteral("sku"), sku}})});
        const HttpResponse response = co_await asking;
        co_return skuSearchOf(response.json(), sku);
    } catch (...) {
        co_return failedSearch(std::current_exception());
    }
}

// Fetches one page of the orders changed after `sinceMs`. `next` is the page number as text, as
// the previous page returned it, and empty for the first. The caller has to keep `sinceMs` the
// same through all pages, or the page numbers count through a different list.
QCoro::Task<OrderPage> WooCommerceConnector::ordersPage(qint64 sinceMs, QString next) {
    const qint64 page = next.isEmpty() ? 1 : next.toLongLong();
    // Written in UTC without a zone, which "dates_are_gmt" below tells the site; 0 gives
    // "1970-01-01T00:00:00". The milliseconds are dropped, so the limit lies up to a second
    // earlier and an order may come again.
    const QString since = QDateTime::fromMSecsSinceEpoch(sinceMs, QTimeZone::utc())
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const std::shared_ptr<HttpClient> rest = _rest;
    // An order's id does not change, so sorting by it keeps the sequence steady from page to page
    // even when an order is edited meanwhile.
    auto asking =
        rest->send({.path = QStringLiteral("orders"),
                    .query = _authQuery({{QStringLiteral("modified_after"), since},
                                         {QStringLiteral("dates_are_gmt"), QStringLiteral("true")},
                                         {QStringLiteral("per_page"), QStringLiteral("100")},
                                         {QStringLiteral("page"), QString::number(page)},
                                         {QStringLiteral("orderby"), QStringLiteral("id")},
                                         {QStringLiteral("order"), QStringLiteral("asc")}})});
    const HttpResponse response = co_await asking;
    std::optional<OrderPage> read = ordersOf(response.json());
    // An answer that is no list has to throw: as an empty page it would look as if no order had
    // changed.
    if (!read) {
        throw AppError(QStringLiteral("orders_unreadable"));
    }
    // Page 1 of 3 gives next "2", and page 3 gives none. A header without a number reads as 0,
    // which ends the paging after this page.
    const qint64 pages = response.header("X-WP-TotalPages").toLongLong();
    if (page < pages) {
        read->next = QString::number(page + 1);
    }
    co_return *read;
}

// Turns the product into a draft with stock 0, so that it leaves the shop but keeps its id and
// data. "manage_stock" goes along so that the 0 takes effect. As in _sendOnce, an answer without a
// product id is a failure even when the request went through.
QCoro::Task<PublishResult> WooCommerceConnector::endListing(LocalProduct product) {
    try {
        const std::shared_ptr<HttpClient> rest = _rest;
        auto ending = rest->send(
            {.method = "PUT",
             .path = QStringLiteral("products/") + product.remoteId,
             .query = _authQuery(),
             .body = Json{{"status", "draft"}, {"manage_stock", true}, {"stock_quantity", 0}}});
        const HttpResponse response = co_await ending;
        if (!jsonPositiveId(response.json())) {
            co_return PublishResult{
                .success = false, .error = updateNoIdError(response.body, secretsOf(_credentials))};
        }
        co_return PublishResult{.success = true, .remoteId = product.remoteId};
    } catch (...) {
        PublishResult failed = failedResult(std::current_exception());
        // The request names nothing but the product, so unlike in _sendOnce a 404 here needs no
        // further test.
        failed.remoteMissing = isUnknownProduct(std::current_exception());
        co_return failed;
    }
}

// Lets failures through on purpose of its caller's check: a 404 from this read is what _sendOnce
// reports as `remoteMissing`.
QCoro::Task<QHash<QString, qint64>> WooCommerceConnector::_listedImages(QString remoteId) {
    const std::shared_ptr<HttpClient> rest = _rest;
    auto reading =
        rest->send({.path = QStringLiteral("products/") + remoteId, .query = _authQuery()});
    const HttpResponse response = co_await reading;
    co_return listedImagesOf(response.json());
}

// Tries three ways for each picture: the id it already has on the listing, an upload to
// products/media, then the WordPress media library. One that fails everywhere goes to `skipped`
// with its reason, and the others go on. `list` keeps the order of `media`, which matters because
// WooCommerce shows the first picture as the main one.
QCoro::Task<WooCommerceConnector::Images>
WooCommerceConnector::_uploadImages(QList<LocalMedia> media, QHash<QString, qint64> listed) {
    Images images;
    for (const LocalMedia& item : std::as_const(media)) {
        // Videos and pictures without a file on disk are passed over and not counted as skipped.
        if (!item.isImage() || item.localPath.isEmpty() || !QFileInfo::exists(item.localPath)) {
            continue;
        }
        // The stored address has to equal the listing's "src" exactly. On a create `listed` is
        // empty, so each picture is uploaded.
        if (const auto known = listed.constFind(item.remoteUrl);
            !item.remoteUrl.isEmpty() && known != listed.cend()) {
            images.list.push_back({{"id", *known}});
            continue;
        }
        const QByteArray bytes = readWholeFile(item.localPath);
        const QString name = QFileInfo(item.localPath).fileName();
        std::optional<MediaUpload> upload;
        // A refusal here is only logged, since the media library is still to be tried. That
        // happens after the handler because C++ allows no co_await inside a catch block.
        try {
            const std::shared_ptr<HttpClient> library = _media;
            auto posting =
                library->send({.method = "POST",
                               .path = _siteRoot + QStringLiteral("/wp-json/wc/v3/products/media"),
                               .query = _authQuery(),
                               .headers = {{"Content-Disposition", disposition(name)},
                                           {"Accept", "application/json"}},
                               .body = bytes,
                               .contentType = "image/jpeg"});
            const HttpResponse response = co_await posting;
            upload = mediaUploadOf(response.json());
        } catch (const std::exception& error) {
            qCDebug(lcPublish) << "WooCommerce products/media refused" << name << ":"
                               << error.what();
        }
        QString failure;
        if (!upload) {
            auto uploading = _uploadWpMedia(bytes, name, QStringLiteral("image/jpeg"), &failure);
            upload = co_await uploading;
        }
        if (!upload) {
            // Carries the reason from the media library, the last way tried. Why products/media
            // refused is found in the debug log.
            images.skipped << name + QStringLiteral(" not uploaded: ") + failure;
            continue;
        }
        images.list.push_back({{"id", upload->id}});
        // The id alone attaches the picture. Without an address there is nothing to store for next
        // time, so it is in `list` but not in `sent`.
        if (upload->url && !upload->url->isEmpty()) {
            LocalMedia sent = item;
            sent.remoteUrl = *upload->url;
            images.sent.append(sent);
        }
    }
    co_return images;
}

// Returns the first video that has or gets an address, since the product body has room for one
// "video_url". A refused video adds a line to `refused` and the loop goes on to the next, so
// refusals can stand beside a video that went through. None means no video could be used.
QCoro::Task<std::optional<LocalMedia>>
WooCommerceConnector::_uploadFirstVideo(QList<LocalMedia> media, QStringList* refused) {
    for (const LocalMedia& item : std::as_const(media)) {
        if (!item.isVideo() || item.localPath.isEmpty() || !QFileInfo::exists(item.localPath)) {
            continue;
        }
        // A video with an address counts as sent already: it is returned unchanged, without a
        // request.
        if (!item.remoteUrl.isEmpty()) {
            co_return item;
        }
        const QString name = QFileInfo(item.localPath).fileName();
        QString failure;
        auto uploading = _uploadWpMedia(readWholeFile(item.localPath), name,
                                        videoType(item.localPath), &failure);
        const std::optional<MediaUpload> upload = co_await uploading;
        // Unlike a picture, a video is named by address and not by id, so an upload that returned
        // only an id is of no use here and counts as refused.
        if (upload && upload->url && !upload->url->isEmpty()) {
            LocalMedia sent = item;
            sent.remoteUrl = *upload->url;
            co_return sent;
        }
        *refused << QStringLiteral("video_refused: ") + name + QStringLiteral(": ") +
                        (failure.isEmpty() ? QStringLiteral("no address in the answer") : failure);
    }
    co_return std::nullopt;
}

// Uploads one file to the WordPress media library, for pictures as a second way and for videos as
// the only one. Every failure ends as none, with the reason in `failure` when the caller gave a
// place for it. That place has to stay valid until the task ends; the callers here pass a local
// and await the task at once.
QCoro::Task<std::optional<woo_answers::MediaUpload>>
WooCommerceConnector::_uploadWpMedia(QByteArray bytes, QString name, QString contentType,
                                     QString* failure) {
    try {
        const std::shared_ptr<HttpClient> library = _media;
        auto posting = library->send({.method = "POST",
                                      .path = _siteRoot + QStringLiteral("/wp-json/wp/v2/media"),
                                      .headers = {{"Content-Disposition", disposition(name)},
                                                  {"Authorization", _mediaAuthorization()}},
                                      .body = bytes,
                                      .contentType = contentType.toLatin1()});
        const HttpResponse response = co_await posting;
        // An answer that came through but holds no id is a failure too, with a reason of its own
        // because there is no exception to take a text from.
        if (const auto upload = mediaUploadOf(response.json())) {
            co_return upload;
        }
        if (failure != nullptr) {
            *failure = QStringLiteral("no media id in the answer");
        }
    } catch (...) {
        if (failure != nullptr) {
            *failure = storeErrorText(std::current_exception());
        }
    }
    co_return std::nullopt;
}

} // namespace tessivane
