#pragma once

#include "core/SharedResult.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>

namespace tessivane {

// How the connector signs in at a shop: a fixed Admin API access token (a custom app made in
// the shop's admin, as shops made them until 2026), or an app's client ID and secret from the
// Dev Dashboard, exchanged for tokens that expire (the client credentials grant).
struct ShopifyCredentials {
    QString accessToken = {};
    QString clientId = {};
    QString clientSecret = {};

    bool appCredentials() const { return !clientId.isEmpty(); }
};

// The access tokens of this run, kept in memory only: one per shop and app, asked for when
// there is none, when the one held expires within `renewalMargin`, and again once the shop
// refused it; readers that ask at once share one exchange. A refused exchange fails with
// "shopify_app_refused:" and what the shop said (its "error_description" or "error"), or the
// HTTP failure when the shop could not be reached.
class ShopifyTokens {
public:
    static constexpr std::chrono::minutes renewalMargin{5};

    // The tokens of this program.
    static ShopifyTokens& shared();

    // A token for the app at the shop ("https://" and its domain); a fixed token as it is.
    QCoro::Task<QString> token(QString shopBase, ShopifyCredentials credentials);
    // The shop refused `token` (401): the next reader exchanges again.
    void refused(const QString& shopBase, const ShopifyCredentials& credentials,
                 const QString& token);
    // How many exchanges were asked for, over the run.
    int exchanges() const { return _exchanges; }

private:
    struct Issued {
        QString token;
        // Milliseconds since the epoch; 0 when the shop gave no lifetime.
        qint64 expiresAt = 0;
    };
    struct Held {
        Issued issued;
        std::shared_ptr<SharedResult<Issued>> pending;
    };
    static QString keyOf(const QString& shopBase, const ShopifyCredentials& credentials);
    static QCoro::Task<Issued> exchange(QString shopBase, ShopifyCredentials credentials);

    QHash<QString, Held> _held;
    int _exchanges = 0;
};

} // namespace tessivane
