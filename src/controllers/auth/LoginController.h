#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the sign-in screen does, without its widgets: the sign-in and register modes, the checks
// before any storage is asked, and the submission with its busy state and error text.
class LoginController : public QObject {
    Q_OBJECT
public:
    explicit LoginController(Registry& registry, QObject* parent = nullptr);

    bool isRegisterMode() const { return _registerMode; }
    bool isBusy() const { return _busy; }
    // Operator text of the last refusal or failure; empty when there is none.
    const QString& errorText() const { return _error; }
    // The last failure was the chosen catalogue server's (unreachable, refusing the login): the
    // operator may go back to this computer's catalogue from here.
    bool serverFailed() const { return _serverFailed; }
    // Works on this computer's catalogue from now on and opens it; the operator signs in again.
    void useThisComputer();

    // Switches between signing in and registering; the error text stays.
    void toggleMode();
    // Signs in, or registers, with the fields as typed. Success signs the operator in (the
    // router leaves the sign-in page) and announces the device to the cloud in the background.
    QCoro::Task<> submit(QString email, QString password, QString name);

signals:
    // The mode, the busy state or the error text changed.
    void changed();

private:
    void _fail(const QString& message);

    Registry& _registry;
    bool _registerMode = false;
    bool _busy = false;
    bool _serverFailed = false;
    QString _error;
};

} // namespace tessivane
