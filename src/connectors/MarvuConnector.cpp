/*
 * Publishes, updates, ends and looks up products at the marketplace for one seller. Creating and
 * updating share _send, which signs in, uploads the media, builds the body with the resulting URLs
 * and only then sends the product. The session is shared with the catalogue client, which does the
 * SKU look-ups and finds category and brand ids, while file bytes go out through a separate HTTP
 * client. Sending and ending report failures as a PublishResult; stockOf throws, as its return
 * type has no place for an error.
 */
#include "connectors/MarvuConnector.h"

#include "connectors/FailedSend.h"
#include "connectors/MarvuAnswers.h"
#include "connectors/StoreErrors.h"
#include "core/AppError.h"
#include "core/DecimalText.h"
#include "core/FileBytes.h"
#include "core/LogCategories.h"
#include "core/WeightUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tessivane {

namespace {

const QString kProducts = QStringLiteral("/wp-json/marvu/v1/products");
const QString kPresign = QStringLiteral("/wp-json/marvu/v1/s3/presigned-url");

// The product's weight in the marketplace's ounces; an unknown unit counts as pounds.
double ounces(double weight, const QString& unit) {
    // A weight of 2 in pounds, or in a unit that is not recognised, becomes 32.
    return convertWeight(weight, weightUnitNamed(unit).value_or(WeightUnit::lb), WeightUnit::oz);
}

// The extension is asked only for videos and in lower case, so CLIP.MOV gives "video/quicktime"; a
// video with any other extension, or none, counts as MP4.
QByteArray contentTypeOf(const LocalMedia& media) {
    if (media.type != QLatin1String("video")) {
        return "image/jpeg";
    }
    const QString extension = QFileInfo(media.localPath).suffix().toLower();
    if (extension == QLatin1String("webm")) {
        return "video/webm";
    }
    if (extension == QLatin1String("mov")) {
        return "video/quicktime";
    }
    return "video/mp4";
}

} // namespace

// The parameter has been moved from by the time the catalogue is built, so that takes the member.
// This needs _session to be declared before _catalog, since members are initialised in the order
// of their declaration.
MarvuConnector::MarvuConnector(std::shared_ptr<MarvuSession> session)
    : _session(std::move(session))
    , _catalog(_session)
    , _storeClient(std::make_shared<HttpClient>(HttpClient::Options{})) {}

MarvuConnector::MarvuConnector(const QString& baseUrl, QString username, QString password,
                               std::optional<QString> token)
    : MarvuConnector(std::make_shared<MarvuSession>(baseUrl, std::move(username),
                                                    std::move(password), std::move(token))) {}

std::unique_ptr<MarvuConnector> MarvuConnector::fromStore(const StoreConnection& connection) {
    return std::make_unique<MarvuConnector>(MarvuSession::fromStore(connection));
}

QCoro::Task<bool> MarvuConnector::testConnection() {
    return _session->testConnection();
}

QCoro::Task<PublishResult> MarvuConnector::createProduct(LocalProduct product,
                                                         QList<LocalMedia> media) {
    auto sending = _send(std::move(product), std::move(media), true);
    co_return co_await sending;
}

QCoro::Task<PublishResult> MarvuConnector::updateProduct(LocalProduct product,
                                                         QList<LocalMedia> media) {
    // Read before the product is moved into _send. Without a remote id there is no address to
    // update, so the product is created instead.
    const bool create = product.remoteId.isEmpty();
    auto sending = _send(std::move(product), std::move(media), create);
    co_return co_await sending;
}

QCoro::Task<SkuSearch> MarvuConnector::findBySku(QString sku) {
    auto looking = _catalog.lookUpSku(std::move(sku));
    const MarvuCatalogClient::SkuLookup found = co_await looking;
    switch (found.state) {
    case MarvuCatalogClient::SkuLookup::found:
        if (const auto id = marvu_answers::productIdOf(found.product)) {
            co_return SkuSearch::found(*id);
        }
        // The SKU is taken although its id cannot be read. Answering "none" here would tell the
        // caller that the SKU is free and invite a second listing.
        co_return SkuSearch::failed(QStringLiteral("unreadable_answer"));
    case MarvuCatalogClient::SkuLookup::free:
        co_return SkuSearch::none();
    case MarvuCatalogClient::SkuLookup::failed:
        break;
    }
    co_return SkuSearch::failed(found.error, found.failure);
}

// A product that is gone is a normal answer, "missing" with a stock of 0. A failed look-up or an
// unreadable stock throws instead, so that neither can be mistaken for an empty shelf.
QCoro::Task<StoreStock> MarvuConnector::stockOf(QString sku) {
    auto looking = _catalog.lookUpSku(std::move(sku));
    const MarvuCatalogClient::SkuLookup found = co_await looking;
    switch (found.state) {
    case MarvuCatalogClient::SkuLookup::found:
        if (const auto stock = marvu_answers::storeStockOf(found.product)) {
            co_return *stock;
        }
        throw AppError(QStringLiteral("unreadable_answer"));
    case MarvuCatalogClient::SkuLookup::free:
        co_return StoreStock{.state = StoreStock::State::missing, .stock = 0};
    case MarvuCatalogClient::SkuLookup::failed:
        break;
    }
    throw AppError(found.error);
}

