/*
 * Turns local products, photos and videos into Shopify Admin API requests, and the shop's answers
 * into publish results, order pages and SKU matches. Requests to the shop go through one signed
 * send, which takes its token from the shared token store; the upload of a video's bytes goes
 * through a separate client set up without credentials. A publish runs in a fixed order, product,
 * then variant and stock, then videos, because each later step needs ids from the product's
 * answer. Publishing, ending a listing and the SKU search turn exceptions into result values,
 * while the connection test and the order pages let them reach the caller.
 */
#include "connectors/ShopifyConnector.h"

#include "connectors/FailedSend.h"
#include "connectors/ShopifyAccess.h"
#include "connectors/ShopifyAnswers.h"
#include "connectors/ShopifyDocuments.h"
#include "connectors/StoreErrors.h"
#include "core/AppError.h"
#include "core/DecimalText.h"
#include "core/FileBytes.h"
#include "core/LogCategories.h"
#include "core/ShopifyApiVersion.h"
#include "core/WeightUnit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace tessivane {

using namespace shopify_answers;

namespace {

// Without a base the client is still built, only with no base URL, so a badly typed shop address
// does not fail here. One of the two secrets may be blank, depending on how the connection signs
// in, and blanks are not registered.
HttpClient::Options apiOptions(const std::optional<QString>& base, std::chrono::seconds connect,
                               const ShopifyCredentials& credentials) {
    HttpClient::Options options;
    if (base) {
        options.baseUrl =
            QUrl(*base + QStringLiteral("/admin/api/") + QLatin1String(kShopifyApiVersion));
    }
    options.connectTimeout = connect;
    options.credentialHeaders << "X-Shopify-Access-Token";
    for (const QString& secret : {credentials.accessToken, credentials.clientSecret}) {
        if (!secret.isEmpty()) {
            options.secrets << secret;
        }
    }
    return options;
}

// An empty list becomes "no value", so a result tells "no addresses to report" apart from a list
// of media.
std::optional<QList<LocalMedia>> sentOrNone(const QList<LocalMedia>& sent) {
    return sent.isEmpty() ? std::nullopt : std::optional(sent);
}

} // namespace

// The members are initialised in the order the class declares them, so `_base` and `_credentials`
// must stay declared before the clients that are built from them. The clients read `_credentials`
// and not the parameter, which has been moved from by then. GraphQL gets twice the connect timeout
// of REST. The staged client has default options: the upload address comes complete from the shop,
// and no token belongs there.
ShopifyConnector::ShopifyConnector(const QString& baseUrl, ShopifyCredentials credentials)
    : _base(shopBase(baseUrl))
    , _credentials(std::move(credentials))
    , _rest(std::make_shared<HttpClient>(apiOptions(_base, std::chrono::seconds(60), _credentials)))
    , _graphql(
          std::make_shared<HttpClient>(apiOptions(_base, std::chrono::seconds(120), _credentials)))
    , _staged(std::make_shared<HttpClient>(HttpClient::Options{})) {}

std::unique_ptr<ShopifyConnector> ShopifyConnector::fromStore(const StoreConnection& connection) {
    const Json credentials = parseJson(connection.credentialsJson.toUtf8());
    if (!credentials.is_object()) {
        throw AppError(QStringLiteral("credentials_not_json"));
    }
    // A member that is missing or is not a string reads as empty text, so {"client_id": 5} counts
    // the same as no client_id.
    const auto text = [&](const char* member) {
        const auto found = credentials.find(member);
        return found != credentials.end() && found->is_string() ? jsonText(*found) : QString();
    };
    ShopifyCredentials signIn{.accessToken = text("access_token"),
                              .clientId = text("client_id"),
                              .clientSecret = text("client_secret")};
    // App credentials need their secret as well. Otherwise the JSON itself is asked for
    // access_token, because the text read above is empty both for a missing member and for one of
    // the wrong type.
    const bool complete = signIn.appCredentials() ? !signIn.clientSecret.isEmpty()
                                                  : credentials.contains("access_token") &&
                                                        credentials["access_token"].is_string();
    if (!complete) {
        throw AppError(QStringLiteral("credentials_incomplete"));
    }
    return std::make_unique<ShopifyConnector>(connection.baseUrl, std::move(signIn));
}

