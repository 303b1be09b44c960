#include "connectors/WooCommerceTerms.h"

#include "connectors/StoreErrors.h"
#include "core/AppError.h"
#include "core/HttpError.h"
#include "core/Json.h"

namespace tessivane {

namespace {

// WordPress keeps "&", "<", ">", quotes as entities in term names.
QString decodeEntities(QString name) {
    for (const auto& [entity, plain] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
          std::pair{"&#039;", "'"}, std::pair{"&amp;", "&"}}) {
        name.replace(QLatin1String(entity), QLatin1String(plain));
    }
    return name;
}

// The term of a list answer named `name` under `parent` (tags have no parent).
std::optional<qint64> matching(const Json& list, const QString& name, qint64 parent,
                               bool hierarchical) {
    if (!list.is_array()) {
        return std::nullopt;
    }
    for (const Json& term : list) {
        const QString termName = decodeEntities(jsonMemberText(term, "name").value_or(QString()));
        const qint64 termParent = jsonPositiveId(term, "parent").value_or(0);
        if (termName.compare(name, Qt::CaseInsensitive) == 0 &&
            (!hierarchical || termParent == parent)) {
            if (const auto id = jsonPositiveId(term)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

} // namespace

WooCommerceTerms::WooCommerceTerms(std::shared_ptr<HttpClient> rest, Query authQuery)
    : _rest(std::move(rest))
    , _authQuery(std::move(authQuery)) {}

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
    if (hierarchical) {
        query << std::pair{QStringLiteral("parent"), QString::number(parent)};
    }
    const std::shared_ptr<HttpClient> rest = _rest;
    auto looking = rest->send({.path = path, .query = query});
    const HttpResponse found = co_await looking;
    std::optional<qint64> id = matching(found.json(), name, parent, hierarchical);
    if (!id) {
        Json term{{"name", name}};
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
            const Json answer = parseJson(error.body());
            if (jsonMemberText(answer, "code") != QStringLiteral("term_exists") ||
                !answer.contains("data")) {
                throw;
            }
            id = jsonPositiveId(answer["data"], "resource_id");
        }
    }
    if (!id) {
        throw AppError(QStringLiteral("term_not_created:") + name);
    }
    _known.insert(key, *id);
    co_return *id;
}

} // namespace tessivane
