#pragma once

#include "core/Scheduler.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

namespace tessivane {

class AppDatabase;
class CatalogService;

// On a server's catalogue, hears what the other desks changed: every `interval` it asks the
// server (AppDatabase::changedElsewhere) and has the catalogue service announce it, so a
// product saved on one desk shows on another within a second. A failed ask (the server gone)
// is logged and asked again.
class CatalogueListener : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds interval{250};

    CatalogueListener(AppDatabase& db, CatalogService& catalog,
                      std::shared_ptr<Scheduler> scheduler, QObject* parent = nullptr);
    void start();

private:
    void _schedule();
    QCoro::Task<> _listen();

    AppDatabase& _db;
    CatalogService& _catalog;
    std::shared_ptr<Scheduler> _scheduler;
};

} // namespace tessivane