// The marketplace documents no way to withdraw a vendor's product; a product without stock
// cannot be bought, and its product update takes the stock alone. This is the one place that
// relies on it.
QCoro::Task<PublishResult> MarvuConnector::endListing(LocalProduct product) {
    // The sign-in stands inside the try as well, so its failure also comes back as a result and
    // not as an exception.
    try {
        auto signingIn = _session->ensureToken();
        co_await signingIn;
        const std::shared_ptr<HttpClient> client = _session->client();
        auto ending = client->send({.method = "PUT",
                                    .path = kProducts + QLatin1Char('/') + product.remoteId,
                                    .headers = _session->authHeaders(),
                                    .body = Json{{"stock_quantity", 0}}});
        // The answer's body is not read: the ending counts as done when the request does not
        // throw.
        co_await ending;
        co_return PublishResult{.success = true, .remoteId = product.remoteId};
    } catch (...) {
        PublishResult failed = failedResult(std::current_exception());
        failed.remoteMissing = httpStatusOf(std::current_exception()) == 404;
        co_return failed;
    }
}

QCoro::Task<PublishResult> MarvuConnector::_send(LocalProduct product, QList<LocalMedia> media,
                                                 bool create) {
    // Only the product's own request can say that the listing is gone.
    bool sendingProduct = false;
    try {
        auto signingIn = _session->ensureToken();
        co_await signingIn;
        // Media go first because the body names them by URL, and those URLs exist only after the
        // upload.
        auto preparing = _prepareMedia(media);
        const QList<LocalMedia> prepared = co_await preparing;
        auto building = buildProductBody(product, prepared);
        const Json body = co_await building;
        const std::shared_ptr<HttpClient> client = _session->client();
        // Set directly before the request: a 404 from an upload or the category list must not make
        // an existing listing look deleted.
        sendingProduct = true;
        auto sending = client->send(
            {.method = create ? QByteArray("POST") : QByteArray("PUT"),
             .path = create ? kProducts : kProducts + QLatin1Char('/') + product.remoteId,
             .headers = _session->authHeaders(),
             .body = body});
        const HttpResponse response = co_await sending;
        const std::optional<QString> id = marvu_answers::productIdOf(response.json());
        qCDebug(lcPublish) << (create ? "created" : "updated") << "marketplace product"
                           << id.value_or(QStringLiteral("(no id)"));
        // A new product without an id cannot be updated or ended later, so this counts as a
        // failure. The prepared media are returned all the same, which keeps the URLs of files
        // already uploaded. An update without an id in the answer goes on with the id already
        // known.
        if (create && !id) {
            co_return PublishResult{.success = false,
                                    .error = createNoIdError(response.body, _session->secrets()),
                                    .media = prepared};
        }
        PublishResult result{
            .success = true, .remoteId = id ? *id : product.remoteId, .media = prepared};
        // Listed without its category: said, not hidden.
        if (const QString category = product.category.trimmed();
            !category.isEmpty() && !body.contains("categories")) {
            const QString warning = QStringLiteral("category_not_found: ") + category;
            result.error = warning;
            result.warnings << warning;
        }
        co_return result;
    } catch (...) {
        PublishResult failed = failedResult(std::current_exception());
        // A creation has no earlier listing that could be missing, so only an update can set this.
        failed.remoteMissing =
            !create && sendingProduct && httpStatusOf(std::current_exception()) == 404;
        co_return failed;
    }
}

// Files are uploaded one at a time, and the result has one entry for each entry given, in the same
// order; the order of the images in the listing rests on this.
QCoro::Task<QList<LocalMedia>> MarvuConnector::_prepareMedia(QList<LocalMedia> media) {
    QList<LocalMedia> prepared;
    prepared.reserve(media.size());
    for (const LocalMedia& item : std::as_const(media)) {
        // An item that already has a URL is not uploaded again. One whose file does not exist is
        // passed on unchanged, and buildProductBody leaves it out if it has no URL.
        if (!item.remoteUrl.isEmpty() || !QFile::exists(item.localPath)) {
            prepared.append(item);
            continue;
        }
        auto uploading = _uploadToObjectStore(readWholeFile(item.localPath),
                                              QFileInfo(item.localPath).fileName(),
                                              QString::fromLatin1(contentTypeOf(item)));
        LocalMedia sent = item;
        sent.remoteUrl = co_await uploading;
        prepared.append(sent);
    }
    co_return prepared;
}

