/*
 * Parses a location into its path and decoded query values, then picks the page by comparing the
 * path, exact matches first.
 */
#include "core/RouteMatch.h"

#include <QUrl>
#include <QUrlQuery>

namespace tessivane {

std::optional<RouteMatch> RouteMatch::resolve(const QString& location) {
    const QUrl url(location);
    RouteMatch match;
    match.path = url.path();
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // A repeated query name keeps its last value.
        match.queryParams.insert(name, value);
    }
    const QString& path = match.path;
    if (path == QLatin1String("/login")) {
        match.route = Route::login;
    } else if (path == QLatin1String("/")) {
        match.route = Route::workstation;
    } else if (path == QLatin1String("/products")) {
        match.route = Route::products;
    } else if (path == QLatin1String("/products/new")) {
        match.route = Route::productNew;
    } else if (path.startsWith(QLatin1String("/products/")) && path.count(QLatin1Char('/')) == 2 &&
               path.size() > int(sizeof("/products/") - 1)) {
        // For /products/42 there are two slashes and 12 characters, more than the 10 of the
        // prefix, so the id is 42; /products/ alone fails the length test.
        match.route = Route::productEdit;
        match.pathParams.insert(QStringLiteral("id"), path.mid(int(sizeof("/products/") - 1)));
    } else {
        return std::nullopt;
    }
    return match;
}

} // namespace tessivane
