#pragma once

#include "connectors/MarvuCatalogClient.h"
#include "connectors/MarvuSession.h"
#include "connectors/StockCheck.h"
#include "connectors/StoreConnector.h"
#include "core/HttpClient.h"
#include "core/Json.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane {

// Publishing to the MARVU marketplace: products are created as drafts, their media uploaded
// first through presigned object-store URLs, their category and brand named by the ids the
// catalogue gives. Signing in is the session's, catalogue look-ups the catalogue client's.
class MarvuConnector : public StoreConnector, public StockCheck {
public:
    explicit MarvuConnector(std::shared_ptr<MarvuSession> session);
    MarvuConnector(const QString& baseUrl, QString username, QString password,
                   std::optional<QString> token);
    // From a stored connection (see MarvuSession::fromStore).
    static std::unique_ptr<MarvuConnector> fromStore(const StoreConnection& connection);

    MarvuSession& session() const { return *_session; }
    MarvuCatalogClient& catalog() { return _catalog; }

    QCoro::Task<bool> testConnection() override;
    QCoro::Task<PublishResult> createProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    QCoro::Task<PublishResult> updateProduct(LocalProduct product,
                                             QList<LocalMedia> media) override;
    // Through "products/by-sku".
    QCoro::Task<SkuSearch> findBySku(QString sku) override;
    // The product's stock becomes 0 through its product update (see the definition).
    QCoro::Task<PublishResult> endListing(LocalProduct product) override;
    // Through "products/by-sku": the marketplace lists no orders to its vendors.
    QCoro::Task<StoreStock> stockOf(QString sku) override;

    // The product body, member by member in the marketplace's order.
    QCoro::Task<Json> buildProductBody(LocalProduct product, QList<LocalMedia> media);

private:
    QCoro::Task<PublishResult> _send(LocalProduct product, QList<LocalMedia> media, bool create);
    QCoro::Task<QList<LocalMedia>> _prepareMedia(QList<LocalMedia> media);
    QCoro::Task<QString> _uploadToObjectStore(QByteArray bytes, QString fileName,
                                              QString contentType);

    std::shared_ptr<MarvuSession> _session;
    MarvuCatalogClient _catalog;
    // The object store's: no base address, default timeouts.
    std::shared_ptr<HttpClient> _storeClient;
};

} // namespace tessivane
