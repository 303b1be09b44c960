#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the operator typed for a shop server.
struct ServerForm {
    QString host = {};
    QString port = {};
    QString database = {};
    QString user = {};
    QString password = {};
    QString caFile = {};
    // The folder the desks share for photos and videos; empty: this computer's data folder.
    QString mediaFolder = {};
};

// What the settings' "Catalogue" section does: says which catalogue this computer works on,
// and chooses this computer's file or a shop server (tested first: its schema is made or
// upgraded then). A choice takes effect when the program starts again.
class CatalogueController : public QObject {
    Q_OBJECT
public:
    explicit CatalogueController(Registry& registry, QObject* parent = nullptr);

    // The catalogue in use: the file's path, or the server's address.
    const QString& inUse() const { return _inUse; }
    bool onServer() const { return _onServer; }
    // The shared media folder of the chosen server; empty for the data folder.
    const QString& mediaFolder() const { return _mediaFolder; }

    QCoro::Task<> reload();
    // Refuses a field left empty or a port that is not one with a message naming the field;
    // true once the server answered and is chosen.
    QCoro::Task<bool> useServer(ServerForm form);
    void useThisComputer();

signals:
    void changed();
    void notice(const QString& text, bool isError);

private:
    Registry& _registry;
    QString _inUse;
    bool _onServer = false;
    QString _mediaFolder;
};

} // namespace tessivane
