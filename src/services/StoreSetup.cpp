/*
 * Turns a typed store form into a StoreConnection and tests one live. describeStore shapes the
 * credentials by platform and signs in for marvu alone, so wrong WooCommerce or Shopify keys pass
 * it and show only in checkStore, which needs the finished connection. Neither function saves the
 * connection.
 */
#include "services/StoreSetup.h"

#include "connectors/MarvuSession.h"
#include "connectors/ShopifyConnector.h"
#include "connectors/WooCommerceConnector.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Json.h"

#include <QDateTime>
#include <QUuid>

namespace tessivane {

QCoro::Task<StoreConnection> describeStore(StorePlatform platform, StoreForm form) {
    QString baseUrl = form.baseUrl.trimmed();
    // The other platforms have no default: their blank address goes on as it is.
    if (platform == StorePlatform::marvu && baseUrl.isEmpty()) {
        baseUrl = AppConfig::marketplaceDefaultSite;
    }
    const QString key = form.key.trimmed();
    const QString secret = form.secret.trimmed();
    Json credentials;
    switch (platform) {
    case StorePlatform::marvu: {
        // Checked after trimming, so a key of spaces counts as empty and fails before any sign-in
        // starts.
        if (key.isEmpty() || secret.isEmpty()) {
            throw AppError(QStringLiteral("err_marvu_creds"));
        }
        MarvuSession marketplace(baseUrl, key, secret, std::nullopt);
        auto signingIn = marketplace.login(key, secret);
        const QString token = co_await signingIn;
        credentials = Json{{"username", key}, {"password", secret}, {"token", token}};
        break;
    }
    case StorePlatform::woocommerce:
        credentials = Json{{"consumer_key", key}, {"consumer_secret", secret}};
        // Both or neither: a user without a password, or the reverse, is dropped without an error.
        if (!form.wpUser.trimmed().isEmpty() && !form.wpAppPassword.trimmed().isEmpty()) {
            credentials["wp_user"] = form.wpUser.trimmed();
            credentials["wp_app_password"] = form.wpAppPassword.trimmed();
        }
        break;
    case StorePlatform::shopify:
        // The token goes only to a shop named by a host name.
        if (!ShopifyConnector::shopBase(baseUrl)) {
            throw AppError(QStringLiteral("invalid_shop_domain"));
        }
        // In token mode the key field is ignored and only the secret is stored.
        if (form.shopifyAccessToken) {
            credentials = Json{{"access_token", secret}};
        } else if (key.isEmpty() || secret.isEmpty()) {
            throw AppError(QStringLiteral("err_shopify_creds"));
        } else {
            credentials = Json{{"client_id", key}, {"client_secret", secret}};
        }
        break;
    }
    const QString label = form.displayName.trimmed();
    // Each call makes a fresh id, so the same form described twice gives two distinct connections.
    co_return StoreConnection{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                              .platform = platform,
                              .label = label.isEmpty() ? displayNameOf(platform) : label,
                              .baseUrl = baseUrl,
                              .credentialsJson = QString::fromStdString(credentials.dump()),
                              .createdAt = QDateTime::currentMSecsSinceEpoch()};
}

QCoro::Task<StoreCheck> checkStore(StoreConnection connection, ConnectorFactory connectors) {
    const std::unique_ptr<StoreConnector> connector = connectors(connection);
    auto testing = connector->testConnection();
    const bool reached = co_await testing;
    StoreCheck check{.reached = reached};
    // mediaReady stays empty when the store was not reached or is not WooCommerce, which differs
    // from false, a failed probe.
    if (check.reached && connection.platform == StorePlatform::woocommerce) {
        // This connector does not come from `connectors`, so a substitute factory leaves the media
        // probe untouched.
        const auto woo = WooCommerceConnector::fromStore(connection);
        auto probing = woo->testMediaUploads();
        check.mediaReady = co_await probing;
    }
    co_return check;
}

} // namespace tessivane
