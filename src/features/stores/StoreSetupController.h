#pragma once

#include "connectors/BuildConnector.h"
#include "core/StorePlatform.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the operator typed for a new store.
struct StoreForm {
    QString displayName = {};
    QString baseUrl = {};
    QString key = {};
    QString secret = {};
    // WooCommerce: a WordPress user and application password for the media library.
    QString wpUser = {};
    QString wpAppPassword = {};
};

// What the "Store connections" popup does, without its widgets: lists the stored connections,
// removes one, and adds one only after a live connection test succeeded ("Test & save").
class StoreSetupController : public QObject {
    Q_OBJECT
public:
    explicit StoreSetupController(Registry& registry, ConnectorFactory connectors = buildConnector,
                                  QObject* parent = nullptr);

    const QList<StoreConnection>& stores() const { return _stores; }
    StorePlatform platform() const { return _platform; }
    bool testing() const { return _testing; }

    // Reads the stored connections again, newest first.
    QCoro::Task<> reloadStores();
    void setPlatform(StorePlatform platform);
    // Removes a connection at once, without asking.
    QCoro::Task<> deleteStore(QString id);
    // Signs in (MARVU), tests the connection and stores it; true when it was stored. Every
    // failure is a red notice and stores nothing.
    QCoro::Task<bool> testAndSave(StoreForm form);

    // The connection the form describes, with its credentials (signing in for MARVU, at the
    // marketplace's default site unless the form names another); fails with
    // "err_marvu_creds" or the sign-in's error. Shared with the command line.
    static QCoro::Task<StoreConnection> connectionFrom(StorePlatform platform, StoreForm form);

signals:
    void storesChanged();
    void platformChanged();
    void testingChanged(bool testing);
    void notice(const QString& text, bool isError);
    // A store was saved: the form may be emptied.
    void saved();

private:
    Registry& _registry;
    ConnectorFactory _connectors;
    QList<StoreConnection> _stores;
    StorePlatform _platform = StorePlatform::woocommerce;
    bool _testing = false;
};

} // namespace tessivane
