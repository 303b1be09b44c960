/*
 * Turns category paths and tag names into the site's term ids. Both public methods clean the name
 * and hand it to _termId, which tries its memory, then a search on the site, then creation, and
 * stores the id once it has one. Categories are resolved from the root down, because each level
 * needs the id of the one above.
 */
#include "connectors/WooCommerceTerms.h"

#include "connectors/WooCommerceAnswers.h"
#include "core/AppError.h"
#include "core/HttpError.h"
#include "core/Json.h"

namespace tessivane {

using namespace woo_answers;

WooCommerceTerms::WooCommerceTerms(std::shared_ptr<HttpClient> rest, Query authQuery)
    : _rest(std::move(rest))
    , _authQuery(std::move(authQuery)) {}

// For "Shoes > Boots", Shoes is looked up under parent 0 and gives, say, 12; Boots is then looked
// up under 12, and its id is returned. Blank parts are skipped, so "Shoes > > Boots" gives the
// same result.
QCoro::Task<std::optional<qint64>> WooCommerceTerms::categoryId(QString path) {
    std::optional<qint64> id;
    for (const QString& part : path.split(QLatin1Char('>'))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        auto finding = _termId(QStringLiteral("categories"), name, id.value_or(0));
        id = co_await finding;
    }
    co_return id;
}

QCoro::Task<std::optional<qint64>> WooCommerceTerms::tagId(QString name) {
    name = name.trimmed();
    if (name.isEmpty()) {
        co_return std::nullopt;
    }
    auto finding = _termId(QStringLiteral("tags"), name, 0);
    co_return co_await finding;
}

QCoro::Task<qint64> WooCommerceTerms::_termId(QString kind, QString name, qint64 parent) {
    // The parent is part of the key because the same name may stand under different parents:
    // "categories/12/boots" and "categories/15/boots" are separate entries. Case folding lets
    // "Boots" and "BOOTS" share one.
    const QString key =
        kind + QLatin1Char('/') + QString::number(parent) + QLatin1Char('/') + name.toCaseFolded();
    if (const auto known = _known.constFind(key); known != _known.cend()) {
        co_return *known;
    }
    const bool hierarchical = kind == QLatin1String("categories");
    const QString path = QStringLiteral("products/") + kind;
    Query query = _authQuery;
    query << std::pair{QStringLiteral("search"), name}
          << std::pair{QStringLiteral("per_page"), QStringLiteral("100")};
    // Tags have no parents, so only a category search is narrowed to one level.
    if (hierarchical) {
        query << std::pair{QStringLiteral("parent"), QString::number(parent)};
    }
    const std::shared_ptr<HttpClient> rest = _rest;
    auto looking = rest->send({.path = path, .query = query});
    const HttpResponse found = co_await looking;
    std::optional<qint64> id = termIdIn(found.json(), name, parent, hierarchical);
    if (!id) {
        Json term{{"name", name}};
        // A parent of 0 means top level and is left out of the new term.
        if (parent > 0) {
            term["parent"] = parent;
        }
        try {
            auto creating =
                rest->send({.method = "POST", .path = path, .query = _authQuery, .body = term});
            const HttpResponse created = co_await creating;
            id = jsonPositiveId(created.json());
        } catch (const HttpError& error) {
            // Made meanwhile, or named with other accents or spaces: the site names its id.
            id = existingTermIdOf(error.body());
            if (!id) {
                throw;
            }
        }
    }
    if (!id) {
        throw AppError(QStringLiteral("term_not_created:") + name);
    }
    // Reached only with a real id. A failed lookup leaves no entry, so the next call asks the site
    // again.
    _known.insert(key, *id);
    co_return *id;
}

} // namespace tessivane
