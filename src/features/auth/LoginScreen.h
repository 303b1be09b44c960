#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessivane {

class Registry;
class WsActionButton;

// The page of "/login": one card to sign in or, toggled, to register a local account.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(Registry& registry, QWidget* parent = nullptr);

    bool isRegisterMode() const { return _registerMode; }
    bool isBusy() const { return _busy; }
    QString errorText() const { return _error; }

private:
    QCoro::Task<> _submit();
    void _toggleMode();
    void _relabel();

    Registry& _registry;
    bool _registerMode = false;
    bool _busy = false;
    QString _error;

    QLabel* _title;
    QLabel* _subtitle;
    QLabel* _emailLabel;
    QLineEdit* _email;
    QLabel* _passwordLabel;
    QLineEdit* _password;
    QLabel* _passwordHint;
    QLabel* _nameLabel;
    QLineEdit* _name;
    QLabel* _errorLabel;
    WsActionButton* _submitButton;
    QPushButton* _toggle;
};

} // namespace tessivane
