#pragma once

#include "services/AppUpdateInfo.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace tessivane {

class Registry;

// What the about panel does: the manual update check and opening the vendor's web site.
class AboutController : public QObject {
    Q_OBJECT
public:
    // Shows an available update and completes when the operator is done with it.
    using Offer = std::function<QCoro::Task<>(AppUpdateInfo)>;

    explicit AboutController(Registry& registry, QObject* parent = nullptr);

    // The Shopify API version the program asks for, and the one the shops answered with when
    // it differs.
    QString shopifyApiLine() const;

    bool checking() const { return _checking; }

    // Asks for an update, offering a version skipped earlier again: an available one goes to
    // `offer` (and is waited for); otherwise a notice says the program is up to date or that
    // the check failed.
    QCoro::Task<> checkUpdate(Offer offer);
    // Opens the vendor's web site in the browser; a failure is ignored.
    QCoro::Task<> openWeb();

signals:
    void checkingChanged(bool checking);
    void notice(const QString& text, bool isError);

private:
    void _setChecking(bool checking);

    Registry& _registry;
    bool _checking = false;
};

} // namespace tessivane