// The result is https even when http was typed. "demo/" gives the host "demo", while "demo/admin"
// gives none, since slashes are removed only from the end.
std::optional<QString> ShopifyConnector::shopBase(const QString& typed) {
    QString domain = typed.trimmed();
    for (const char* scheme : {"http://", "https://"}) {
        if (domain.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            // Only one scheme is taken off; a second one left in the text fails the host pattern,
            // because of its slashes.
            domain.remove(0, static_cast<int>(qstrlen(scheme)));
            break;
        }
    }
    // The typed text without its scheme may end in "/"; anything else than a host name (a
    // path, a user, a space) would send the token to a place the operator did not mean.
    while (domain.endsWith(QLatin1Char('/'))) {
        domain.chop(1);
    }
    // Each dot-separated label starts and ends with a letter or digit and has hyphens only inside,
    // so "my-shop" passes and "-shop" or "a..b" does not. Empty text fails too, as at least one
    // character is required. The pattern is static, so it is built once.
    static const QRegularExpression host(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*"
        "(:[0-9]{1,5})?$"));
    if (!host.match(domain).hasMatch()) {
        return std::nullopt;
    }
    return QStringLiteral("https://") + domain;
}

// `_send` dereferences `_base` without looking, so this check has to come before an operation's
// first request.
void ShopifyConnector::_requireShop() const {
    if (!_base) {
        throw AppError(QStringLiteral("invalid_shop_domain"));
    }
}

// Client and request are taken by value, so they live in the coroutine's frame while it is
// suspended, and the same request can be sent a second time. With app credentials a first 401
// reports the token as refused and goes round again; a second 401 is thrown to the caller. With a
// fixed token the first 401 is thrown at once, since there is nothing to renew.
QCoro::Task<HttpResponse> ShopifyConnector::_send(std::shared_ptr<HttpClient> client,
                                                  HttpRequest request) {
    ShopifyTokens& tokens = ShopifyTokens::shared();
    request.headers.insert("Content-Type", "application/json");
    // A token that expired early, or was taken back, is renewed once before the shop's 401
    // stands.
    for (int attempt = 0;; ++attempt) {
        // The token is asked for inside the loop, so the second attempt signs with whatever the
        // store gives after the refusal. This also keeps the wait outside the catch handler, where
        // C++ does not allow co_await.
        auto signing = tokens.token(*_base, _credentials);
        _token = co_await signing;
        request.headers.insert("X-Shopify-Access-Token", _token.toUtf8());
        bool renew = false;
        try {
            auto sending = client->send(request);
            const HttpResponse response = co_await sending;
            noteShopifyApiVersion(response.header("X-Shopify-API-Version"));
            co_return response;
        } catch (const HttpError& error) {
            renew = _credentials.appCredentials() && attempt == 0 && error.status() == 401;
            if (!renew) {
                throw;
            }
        }
        tokens.refused(*_base, _credentials, _token);
    }
}

// Only the last suffix counts, in any case: "clip.final.MOV" is video/quicktime. Any other suffix,
// or none, is sent as mp4.
QString ShopifyConnector::_videoMime(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("webm")) {
        return QStringLiteral("video/webm");
    }
    if (extension == QLatin1String("mov")) {
        return QStringLiteral("video/quicktime");
    }
    return QStringLiteral("video/mp4");
}

