#pragma once

#include "connectors/BuildConnector.h"
#include "core/StorePlatform.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessivane {

// What the operator typed for a new store.
struct StoreForm {
    QString displayName = {};
    QString baseUrl = {};
    QString key = {};
    QString secret = {};
    // WooCommerce: a WordPress user and application password for the media library.
    QString wpUser = {};
    QString wpAppPassword = {};
    // Shopify: the secret is a fixed Admin API access token (a custom app made in the shop's
    // admin) rather than an app's client secret whose client ID is the key.
    bool shopifyAccessToken = false;
};

// What a live test of a new connection found.
struct StoreCheck {
    bool reached = false;
    // WooCommerce only: whether pictures will reach the site's media library.
    std::optional<bool> mediaReady = std::nullopt;
};

// The connection the form describes, with its credentials (signing in for MARVU, at the
// marketplace's default site unless the form names another); fails with "err_marvu_creds",
// "err_shopify_creds" (an app's client ID or secret left empty), "invalid_shop_domain" or the
// sign-in's error.
QCoro::Task<StoreConnection> describeStore(StorePlatform platform, StoreForm form);
// Whether the connection's credentials reach its store (and, for WooCommerce, its media
// library).
QCoro::Task<StoreCheck> checkStore(StoreConnection connection,
                                   ConnectorFactory connectors = buildConnector);

} // namespace tessivane
