/*
 * Polls the server for products changed on other desks and passes their ids to the catalogue
 * service. start() arms a timer, _listen() asks once and then arms it again, so the pause counts
 * from the end of one ask and a slow answer delays the next.
 */
#include "services/CatalogueListener.h"

#include "core/LogCategories.h"
#include "data/AppDatabase.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tessivane {

CatalogueListener::CatalogueListener(AppDatabase& db, CatalogService& catalog,
                                     std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent)
    , _db(db)
    , _catalog(catalog)
    , _scheduler(std::move(scheduler)) {}

void CatalogueListener::start() {
    _schedule();
}

void CatalogueListener::_schedule() {
    _scheduler->after(interval, this, [this] { auto listening = _listen(); });
}

QCoro::Task<> CatalogueListener::_listen() {
    const QPointer<CatalogueListener> self(this);
    QStringList changed;
    try {
        auto asking = _db.changedElsewhere();
        changed = co_await asking;
    } catch (const std::exception& error) {
        qCWarning(lcDatabase) << "the catalogue server did not say what changed:" << error.what();
    }
    // The listener may be destroyed during the await, so no member is touched before this check.
    if (!self) {
        co_return;
    }
    if (!changed.isEmpty()) {
        changed.removeDuplicates();
        _catalog.heardFromElsewhere(changed);
    }
    _schedule();
}

} // namespace tessivane