// `images` and `photos` grow in step: entry i of one describes entry i of the other.
// `photoAddresses` relies on this when it pairs the shop's images with the photos by position.
ShopifyConnector::ImagePayloads
ShopifyConnector::_buildImagePayloads(const QList<LocalMedia>& media,
                                      const QList<ListedImage>& listed) {
    ImagePayloads payloads;
    for (const LocalMedia& item : media) {
        if (!item.isImage()) {
            continue;
        }
        const auto known =
            std::find_if(listed.begin(), listed.end(), [&](const ListedImage& image) {
                // A photo without an address must not match a listed image whose address is empty
                // too, hence the first test.
                return !item.remoteUrl.isEmpty() && image.src == item.remoteUrl;
            });
        // The order of the cases matters. A photo the listing already has goes by id even when its
        // file is at hand, so it is not uploaded again; a local file comes before a remote
        // address.
        if (known != listed.end()) {
            payloads.images.push_back({{"id", known->id}});
        } else if (!item.localPath.isEmpty() && QFileInfo::exists(item.localPath)) {
            // The whole file is read into memory and carried in the JSON body as base64, which
            // takes four characters for every three bytes.
            payloads.images.push_back(
                {{"attachment", QString::fromLatin1(readWholeFile(item.localPath).toBase64())},
                 {"filename", QFileInfo(item.localPath).fileName()}});
        } else if (!item.remoteUrl.isEmpty()) {
            payloads.images.push_back({{"src", item.remoteUrl}});
        } else {
            // A photo with neither a file nor an address is left out of both lists, which keeps
            // their positions aligned.
            continue;
        }
        payloads.photos.append(item);
    }
    return payloads;
}

namespace {

// Empty parts are dropped before joining: size "M", no color and location "A3" give "M, loc:A3".
QString tagsOf(const LocalProduct& product) {
    QStringList tags;
    for (const QString& tag :
         {product.size, product.color,
          product.locationCode.isEmpty() ? QString()
                                         : QStringLiteral("loc:") + product.locationCode}) {
        if (!tag.isEmpty()) {
            tags << tag;
        }
    }
    return tags.join(QStringLiteral(", "));
}

// The key is still sent for an empty text, with null as its value, so an update also speaks for a
// brand or category that is now blank.
Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text);
}

} // namespace

// Builds a product with a single variant, which holds the price, SKU, weight and stock.
Json ShopifyConnector::_productBody(const LocalProduct& product, const Json& images) {
    // The unit the product is weighed in ("g", "kg", "oz" or "lb"); the figure goes as it is.
    Json variant;
    variant["price"] = twoDecimals(product.price);
    // An MSRP of 25 over a price of 20 is sent as the compare-at price; 20 over 20 is left out, as
    // there is no reduction to show.
    if (product.msrp > product.price) {
        variant["compare_at_price"] = twoDecimals(product.msrp);
    }
    variant["sku"] = product.sku;
    variant["weight"] = product.weight;
    // A unit name that is not recognised falls back to pounds.
    variant["weight_unit"] =
        weightUnitName(weightUnitNamed(product.weightUnit).value_or(WeightUnit::lb));
    // Has the shop itself track the variant's stock, which the inventory level set after creation
    // depends on.
    variant["inventory_management"] = "shopify";
    variant["inventory_quantity"] = product.stock;
    Json p;
    p["title"] = product.title;
    p["body_html"] = product.description;
    p["vendor"] = textOrNull(product.brand);
    p["product_type"] = textOrNull(product.category);
    p["tags"] = tagsOf(product);
    p["status"] = "active";
    p["variants"] = Json::array({variant});
    if (!images.empty()) {
        p["images"] = images;
    }
    return Json{{"product", p}};
}

// Carries only what belongs to the product. Price, SKU and weight go out with
// `_variantUpdateBody`, and the stock with `_setStock`.
Json ShopifyConnector::_updateBody(const LocalProduct& product, const Json& images) {
    bool numeric = false;
    // The id is stored as text but sent as a number: "42" becomes 42, and text that is not a whole
    // number becomes null.
    const qint64 id = product.remoteId.toLongLong(&numeric);
    Json p;
    p["id"] = numeric ? Json(id) : Json(nullptr);
    p["title"] = product.title;
    p["body_html"] = product.description;
    p["vendor"] = textOrNull(product.brand);
    p["product_type"] = textOrNull(product.category);
    p["tags"] = tagsOf(product);
    // A listing ended earlier goes back on sale.
    p["status"] = "active";
    // With no photo to send the key is left out, so the request says nothing about the listing's
    // pictures. An empty array would instead ask for a listing without any.
    if (!images.empty()) {
        p["images"] = images;
    }
    return Json{{"product", p}};
}

