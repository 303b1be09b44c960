#pragma once

#include "connectors/OrderFeed.h"
#include "connectors/StoreConnector.h"
#include "connectors/WooCommerceAnswers.h"
#include "connectors/WooCommerceTerms.h"
#include "core/HttpClient.h"
#include "core/Json.h"
#include "core/WeightUnit.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

// A WordPress site with WooCommerce: products through the REST API v3 with the consumer key
// and secret in the query; images uploaded first and referred to by media id (on an update the
// listing's own pictures by theirs); categories and the brand tag by term id; the first video
// through the WordPress media library. The media library takes a WordPress user's application
// password when the store has one (a stock site refuses consumer keys there).
class WooCommerceConnector : public StoreConnector, public OrderFeed {
public:
    struct Credentials {
        QString consumerKey = {};
        QString consumerSecret = {};
        QString wpUser = {};
        QString wpAppPassword = {};
    };

    WooCommerceConnector(QString baseUrl, Credentials credentials);
    // From a stored connection: credentials {"consumer_key", "consumer_secret"} and optionally
    // {"wp_user", "wp_app_password"}. Fails with "credentials_not_json" or
    // "credentials_incomplete".
    static std::unique_ptr<WooCommerceConnector> fromStore(const StoreConnection& connection);

    // Reads one product, then proves write access with an empty batch (which changes
    // nothing): a read-only key fails with "woo_key_read_only".
    QCoro::Task<bool> testConnection() override;
    // Whether the media library takes this store's uploads (an application password that the
    // site accepts).
    QCoro::Task<bool> testMediaUploads();
    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    // Through "products?sku=".
    QCoro::Task<SkuSearch> findBySku(QString sku) override;
    // The product becomes a draft with no stock: out of the shop, kept in the site.
    QCoro::Task<PublishResult> endListing(LocalProduct product) override;
    // "orders?modified_after=…&dates_are_gmt=true", 100 a page by id (a page stays where it is
    // while orders change); `next` is the page number.
    QCoro::Task<OrderPage> ordersPage(qint64 sinceMs, QString next) override;

    // What the product body is made of besides the product.
    struct BodyParts {
        Json images = Json::array();
        std::optional<QString> videoUrl = std::nullopt;
        std::optional<qint64> categoryId = std::nullopt;
        std::optional<qint64> tagId = std::nullopt;
        // The site's weight unit; needed only for a weight above 0.
        std::optional<WeightUnit> siteWeightUnit = std::nullopt;
        // An update clears a sale that ended and never sends an empty picture list.
        bool update = false;
    };

    static Json _productBody(const LocalProduct& product, const BodyParts& parts);

private:
    // The images as [{"id": …}]; those uploaded now with their addresses; the name and reason
    // of every image left out, or of a video the site refused.
    struct Images {
        Json list = Json::array();
        QList<LocalMedia> sent;
        QStringList skipped;
    };

    QCoro::Task<PublishResult> _send(LocalProduct product, QList<LocalMedia> media, bool create);
    // One create or update; a create refused for a SKU another product holds names it in
    // `owner`.
    QCoro::Task<PublishResult> _sendOnce(LocalProduct product, QList<LocalMedia> media, bool create,
                                         std::optional<qint64>* owner);
    // The site's weight unit, read once.
    QCoro::Task<WeightUnit> _siteWeightUnit();
    // The listing's pictures: address → media id.
    QCoro::Task<QHash<QString, qint64>> _listedImages(QString remoteId);
    QCoro::Task<Images> _uploadImages(QList<LocalMedia> media, QHash<QString, qint64> listed);
    // The first video with its address (uploaded now, or known before).
    QCoro::Task<std::optional<LocalMedia>> _uploadFirstVideo(QList<LocalMedia> media,
                                                             QStringList* refused);
    QCoro::Task<std::optional<woo_answers::MediaUpload>>
    _uploadWpMedia(QByteArray bytes, QString name, QString contentType, QString* failure = nullptr);
    QList<std::pair<QString, QString>>
    _authQuery(const QList<std::pair<QString, QString>>& more = {}) const;
    QByteArray _mediaAuthorization() const;

    QString _siteRoot;
    Credentials _credentials;
    std::shared_ptr<HttpClient> _rest;
    std::shared_ptr<HttpClient> _media;
    std::optional<WooCommerceTerms> _terms;
    std::optional<WeightUnit> _weightUnit;
};

} // namespace tessivane
