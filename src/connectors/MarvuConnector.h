#pragma once

#include "connectors/StoreConnector.h"
#include "core/HttpClient.h"
#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

// The MARVU marketplace (a WordPress site): sign-in through its user plug-in, catalogue lists,
// products by SKU, and products created as drafts with their media uploaded through presigned
// object-store URLs. The token is the Base64 form of the sign-in cookie, sent as "User-Cookie".
class MarvuConnector : public StoreConnector {
public:
    MarvuConnector(QString baseUrl, QString username, QString password,
                   std::optional<QString> token);
    // From a stored connection: credentials {"username", "password", "token"}; an empty base
    // URL is the marketplace's default site. Fails with "credentials_not_json".
    static std::unique_ptr<MarvuConnector> fromStore(const StoreConnection& connection);

    const QString& siteRoot() const { return _siteRoot; }
    const std::optional<QString>& token() const { return _token; }

    // Signs in and returns the token; fails with a code ("login_failed", "not_vendor", …) or
    // the HTTP client's error.
    QCoro::Task<QString> login(QString username, QString password);
    // The token, signing in first when there is none; kept for this connector's life.
    QCoro::Task<QString> ensureToken();

    QCoro::Task<bool> testConnection() override;
    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;

    // The catalogue lists; HTTP errors reach the caller, an answer that is not an array is
    // an empty list.
    QCoro::Task<QList<Json>> fetchBrands();
    QCoro::Task<QList<Json>> fetchCategories();
    QCoro::Task<QStringList> fetchColorNames();
    QCoro::Task<QStringList> fetchSizeNames();
    // The marketplace's product with that SKU, or none (also on any failure).
    QCoro::Task<std::optional<Json>> fetchProductBySku(QString sku);
    // The first of base-1 … base-9999 that the marketplace does not know.
    QCoro::Task<QString> nextAvailableSkuRemote(QString base);
    QCoro::Task<std::optional<Json>> createBrand(QString name);
    QCoro::Task<std::optional<qint64>> resolveCategoryId(QString category);
    QCoro::Task<std::optional<qint64>> resolveBrandId(QString brand);

    // "&amp;", "&lt;" and "&gt;" decoded, in that order.
    static QString decodeEntities(QString name);
    // The product body, member by member in the marketplace's order.
    QCoro::Task<Json> _buildProductBody(LocalProduct product, QList<LocalMedia> media);
    // The text of a failure: the marketplace's own message where its answer has one.
    static QString _err(const std::exception_ptr& error);

private:
    QCoro::Task<PublishResult> _send(LocalProduct product, QList<LocalMedia> media, bool create);
    QCoro::Task<QList<LocalMedia>> _prepareMedia(QList<LocalMedia> media);
    QCoro::Task<QString> _uploadToS3(QByteArray bytes, QString fileName, QString contentType);
    QCoro::Task<Json> _getArray(QString path);
    QMap<QByteArray, QByteArray> _authHeaders() const;

    QString _siteRoot;
    QString _username;
    QString _password;
    std::optional<QString> _token;
    std::shared_ptr<HttpClient> _client;
    // The object store's: no base address, default timeouts.
    std::shared_ptr<HttpClient> _storeClient;
};

} // namespace tessivane