Json ShopifyConnector::_variantUpdateBody(const LocalProduct& product, qint64 variantId) {
    Json variant;
    variant["id"] = variantId;
    variant["price"] = twoDecimals(product.price);
    // null takes an old compare-at price away when the MSRP no longer tops the price.
    variant["compare_at_price"] =
        product.msrp > product.price ? Json(twoDecimals(product.msrp)) : Json(nullptr);
    variant["sku"] = product.sku;
    variant["weight"] = product.weight;
    variant["weight_unit"] =
        weightUnitName(weightUnitNamed(product.weightUnit).value_or(WeightUnit::lb));
    return Json{{"variant", variant}};
}

// Gives false for a status other than 200 that came back as a response; errors thrown by the send
// reach the caller. The scopes are asked for by a full address, because that endpoint lies outside
// the versioned API path the client's base URL points to.
QCoro::Task<bool> ShopifyConnector::testConnection() {
    _requireShop();
    const std::shared_ptr<HttpClient> rest = _rest;
    auto asking = _send(rest, {.path = QStringLiteral("shop.json")});
    const HttpResponse response = co_await asking;
    if (response.status != 200) {
        co_return false;
    }
    // A token that cannot publish is refused now rather than at its first publish.
    auto scoping =
        _send(rest, {.path = *_base + QStringLiteral("/admin/oauth/access_scopes.json")});
    const HttpResponse scopes = co_await scoping;
    const QStringList missing = missingScopes(scopes.json());
    if (!missing.isEmpty()) {
        throw AppError(QStringLiteral("missing_scopes:") + missing.join(QStringLiteral(", ")));
    }
    co_return true;
}

namespace {

// The photos sent with the addresses the shop gave them: its images in the order they were
// sent, when it kept every one.
QList<LocalMedia> photoAddresses(const QList<LocalMedia>& photos, const Json& product) {
    const QList<ListedImage> images = imagesOf(product);
    QList<LocalMedia> sent;
    // Pairing is by position, so once the counts differ any pair could be wrong. With 3 photos
    // sent and 2 images in the answer, no photo address is reported at all.
    if (images.size() != photos.size()) {
        return sent;
    }
    for (qsizetype i = 0; i < photos.size(); ++i) {
        LocalMedia photo = photos[i];
        photo.remoteUrl = images[i].src;
        sent.append(photo);
    }
    return sent;
}

} // namespace

PublishResult ShopifyConnector::sentResult(const QString& remoteId, const QList<LocalMedia>& photos,
                                           const Sent& videos) {
    PublishResult result{.success = true,
                         .remoteId = remoteId,
                         .media = sentOrNone(photos + videos.media),
                         .warnings = videos.warnings};
    // What the shop refused of a send that went through is said, not hidden.
    if (!videos.warnings.isEmpty()) {
        // `error` is filled while `success` stays true, so a caller has to judge by `success` and
        // not by whether `error` is empty.
        result.error = videos.warnings.join(QStringLiteral("; "));
    }
    return result;
}

