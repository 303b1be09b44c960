#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessivane {

class LoginController;
class Registry;
class WsActionButton;

// The page of "/login": one card to sign in or, toggled, to register a local account. Its
// behaviour is the controller's.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(Registry& registry, QWidget* parent = nullptr);

    LoginController& controller() const { return *_controller; }

protected:
    // The e-mail field takes the keyboard whenever the card is shown.
    void showEvent(QShowEvent* event) override;

private:
    void _focusEmail();
    void _submit();
    void _relabel();

    Registry& _registry;
    LoginController* _controller;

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
    QPushButton* _useLocal;
    bool _shownAsRegister = false;
};

} // namespace tessivane
