#pragma once

#include "core/HttpClient.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tessivane {

// A WooCommerce site's product categories and tags by name. The site reads only the ids of a
// product's terms, so each name is looked up (exactly, letter case aside), created when the
// site has none, and remembered for the life of this object.
class WooCommerceTerms {
public:
    using Query = QList<std::pair<QString, QString>>;

    // `rest` is the wc/v3 client; `authQuery` the consumer key and secret.
    WooCommerceTerms(std::shared_ptr<HttpClient> rest, Query authQuery);

    // The id of the last category of a path "A > B > C", each name under the one before it;
    // none for an empty path. Failures of the site propagate.
    QCoro::Task<std::optional<qint64>> categoryId(QString path);
    // The id of the tag with that name; none for an empty name.
    QCoro::Task<std::optional<qint64>> tagId(QString name);

private:
    // The id of the term `name` under `parent` in "categories" or "tags".
    QCoro::Task<qint64> _termId(QString kind, QString name, qint64 parent);

    std::shared_ptr<HttpClient> _rest;
    Query _authQuery;
    QHash<QString, qint64> _known;
};

} // namespace tessivane