QCoro::Task<PublishResult> ShopifyConnector::createProduct(LocalProduct product,
                                                           QList<LocalMedia> media) {
    // Declared outside the try block so that the catch handler can still see the id of a product
    // that was created before a later step failed.
    std::optional<QString> remoteId;
    try {
        _requireShop();
        const ImagePayloads images = _buildImagePayloads(media);
        const Json body = _productBody(product, images.images);
        const std::shared_ptr<HttpClient> rest = _rest;
        auto creating =
            _send(rest, {.method = "POST", .path = QStringLiteral("products.json"), .body = body});
        const HttpResponse response = co_await creating;
        const Json created = productOf(response.json());
        remoteId = jsonMemberText(created, "id");
        // An answer without an id counts as a failure even though the request went through,
        // because nothing could address the product afterwards. The token goes along because the
        // error text is built from the shop's raw answer.
        if (!remoteId || remoteId->isEmpty()) {
            co_return PublishResult{.success = false,
                                    .error = createNoIdError(response.body, {_token})};
        }
        qCDebug(lcPublish) << "created Shopify product" << *remoteId;
        // The variant comes from the creation's answer, which names the inventory item whose level
        // is set here. A failure throws and makes the publish a failed one, with the id kept.
        auto stocking = _setStock(firstVariant(created), product.stock);
        co_await stocking;
        // With `update` false, a video whose file is at hand is uploaded even if it already has an
        // address, since this product is new and has no media yet.
        auto attaching = _attachVideos(media, *remoteId, false);
        const Sent videos = co_await attaching;
        co_return sentResult(*remoteId, photoAddresses(images.photos, created), videos);
    } catch (...) {
        // A product created before the failure keeps its id, so the next publish updates it.
        PublishResult failed = failedResult(std::current_exception());
        failed.remoteId = remoteId;
        co_return failed;
    }
}

QCoro::Task<PublishResult> ShopifyConnector::updateProduct(LocalProduct product,
                                                           QList<LocalMedia> media) {
    // Without an id there is nothing to update, so the product is published as new and that result
    // is returned unchanged.
    if (product.remoteId.isEmpty()) {
        auto creating = createProduct(std::move(product), std::move(media));
        co_return co_await creating;
    }
    // Until the shop has shown the product, a 404 means the listing is gone.
    bool found = false;
    try {
        _requireShop();
        const std::shared_ptr<HttpClient> rest = _rest;
        const QString path =
            QStringLiteral("products/") + product.remoteId + QStringLiteral(".json");
        auto reading = _send(rest, {.path = path});
        const HttpResponse listedAnswer = co_await reading;
        found = true;
        // The pictures the listing has keep their ids: the shop neither fetches them again nor
        // loses their alt texts.
        const ImagePayloads images =
            _buildImagePayloads(media, imagesOf(productOf(listedAnswer.json())));
        auto updating = _send(
            rest, {.method = "PUT", .path = path, .body = _updateBody(product, images.images)});
        const HttpResponse response = co_await updating;
        const Json updated = productOf(response.json());
        // Taken from the update's answer and used twice below: its id addresses the variant, and
        // its inventory item receives the stock.
        const Json variant = firstVariant(updated);
        const std::optional<QString> variantId = jsonMemberText(variant, "id");
        if (!jsonMemberText(updated, "id") || !variantId || variantId->isEmpty()) {
            co_return PublishResult{.success = false,
                                    .error = updateNoIdError(response.body, {_token})};
        }
        // What a buyer pays, the SKU and the weight live on the variant, not on the product.
        auto pricing =
            _send(rest, {.method = "PUT",
                         .path = QStringLiteral("variants/") + *variantId + QStringLiteral(".json"),
                         .body = _variantUpdateBody(product, variantId->toLongLong())});
        // The answer is not read; a refusal arrives as an exception. The product's own changes are
        // in the shop by then and are not rolled back.
        co_await pricing;
        auto stocking = _setStock(variant, product.stock);
        co_await stocking;
        auto attaching = _attachVideos(media, product.remoteId, true);
        const Sent videos = co_await attaching;
        co_return sentResult(product.remoteId, photoAddresses(images.photos, updated), videos);
    } catch (...) {
        PublishResult failed = failedResult(std::current_exception());
        // A 404 on the first read sets this. A 404 on a later request, say for the variant, does
        // not, because the product has been seen and `found` is true.
        failed.remoteMissing = !found && httpStatusOf(std::current_exception()) == 404;
        co_return failed;
    }
}

