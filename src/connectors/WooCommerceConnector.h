#pragma once

#include "connectors/StoreConnector.h"
#include "core/HttpClient.h"
#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

// A WordPress site with WooCommerce: products through the REST API v3 with the consumer key
// and secret in the query; images uploaded first and referred to by media id; the first video
// through the WordPress media library. The media library takes a WordPress user's application
// password when the store has one (a stock site refuses consumer keys there).
class WooCommerceConnector : public StoreConnector {
public:
    struct Credentials {
        QString consumerKey = {};
        QString consumerSecret = {};
        QString wpUser = {};
        QString wpAppPassword = {};
    };

    // One upload to the WordPress media library.
    struct WpMediaUpload {
        qint64 id = 0;
        std::optional<QString> url = std::nullopt;
    };

    WooCommerceConnector(QString baseUrl, Credentials credentials);
    // From a stored connection: credentials {"consumer_key", "consumer_secret"} and optionally
    // {"wp_user", "wp_app_password"}. Fails with "credentials_not_json" or
    // "credentials_incomplete".
    static std::unique_ptr<WooCommerceConnector> fromStore(const StoreConnection& connection);

    QCoro::Task<bool> testConnection() override;
    // Whether the media library takes this store's uploads (an application password that the
    // site accepts).
    QCoro::Task<bool> testMediaUploads();
    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;

    static Json _productBody(const LocalProduct& product, const Json& images,
                             const std::optional<QString>& videoUrl);

private:
    // The uploaded images as [{"id": …}]; the name and reason of every image left out.
    struct Images {
        Json list = Json::array();
        QStringList skipped;
    };

    QCoro::Task<PublishResult> _send(LocalProduct product, QList<LocalMedia> media, bool create);
    QCoro::Task<Images> _uploadImages(QList<LocalMedia> media);
    QCoro::Task<std::optional<QString>> _uploadFirstVideo(QList<LocalMedia> media);
    QCoro::Task<std::optional<WpMediaUpload>>
    _uploadWpMedia(QByteArray bytes, QString name, QString contentType, QString* failure = nullptr);
    QList<std::pair<QString, QString>>
    _authQuery(QList<std::pair<QString, QString>> more = {}) const;
    QByteArray _mediaAuthorization() const;

    QString _siteRoot;
    Credentials _credentials;
    std::shared_ptr<HttpClient> _rest;
    std::shared_ptr<HttpClient> _media;
};

} // namespace tessivane
