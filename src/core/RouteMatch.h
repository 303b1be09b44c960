#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace tessivane {

// The routed pages.
enum class Route { login, workstation, products, productNew, productEdit };

// A location resolved to its page, with the path parameter "id" and the query parameters.
struct RouteMatch {
    Route route = Route::workstation;
    QString path;
    QMap<QString, QString> pathParams;
    QMap<QString, QString> queryParams;

    // "/login", "/", "/products", "/products/new", "/products/:id"; anything else has no page.
    static std::optional<RouteMatch> resolve(const QString& location);
};

} // namespace tessivane