QCoro::Task<SkuSearch> ShopifyConnector::findBySku(QString sku) {
    try {
        _requireShop();
        // A value of the search syntax in quotes, its quotes and backslashes escaped.
        QString quoted = sku;
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled as well. The SKU A"1 becomes the query sku:"A\"1".
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        auto asking = _graphqlCall(
            Json{{"query", shopifyDocument(ShopifyDocument::variantsBySku)},
                 {"variables", {{"query", QStringLiteral("sku:\"") + quoted + QLatin1Char('"')}}}});
        const Json answer = co_await asking;
        // The answer is read against the SKU as given, not the escaped form, which exists only for
        // the query text.
        co_return skuSearchOf(answer, sku);
    } catch (...) {
        co_return failedSearch(std::current_exception());
    }
}

// Sends just the id and the new status, so the request leaves the title, pictures and variant
// unmentioned.
QCoro::Task<PublishResult> ShopifyConnector::endListing(LocalProduct product) {
    try {
        _requireShop();
        bool numeric = false;
        const qint64 id = product.remoteId.toLongLong(&numeric);
        const std::shared_ptr<HttpClient> rest = _rest;
        auto ending = _send(
            rest,
            {.method = "PUT",
             .path = QStringLiteral("products/") + product.remoteId + QStringLiteral(".json"),
             .body = Json{
                 {"product", {{"id", numeric ? Json(id) : Json(nullptr)}, {"status", "draft"}}}}});
        const HttpResponse response = co_await ending;
        if (!jsonMemberText(productOf(response.json()), "id")) {
            co_return PublishResult{.success = false,
                                    .error = updateNoIdError(response.body, {_token})};
        }
        co_return PublishResult{.success = true, .remoteId = product.remoteId};
    } catch (...) {
        PublishResult failed = failedResult(std::current_exception());
        // No earlier read is consulted, unlike in an update: the request addresses the product
        // itself, so a 404 is taken to mean that it is gone.
        failed.remoteMissing = httpStatusOf(std::current_exception()) == 404;
        co_return failed;
    }
}

QCoro::Task<Json> ShopifyConnector::_graphqlCall(Json body) {
    const std::shared_ptr<HttpClient> graphql = _graphql;
    auto asking =
        _send(graphql,
              {.method = "POST", .path = QStringLiteral("graphql.json"), .body = std::move(body)});
    const HttpResponse response = co_await asking;
    const Json answer = response.json();
    // Only top-level errors are caught here. A mutation's own userErrors sit inside the data and
    // are left to the caller, as `_uploadProductVideo` does with `userErrorsOf`.
    if (const QStringList errors = graphqlErrorsOf(answer); !errors.isEmpty()) {
        throw AppError(QStringLiteral("graphql_errors: ") + errors.join(QStringLiteral("; ")));
    }
    co_return answer;
}

// Sets an absolute level and not a difference, so sending the same stock twice ends at the same
// figure.
QCoro::Task<> ShopifyConnector::_setStock(Json variant, qint64 stock) {
    const std::optional<QString> item = jsonMemberText(variant, "inventory_item_id");
    auto locating = _primaryLocation();
    const std::optional<QString> location = co_await locating;
    if (!item || !location) {
        // Either id may be missing: the variant named no inventory item, or the shop has no
        // location. Throwing makes the publish fail instead of reporting success with an unset
        // stock.
        throw AppError(QStringLiteral("stock_not_set"));
    }
    const std::shared_ptr<HttpClient> rest = _rest;
    auto setting = _send(rest, {.method = "POST",
                                .path = QStringLiteral("inventory_levels/set.json"),
                                .body = Json{{"location_id", location->toLongLong()},
                                             {"inventory_item_id", item->toLongLong()},
                                             {"available", stock}}});
    co_await setting;
}

