#include "core/Router.h"

#include <QUrl>

namespace tessivane {

namespace {

// A redirect chain longer than this is a loop; the last location stands.
constexpr int kMaxRedirects = 8;

} // namespace

Router::Router(Redirect redirect, const QString& initialLocation)
    : _redirect(std::move(redirect)) {
    go(initialLocation);
}

void Router::go(const QString& location) {
    QString target = location;
    for (int i = 0; i < kMaxRedirects; ++i) {
        const auto next = _redirect(QUrl(target).path());
        if (!next || *next == target) {
            break;
        }
        target = *next;
    }
    if (target == _location) {
        return;
    }
    _location = target;
    _match = RouteMatch::resolve(target);
    emit locationChanged();
}

void Router::refresh() {
    go(_location);
}

} // namespace tessivane
