#pragma once

#include "connectors/OrderFeed.h"
#include "connectors/ShopifyAccess.h"
#include "connectors/ShopifyAnswers.h"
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

// A Shopify shop through the Admin API of kShopifyApiVersion: products, their variant, images and
// metafields over REST, videos through staged uploads and the product's media over GraphQL, the
// stock through the inventory levels of the shop's primary location. Signs in with an app's
// client credentials (tokens renewed as they expire, and once after a 401) or a fixed Admin API
// token (see ShopifyTokens); either must grant write_products, write_inventory, read_locations
// and read_orders.
class ShopifyConnector : public StoreConnector, public OrderFeed {
public:
    ShopifyConnector(const QString& baseUrl, ShopifyCredentials credentials);
    // From a stored connection: credentials {"client_id", "client_secret"} (an app's) or
    // {"access_token"} (a custom app made in the shop's admin). Fails with
    // "credentials_not_json" or "credentials_incomplete".
    static std::unique_ptr<ShopifyConnector> fromStore(const StoreConnection& connection);

    // "https://" and the shop's domain as typed, without a leading scheme and without any
    // "/"; none when what is left is not a host name (with an optional port).
    static std::optional<QString> shopBase(const QString& typed);

    QCoro::Task<bool> testConnection() override;
    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    // Through the GraphQL product variants search by SKU.
    QCoro::Task<SkuSearch> findBySku(QString sku) override;
    // The product's status becomes "draft": off the sales channels, kept in the shop.
    QCoro::Task<PublishResult> endListing(LocalProduct product) override;
    // orders.json of every status updated since then, 250 a page; `next` is the Link header's
    // page_info.
    QCoro::Task<OrderPage> ordersPage(qint64 sinceMs, QString next) override;

    // The photos to send: a picture the listing has already (its address among `listed`) by
    // its id, a file at hand as an attachment, otherwise by its remote URL; the photos in the
    // order of the payloads.
    struct ImagePayloads {
        Json images = Json::array();
        QList<LocalMedia> photos;
    };
    static ImagePayloads
    _buildImagePayloads(const QList<LocalMedia>& media,
                        const QList<shopify_answers::ListedImage>& listed = {});
    static Json _productBody(const LocalProduct& product, const Json& images);
    static Json _updateBody(const LocalProduct& product, const Json& images);
    // What an update sends to the product's variant: price, compare-at price, SKU, weight.
    static Json _variantUpdateBody(const LocalProduct& product, qint64 variantId);
    static QString _videoMime(const QString& path);

private:
    // The media a send gave the shop, with their addresses, and what the shop refused.
    struct Sent {
        QList<LocalMedia> media;
        QStringList warnings;
    };
    // A send that went through: the photos with the shop's addresses, the videos, and what the
    // shop refused of them.
    static PublishResult sentResult(const QString& remoteId, const QList<LocalMedia>& photos,
                                    const Sent& videos);
    // Uploads the videos (on an update only those without the shop's address yet) and names
    // the first in the product's metafield.
    QCoro::Task<Sent> _attachVideos(QList<LocalMedia> media, QString remoteId, bool update);
    // The video's address, or why the shop refused it (`refusal`); GraphQL errors of the
    // answer's top level throw.
    QCoro::Task<std::optional<QString>> _uploadProductVideo(QString path, QString remoteId,
                                                            QString* refusal);
    // A GraphQL request; top-level errors (which arrive with HTTP 200) throw
    // "graphql_errors: …".
    QCoro::Task<Json> _graphqlCall(Json body);
    // The variant's stock at the shop's primary location.
    QCoro::Task<> _setStock(Json variant, qint64 stock);
    QCoro::Task<std::optional<QString>> _primaryLocation();
    void _requireShop() const;
    // Sends with the shop's token, renewed once after a 401 when it is an app's, and notes the
    // API version of the answer.
    QCoro::Task<HttpResponse> _send(std::shared_ptr<HttpClient> client, HttpRequest request);

    std::optional<QString> _base;
    ShopifyCredentials _credentials;
    // The token of the latest request, which the shop's answers must not repeat.
    QString _token;
    std::shared_ptr<HttpClient> _rest;
    std::shared_ptr<HttpClient> _graphql;
    std::shared_ptr<HttpClient> _staged;
};

} // namespace tessivane