QCoro::Task<OrderPage> ShopifyConnector::ordersPage(qint64 sinceMs, QString next) {
    QList<std::pair<QString, QString>> query{
        {QStringLiteral("limit"), QStringLiteral("250")},
        {QStringLiteral("fields"),
         QStringLiteral("id,name,updated_at,cancelled_at,financial_status,line_items")}};
    // An empty `next` asks for the first page, so passing one back after the last page would start
    // the reading over. `sinceMs` matters only here; later pages continue from their page_info.
    if (next.isEmpty()) {
        // Without "any" the shop would list open orders only, and closed or cancelled ones would
        // not show up. The time is sent in UTC in whole seconds, the rest cut off: 1500 ms asks
        // from second 1, so the window starts slightly early rather than late.
        query << std::pair{QStringLiteral("status"), QStringLiteral("any")}
              << std::pair{QStringLiteral("updated_at_min"),
                           QDateTime::fromMSecsSinceEpoch(sinceMs, QTimeZone::utc())
                               .toString(Qt::ISODate)};
    } else {
        // A page after the first takes nothing but its page_info, the size and the fields.
        query << std::pair{QStringLiteral("page_info"), next};
    }
    const std::shared_ptr<HttpClient> rest = _rest;
    auto asking = _send(rest, {.path = QStringLiteral("orders.json"), .query = query});
    const HttpResponse response = co_await asking;
    // An unreadable answer throws instead of passing for an empty page, which would look like
    // there being no orders.
    std::optional<OrderPage> read = ordersOf(response.json());
    if (!read) {
        throw AppError(QStringLiteral("orders_unreadable"));
    }
    read->next = nextPageInfoOf(response.header("Link"));
    co_return *read;
}

// Reads shop.json on each call, as nothing is remembered between calls. Gives none when the shop
// has no location either, which `_setStock` turns into an error.
QCoro::Task<std::optional<QString>> ShopifyConnector::_primaryLocation() {
    const std::shared_ptr<HttpClient> rest = _rest;
    auto asking = _send(rest, {.path = QStringLiteral("shop.json")});
    const HttpResponse shop = co_await asking;
    if (const auto primary = primaryLocationOf(shop.json())) {
        co_return primary;
    }
    // A shop that names no primary location keeps its stock at its first one.
    auto listing = _send(rest, {.path = QStringLiteral("locations.json")});
    const HttpResponse locations = co_await listing;
    co_return firstLocationOf(locations.json());
}

// Goes through the videos in order, uploads those that need it and puts the first usable address
// into the metafield. A video the shop refuses becomes a warning and the next one is tried,
// whereas an exception from an upload ends the loop and fails the publish.
QCoro::Task<ShopifyConnector::Sent> ShopifyConnector::_attachVideos(QList<LocalMedia> media,
                                                                    QString remoteId, bool update) {
    Sent sent;
    std::optional<QString> chosen;
    for (const LocalMedia& item : std::as_const(media)) {
        if (!item.isVideo()) {
            continue;
        }
        // On an update a video with the shop's address is on the product already.
        const bool attached = update && !item.remoteUrl.isEmpty();
        // On an update, a video with both an address and a file is not uploaded again. On a
        // creation the same video is, and its address is used only when the file is gone.
        if (!attached && !item.localPath.isEmpty() && QFileInfo::exists(item.localPath)) {
            QString refusal;
            // The coroutine writes through this pointer while it runs, so `refusal` has to outlive
            // the wait; it does, as a local of this suspended frame.
            auto uploading = _uploadProductVideo(item.localPath, remoteId, &refusal);
            const std::optional<QString> url = co_await uploading;
            if (url && !url->isEmpty()) {
                LocalMedia uploaded = item;
                uploaded.remoteUrl = *url;
                sent.media.append(uploaded);
                // The first address in list order wins. On an update with A already on the product
                // and B new, A is chosen at its turn, and B is uploaded but does not replace it.
                if (!chosen) {
                    chosen = url;
                }
            } else {
                sent.warnings << QStringLiteral("video_refused: ") +
                                     QFileInfo(item.localPath).fileName() + QStringLiteral(": ") +
                                     refusal;
            }
        } else if (!item.remoteUrl.isEmpty() && !chosen) {
            // The video is not added to `sent.media`, which lists only what this call uploaded.
            chosen = item.remoteUrl;
        }
    }
    if (!chosen || chosen->isEmpty()) {
        co_return sent;
    }
    // The metafield is an extra on top of the attached videos, so a failure here is logged and the
    // result stands.
    try {
        const std::shared_ptr<HttpClient> rest = _rest;
        auto tagging = _send(rest, {.method = "POST",
                                    .path = QStringLiteral("products/") + remoteId +
                                            QStringLiteral("/metafields.json"),
                                    .body = Json{{"metafield",
                                                  {{"namespace", "custom"},
                                                   {"key", "video_url"},
                                                   {"type", "single_line_text_field"},
                                                   {"value", *chosen}}}}});
        co_await tagging;
    } catch (const std::exception& error) {
        qCDebug(lcPublish) << "Shopify video metafield not set:" << error.what();
    }
    co_return sent;
}

