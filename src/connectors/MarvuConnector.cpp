#include "connectors/MarvuConnector.h"

#include "connectors/StoreErrors.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/FileBytes.h"
#include "core/LogCategories.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <chrono>

namespace tessivane {

namespace {

const QString kSignIn = QStringLiteral("/wp-json/api/flutter_user/generate_auth_cookie/");
const QString kCurrentUser = QStringLiteral("/wp-json/api/flutter_user/get_currentuserinfo");
const QString kBrands = QStringLiteral("/wp-json/marvu/v1/brands");
const QString kCategories = QStringLiteral("/wp-json/marvu/v1/categories");
const QString kColors = QStringLiteral("/wp-json/marvu/v1/colors");
const QString kSizes = QStringLiteral("/wp-json/marvu/v1/sizes");
const QString kBySku = QStringLiteral("/wp-json/marvu/v1/products/by-sku");
const QString kProducts = QStringLiteral("/wp-json/marvu/v1/products");
const QString kPresign = QStringLiteral("/wp-json/marvu/v1/s3/presigned-url");

const std::pair<QString, QString> kInsecure{QStringLiteral("insecure"), QStringLiteral("cool")};

HttpClient::Options siteOptions(const QString& siteRoot, const QStringList& secrets) {
    HttpClient::Options options;
    options.secrets = secrets;
    options.baseUrl = QUrl(siteRoot);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(120);
    options.credentialHeaders << "User-Cookie";
    return options;
}

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

double ounces(double weight, const QString& unit) {
    if (unit == QLatin1String("oz")) {
        return weight;
    }
    if (unit == QLatin1String("kg")) {
        return weight / 0.028349523125;
    }
    if (unit == QLatin1String("g")) {
        return weight / 28.349523125;
    }
    return weight * 16;
}

// A positive whole number written in `text`, if there is one.
std::optional<qint64> positiveId(const std::optional<QString>& text) {
    bool ok = false;
    const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

std::optional<QString> extractId(const Json& answer) {
    auto id = jsonMemberText(answer, "id");
    if (!id) {
        id = jsonMemberText(answer, "product_id");
    }
    return id && !id->isEmpty() ? id : std::nullopt;
}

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

MarvuConnector::MarvuConnector(QString baseUrl, QString username, QString password,
                               std::optional<QString> token)
    : _username(std::move(username))
    , _password(std::move(password))
    , _token(std::move(token)) {
    _siteRoot = baseUrl.isEmpty() ? AppConfig::marketplaceDefaultSite : baseUrl;
    while (_siteRoot.endsWith(QLatin1Char('/'))) {
        _siteRoot.chop(1);
    }
    _client = std::make_shared<HttpClient>(
        siteOptions(_siteRoot, {_password, _token.value_or(QString())}));
    _storeClient = std::make_shared<HttpClient>(HttpClient::Options{});
}

std::unique_ptr<MarvuConnector> MarvuConnector::fromStore(const StoreConnection& connection) {
    const Json credentials = parseJson(connection.credentialsJson.toUtf8());
    if (!credentials.is_object()) {
        throw AppError(QStringLiteral("credentials_not_json"));
    }
    return std::make_unique<MarvuConnector>(
        connection.baseUrl, jsonMemberText(credentials, "username").value_or(QString()),
        jsonMemberText(credentials, "password").value_or(QString()),
        jsonMemberText(credentials, "token"));
}

QMap<QByteArray, QByteArray> MarvuConnector::_authHeaders() const {
    QMap<QByteArray, QByteArray> headers{{"Content-Type", "application/json"}};
    if (_token && !_token->isEmpty()) {
        headers.insert("User-Cookie", _token->toUtf8());
    }
    return headers;
}

QCoro::Task<QString> MarvuConnector::login(QString username, QString password) {
    const std::shared_ptr<HttpClient> client = _client;
    auto signingIn = client->send({.method = "POST",
                                   .path = kSignIn,
                                   .query = {kInsecure},
                                   .body = Json{{"username", username}, {"password", password}},
                                   .secrets = {password}});
    const HttpResponse response = co_await signingIn;
    const Json answer = response.json();
    if (!answer.is_object()) {
        throw AppError(QStringLiteral("login_invalid_response"));
    }
    if (const auto status = jsonMemberText(answer, "status");
        status && *status != QLatin1String("ok")) {
        for (const char* member : {"error", "message"}) {
            if (const auto text = jsonMemberText(answer, member); text && !text->isEmpty()) {
                throw AppError(*text);
            }
        }
        throw AppError(QStringLiteral("login_failed"));
    }
    const QString cookie = jsonMemberText(answer, "cookie").value_or(QString());
    if (cookie.isEmpty()) {
        throw AppError(QStringLiteral("login_no_cookie"));
    }
    const auto user = answer.find("user");
    if (user != answer.end() && user->is_object()) {
        const auto capabilities = user->find("capabilities");
        if (capabilities != user->end() && capabilities->is_object()) {
            static const QSet<QString> sellers{
                QStringLiteral("seller"), QStringLiteral("wcfm_vendor"),
                QStringLiteral("shop_manager"), QStringLiteral("administrator")};
            bool seller = false;
            for (const auto& [name, value] : capabilities->items()) {
                seller = seller || sellers.contains(QString::fromStdString(name));
            }
            if (!seller) {
                throw AppError(QStringLiteral("not_vendor"));
            }
        }
    }
    co_return QString::fromLatin1(cookie.toUtf8().toBase64());
}

QCoro::Task<QString> MarvuConnector::ensureToken() {
    if (_token && !_token->isEmpty()) {
        // A copy: co_return moves from a non-const lvalue.
        co_return static_cast<const QString&>(*_token);
    }
    auto signingIn = login(_username, _password);
    const QString token = co_await signingIn;
    _token = token;
    co_return token;
}

QCoro::Task<bool> MarvuConnector::testConnection() {
    try {
        auto signingIn = ensureToken();
        const QString token = co_await signingIn;
        const std::shared_ptr<HttpClient> client = _client;
        auto asking = client->send(
            {.path = kCurrentUser, .query = {kInsecure, {QStringLiteral("token"), token}}});
        const HttpResponse response = co_await asking;
        const Json answer = response.json();
        if (answer.is_object() && (jsonMemberText(answer, "status") == QStringLiteral("error") ||
                                   answer.contains("code"))) {
            co_return false;
        }
        co_return response.status == 200;
    } catch (...) {
        qCDebug(lcPublish) << "marketplace connection test failed:"
                           << _err(std::current_exception());
    }
    co_return false;
}

QCoro::Task<PublishResult> MarvuConnector::createProduct(LocalProduct product,
                                                         QList<LocalMedia> media) {
    auto sending = _send(std::move(product), std::move(media), true);
    co_return co_await sending;
}

QCoro::Task<PublishResult> MarvuConnector::updateProduct(LocalProduct product,
                                                         QList<LocalMedia> media) {
    const bool create = product.remoteId.isEmpty();
    auto sending = _send(std::move(product), std::move(media), create);
    co_return co_await sending;
}

QCoro::Task<PublishResult> MarvuConnector::_send(LocalProduct product, QList<LocalMedia> media,
                                                 bool create) {
    try {
        auto signingIn = ensureToken();
        co_await signingIn;
        auto preparing = _prepareMedia(media);
        const QList<LocalMedia> prepared = co_await preparing;
        auto building = _buildProductBody(product, prepared);
        const Json body = co_await building;
        const std::shared_ptr<HttpClient> client = _client;
        auto sending = client->send(
            {.method = create ? QByteArray("POST") : QByteArray("PUT"),
             .path = create ? kProducts : kProducts + QLatin1Char('/') + product.remoteId,
             .headers = _authHeaders(),
             .body = body});
        const HttpResponse response = co_await sending;
        const std::optional<QString> id = extractId(response.json());
        qCDebug(lcPublish) << (create ? "created" : "updated") << "marketplace product"
                           << id.value_or(QStringLiteral("(no id)"));
        if (create && !id) {
            co_return PublishResult{.success = false,
                                    .error = QStringLiteral("create_no_id: ") +
                                             redactSecrets(QString::fromUtf8(response.body),
                                                           {_password, _token.value_or(QString())}),
                                    .media = prepared};
        }
        co_return PublishResult{
            .success = true, .remoteId = id ? *id : product.remoteId, .media = prepared};
    } catch (...) {
        co_return PublishResult{.success = false, .error = _err(std::current_exception())};
    }
}

QCoro::Task<QList<LocalMedia>> MarvuConnector::_prepareMedia(QList<LocalMedia> media) {
    QList<LocalMedia> prepared;
    prepared.reserve(media.size());
    for (const LocalMedia& item : std::as_const(media)) {
        if (!item.remoteUrl.isEmpty() || !QFile::exists(item.localPath)) {
            prepared.append(item);
            continue;
        }
        auto uploading =
            _uploadToS3(readWholeFile(item.localPath), QFileInfo(item.localPath).fileName(),
                        QString::fromLatin1(contentTypeOf(item)));
        LocalMedia sent = item;
        sent.remoteUrl = co_await uploading;
        prepared.append(sent);
    }
    co_return prepared;
}

QCoro::Task<QString> MarvuConnector::_uploadToS3(QByteArray bytes, QString fileName,
                                                 QString contentType) {
    auto signingIn = ensureToken();
    co_await signingIn;
    const std::shared_ptr<HttpClient> client = _client;
    auto presigning =
        client->send({.method = "POST",
                      .path = kPresign,
                      .headers = _authHeaders(),
                      .body = Json{{"filename", fileName}, {"filetype", contentType}}});
    const HttpResponse presigned = co_await presigning;
    const Json answer = presigned.json();
    if (!answer.is_object()) {
        throw AppError(QStringLiteral("presign_invalid"));
    }
    const QString uploadUrl = jsonMemberText(answer, "upload_url").value_or(QString());
    if (uploadUrl.isEmpty()) {
        throw AppError(QStringLiteral("presign_no_url"));
    }
    const QString fileUrl = jsonMemberText(answer, "file_url").value_or(QString());
    if (fileUrl.isEmpty()) {
        throw AppError(QStringLiteral("presign_no_file_url"));
    }
    const std::shared_ptr<HttpClient> store = _storeClient;
    const QByteArray length = QByteArray::number(bytes.size());
    auto putting = store->send({.method = "PUT",
                                .path = uploadUrl,
                                .headers = {{"content-length", length}},
                                .body = bytes,
                                .contentType = contentType.toLatin1()});
    try {
        co_await putting;
    } catch (const HttpError& error) {
        if (!error.status()) {
            throw;
        }
        throw AppError(QStringLiteral("s3_upload_failed: ") + QString::number(*error.status()));
    }
    co_return fileUrl;
}

QCoro::Task<Json> MarvuConnector::_getArray(QString path) {
    const std::shared_ptr<HttpClient> client = _client;
    auto fetching = client->send({.path = path});
    const HttpResponse response = co_await fetching;
    const Json answer = response.json();
    co_return answer.is_array() ? answer : Json::array();
}

QCoro::Task<QList<Json>> MarvuConnector::fetchBrands() {
    auto fetching = _getArray(kBrands);
    const Json list = co_await fetching;
    QList<Json> brands;
    for (const Json& entry : list) {
        if (entry.is_object()) {
            brands.append(entry);
        }
    }
    co_return brands;
}

QCoro::Task<QList<Json>> MarvuConnector::fetchCategories() {
    auto fetching = _getArray(kCategories);
    const Json list = co_await fetching;
    QList<Json> categories;
    for (const Json& entry : list) {
        if (entry.is_object()) {
            categories.append(entry);
        }
    }
    co_return categories;
}

namespace {

QStringList namesOf(const Json& list) {
    QStringList names;
    for (const Json& entry : list) {
        const QString name =
            MarvuConnector::decodeEntities(jsonMemberText(entry, "name").value_or(QString()));
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

} // namespace

QCoro::Task<QStringList> MarvuConnector::fetchColorNames() {
    auto fetching = _getArray(kColors);
    const Json list = co_await fetching;
    co_return namesOf(list);
}

QCoro::Task<QStringList> MarvuConnector::fetchSizeNames() {
    auto fetching = _getArray(kSizes);
    const Json list = co_await fetching;
    co_return namesOf(list);
}

QCoro::Task<std::optional<Json>> MarvuConnector::fetchProductBySku(QString sku) {
    try {
        auto signingIn = ensureToken();
        co_await signingIn;
        const std::shared_ptr<HttpClient> client = _client;
        auto fetching = client->send(
            {.path = kBySku, .query = {{QStringLiteral("sku"), sku}}, .headers = _authHeaders()});
        int status = 0;
        QByteArray body;
        try {
            const HttpResponse response = co_await fetching;
            status = response.status;
            body = response.body;
        } catch (const HttpError& error) {
            // Every answer below 500 is read; a missing product is a 404.
            if (!error.status() || *error.status() >= 500) {
                throw;
            }
            status = *error.status();
            body = error.body();
        }
        const Json answer = parseJson(body);
        if (status != 404 && answer.is_object()) {
            co_return answer;
        }
    } catch (...) {
        qCDebug(lcPublish) << "marketplace SKU look-up failed:" << _err(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<QString> MarvuConnector::nextAvailableSkuRemote(QString base) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) {
        co_return base;
    }
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = trimmed + QLatin1Char('-') + QString::number(n);
        auto looking = fetchProductBySku(candidate);
        if (!co_await looking) {
            co_return candidate;
        }
    }
    co_return trimmed + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<std::optional<Json>> MarvuConnector::createBrand(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    auto signingIn = ensureToken();
    co_await signingIn;
    const std::shared_ptr<HttpClient> client = _client;
    auto creating = client->send({.method = "POST",
                                  .path = kBrands,
                                  .headers = _authHeaders(),
                                  .body = Json{{"name", trimmed}}});
    const HttpResponse response = co_await creating;
    const Json answer = response.json();
    co_return answer.is_object() ? std::optional(answer) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuConnector::resolveCategoryId(QString category) {
    const QString whole = category.trimmed();
    if (whole.isEmpty()) {
        co_return std::nullopt;
    }
    const QString leaf =
        whole.contains(QLatin1Char('>')) ? whole.section(QLatin1Char('>'), -1).trimmed() : whole;
    auto fetching = fetchCategories();
    const QList<Json> categories = co_await fetching;
    for (const bool ignoreCase : {false, true}) {
        const Qt::CaseSensitivity sensitivity =
            ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (const Json& entry : categories) {
            const QString name = decodeEntities(jsonMemberText(entry, "name").value_or(QString()));
            if (name.compare(leaf, sensitivity) == 0 || name.compare(whole, sensitivity) == 0) {
                if (const auto id = positiveId(jsonMemberText(entry, "id"))) {
                    co_return id;
                }
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> MarvuConnector::resolveBrandId(QString brand) {
    const QString wanted = brand.trimmed();
    if (wanted.isEmpty()) {
        co_return std::nullopt;
    }
    auto fetching = fetchBrands();
    const QList<Json> brands = co_await fetching;
    for (const Json& entry : brands) {
        const QString name = decodeEntities(jsonMemberText(entry, "name").value_or(QString()));
        if (name.toLower() == wanted.toLower()) {
            if (const auto id = positiveId(jsonMemberText(entry, "id"))) {
                co_return id;
            }
        }
    }
    try {
        auto creating = createBrand(wanted);
        const std::optional<Json> created = co_await creating;
        if (created) {
            co_return positiveId(jsonMemberText(*created, "id"));
        }
    } catch (...) {
        qCDebug(lcPublish) << "marketplace brand not created:" << _err(std::current_exception());
    }
    co_return std::nullopt;
}

QString MarvuConnector::decodeEntities(QString name) {
    return name.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"));
}

QCoro::Task<Json> MarvuConnector::_buildProductBody(LocalProduct product, QList<LocalMedia> media) {
    auto resolvingCategory = resolveCategoryId(product.category);
    const std::optional<qint64> categoryId = co_await resolvingCategory;
    auto resolvingBrand = resolveBrandId(product.brand);
    const std::optional<qint64> brandId = co_await resolvingBrand;

    // The MSRP is the regular price only when it is above the price, so a sale price never
    // stands above the regular one.
    const double regular = product.msrp > product.price ? product.msrp : product.price;
    const double sale = product.price > 0 ? product.price : regular;

    Json images = Json::array();
    QSet<QString> seen;
    QString videoUrl;
    for (const LocalMedia& item : std::as_const(media)) {
        if (item.remoteUrl.isEmpty()) {
            continue;
        }
        if (item.isImage() && !seen.contains(item.remoteUrl)) {
            seen.insert(item.remoteUrl);
            images.push_back(Json{{"src", item.remoteUrl}});
        } else if (item.isVideo() && videoUrl.isEmpty()) {
            videoUrl = item.remoteUrl;
        }
    }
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
    if (const QString sku = product.sku.trimmed(); !sku.isEmpty()) {
        body["sku"] = sku;
    }
    if (const QString description = product.description.trimmed(); !description.isEmpty()) {
        body["short_description"] = description;
    }
    if (categoryId) {
        body["categories"] = Json::array({*categoryId});
    }
    if (brandId) {
        body["brand"] = *brandId;
    }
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

QString MarvuConnector::_err(const std::exception_ptr& error) {
    return storeErrorText(error);
}

} // namespace tessivane