// Uploads in two steps: the marketplace is asked for an upload address, then the bytes are put
// there. The returned URL is the one the file is served from, not the one it was sent to.
QCoro::Task<QString> MarvuConnector::_uploadToObjectStore(QByteArray bytes, QString fileName,
                                                          QString contentType) {
    auto signingIn = _session->ensureToken();
    co_await signingIn;
    const std::shared_ptr<HttpClient> client = _session->client();
    auto presigning =
        client->send({.method = "POST",
                      .path = kPresign,
                      .headers = _session->authHeaders(),
                      .body = Json{{"filename", fileName}, {"filetype", contentType}}});
    const HttpResponse presigned = co_await presigning;
    const auto [uploadUrl, fileUrl] = marvu_answers::presignedOf(presigned.json());
    // The upload address is itself the permission to write, so this request goes without the
    // session's headers and the seller's token is not sent to the object store.
    const std::shared_ptr<HttpClient> store = _storeClient;
    const QByteArray length = QByteArray::number(bytes.size());
    // The content type is the one named in the presign request; a signature that covers the type
    // would not accept a different one.
    auto putting = store->send({.method = "PUT",
                                .path = uploadUrl,
                                .headers = {{"content-length", length}},
                                .body = bytes,
                                .contentType = contentType.toLatin1()});
    try {
        co_await putting;
    } catch (const HttpError& error) {
        // Without a status there was no HTTP answer to report, so the error is passed on as it is.
        // With one, the text names the step, for example "s3_upload_failed: 403".
        if (!error.status()) {
            throw;
        }
        throw AppError(QStringLiteral("s3_upload_failed: ") + QString::number(*error.status()));
    }
    co_return fileUrl;
}

// Serves both creating and updating. It is more than a conversion: it fetches the category and
// brand lists and may create the brand at the marketplace. Expects media that have been through
// _prepareMedia, since only items with a remote URL are used.
QCoro::Task<Json> MarvuConnector::buildProductBody(LocalProduct product, QList<LocalMedia> media) {
    auto resolvingCategory = _catalog.resolveCategoryId(product.category);
    const std::optional<qint64> categoryId = co_await resolvingCategory;
    auto resolvingBrand = _catalog.resolveBrandId(product.brand);
    const std::optional<qint64> brandId = co_await resolvingBrand;

    // The MSRP is the regular price only when it is above the price, so a sale price never
    // stands above the regular one.
    const double regular = product.msrp > product.price ? product.msrp : product.price;
    // Price 20 and MSRP 35 give regular 35 and sale 20; price 20 and MSRP 15 give 20 for both;
    // price 0 and MSRP 35 give 35 for both, so an unset price is not sent as a sale at 0.
    const double sale = product.price > 0 ? product.price : regular;

    Json images = Json::array();
    QSet<QString> seen;
    QString videoUrl;
    for (const LocalMedia& item : std::as_const(media)) {
        if (item.remoteUrl.isEmpty()) {
            continue;
        }
        // An image URL that occurs twice is sent once, at its first place. Only the first video is
        // kept, as the body has a single "video_url" entry for it.
        if (item.isImage() && !seen.contains(item.remoteUrl)) {
            seen.insert(item.remoteUrl);
            images.push_back(Json{{"src", item.remoteUrl}});
        } else if (item.isVideo() && videoUrl.isEmpty()) {
            videoUrl = item.remoteUrl;
        }
    }
    // Location code and video travel as key and value pairs; an empty one is left out, and the
    // array itself is sent even when it has no entries.
    Json meta = Json::array();
    if (!product.locationCode.isEmpty()) {
        meta.push_back(Json{{"key", "location_code"}, {"value", product.locationCode}});
    }
    if (!videoUrl.isEmpty()) {
        meta.push_back(Json{{"key", "video_url"}, {"value", videoUrl}});
    }

    Json body;
    body["name"] = product.title;
    body["weight"] = twoDecimals(ounces(product.weight, product.weightUnit));
    body["regular_price"] = twoDecimals(regular);
    body["sale_price"] = twoDecimals(sale);
    body["status"] = "draft";
    body["images"] = images;
    body["meta_data"] = meta;
    // A blank SKU or description leaves the key out altogether, so no empty text is sent in its
    // place.
    if (const QString sku = product.sku.trimmed(); !sku.isEmpty()) {
        body["sku"] = sku;
    }
    if (const QString description = product.description.trimmed(); !description.isEmpty()) {
        body["short_description"] = description;
    }
    // _send reads the absence of this key as "category not found" and warns about it. Adding an
    // empty list here would silence that warning.
    if (categoryId) {
        body["categories"] = Json::array({*categoryId});
    }
    if (brandId) {
        body["brand"] = *brandId;
    }
    // Size and colour each become an attribute with a single option; with neither, an empty list
    // is sent.
    Json attributes = Json::array();
    if (!product.size.isEmpty()) {
        attributes.push_back(Json{{"name", "Size"}, {"options", Json::array({product.size})}});
    }
    if (!product.color.isEmpty()) {
        attributes.push_back(Json{{"name", "Color"}, {"options", Json::array({product.color})}});
    }
    body["attributes"] = attributes;
    body["stock_quantity"] = product.stock > 0 ? product.stock : 1;
    co_return body;
}

} // namespace tessivane