// Works in three steps that depend on each other: the shop names an upload target, the bytes go
// there, and the product is then told to take its media from the target's resource address.
// `refusal` is written only where the result is none.
QCoro::Task<std::optional<QString>>
ShopifyConnector::_uploadProductVideo(QString path, QString remoteId, QString* refusal) {
    const QString name = QFileInfo(path).fileName();
    const QString mime = _videoMime(path);
    const QByteArray bytes = readWholeFile(path);
    auto staging = _graphqlCall(
        Json{{"query", shopifyDocument(ShopifyDocument::stagedUploads)},
             {"variables",
              {{"input", Json::array({{{"filename", name},
                                       {"mimeType", mime},
                                       {"httpMethod", "POST"},
                                       {"resource", "VIDEO"},
                                       {"fileSize", QString::number(bytes.size())}}})}}}});
    const Json staged = co_await staging;
    const std::optional<StagedTarget> target = stagedTargetOf(staged);
    if (!target) {
        const QStringList refused = userErrorsOf(staged, "stagedUploadsCreate", "userErrors");
        *refusal = refused.isEmpty() ? QStringLiteral("no upload target")
                                     : refused.join(QStringLiteral("; "));
        co_return std::nullopt;
    }
    QList<HttpFormPart> form;
    // The target's own parameters are passed on as received and ahead of the file, since storage
    // that takes signed form posts expects the file to be the last field.
    for (const auto& [parameter, value] : target->parameters) {
        form.append({.name = parameter, .data = value.toUtf8()});
    }
    form.append({.name = QStringLiteral("file"),
                 .data = bytes,
                 .fileName = name,
                 .mimeType = mime.toLatin1()});
    const std::shared_ptr<HttpClient> store = _staged;
    auto uploading = store->send({.method = "POST", .path = target->url, .body = form});
    // The answer is not used, but the upload has to finish before the product is pointed at the
    // resource address.
    co_await uploading;

    const QString productId = remoteId.startsWith(QLatin1String("gid://"))
                                  ? remoteId
                                  : QStringLiteral("gid://shopify/Product/") + remoteId;
    auto attaching =
        _graphqlCall(Json{{"query", shopifyDocument(ShopifyDocument::productUpdateMedia)},
                          {"variables",
                           {{"product", {{"id", productId}}},
                            {"media", Json::array({{{"originalSource", target->resourceUrl},
                                                    {"mediaContentType", "VIDEO"}}})}}}});
    const Json attached = co_await attaching;
    if (const QStringList refused = userErrorsOf(attached, "productUpdate", "userErrors");
        !refused.isEmpty()) {
        *refusal = refused.join(QStringLiteral("; "));
        co_return std::nullopt;
    }
    // When the answer names no source for the new media, the address of the uploaded resource
    // stands in, so an accepted video still has one to report.
    co_return createdMediaSourceOf(attached).value_or(target->resourceUrl);
}

} // namespace tessivane
