#pragma once

#include "core/StorePlatform.h"
#include "data/StoreConnection.h"
#include "services/StoreSetup.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the "Store connections" popup does, without its widgets: lists the stored connections,
// removes one, and adds one only after a live connection test succeeded ("Test & save").
class StoreSetupController : public QObject {
    Q_OBJECT
public:
    explicit StoreSetupController(Registry& registry, QObject* parent = nullptr);

    const QList<StoreConnection>& stores() const { return _stores; }
    StorePlatform platform() const { return _platform; }
    bool testing() const { return _testing; }

    // Reads the stored connections again from the catalogue, newest first.
    QCoro::Task<> reloadStores();
    // Every store's sales now; what they brought goes to the application log.
    QCoro::Task<> syncSales();
    void setPlatform(StorePlatform platform);
    // Removes a connection at once, without asking.
    QCoro::Task<> deleteStore(QString id);
    // Signs in (MARVU), tests the connection and stores it; true when it was stored. Every
    // failure is a red notice and stores nothing.
    QCoro::Task<bool> testAndSave(StoreForm form);

signals:
    void storesChanged();
    void platformChanged();
    void testingChanged(bool testing);
    void notice(const QString& text, bool isError);
    // A store was saved: the form may be emptied.
    void saved();

private:
    Registry& _registry;
    QList<StoreConnection> _stores;
    StorePlatform _platform = StorePlatform::woocommerce;
    bool _testing = false;
};

} // namespace tessivane
