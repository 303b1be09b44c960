#pragma once

#include "core/RouteMatch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessivane {

// Holds the current location. Every navigation replaces it (there is no back stack) after
// asking the redirect; refresh() asks the redirect again for the current location.
class Router : public QObject {
    Q_OBJECT
public:
    using Redirect = std::function<std::optional<QString>(const QString& path)>;

    explicit Router(Redirect redirect, const QString& initialLocation = QStringLiteral("/"));

    const QString& location() const { return _location; }
    // The page of the current location; none when no route matches it.
    const std::optional<RouteMatch>& match() const { return _match; }

    void go(const QString& location);
    void refresh();

signals:
    void locationChanged();

private:
    Redirect _redirect;
    QString _location;
    std::optional<RouteMatch> _match;
};

} // namespace tessivane
