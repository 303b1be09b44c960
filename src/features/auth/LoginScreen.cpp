/*
 * Builds the sign-in card and keeps it in step with its LoginController. Input goes one way: the
 * button and Return pass through _submit, while the two flat buttons call the controller directly.
 * State comes back the other way: a change in the controller or in the language runs _relabel,
 * which sets the texts and visibility again from the controller's current state. The screen itself
 * remembers just which mode it last showed, to know when to move the focus.
 */
#include "features/auth/LoginScreen.h"

#include "controllers/auth/LoginController.h"
#include "features/shared/FieldInputs.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/BrandMark.h"
#include "theme/CardShadow.h"
#include "theme/WsActionButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

QLabel* labelWithRole(const char* role) {
    auto* label = new QLabel();
    label->setProperty("role", role);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The widgets are created without a parent and get one when the layouts below are installed on the
// card and on this screen. The controller is a child of the screen and goes away with it.
LoginScreen::LoginScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new LoginController(registry, this))
    , _title(new QLabel())
    , _subtitle(labelWithRole("hint"))
    , _emailLabel(labelWithRole("fieldLabel"))
    , _email(makeNamedLine("email"))
    , _passwordLabel(labelWithRole("fieldLabel"))
    , _password(makeNamedLine("password"))
    , _passwordHint(labelWithRole("hint"))
    , _nameLabel(labelWithRole("fieldLabel"))
    , _name(makeNamedLine("name"))
    , _errorLabel(labelWithRole("error"))
    , _submitButton(new WsActionButton(QString(), WsActionTone::blue))
    , _toggle(new QPushButton())
    , _useLocal(new QPushButton()) {
    _useLocal->setObjectName(QStringLiteral("useLocalCatalogue"));
    _useLocal->setFlat(true);
    _useLocal->setCursor(Qt::PointingHandCursor);
    _useLocal->setAutoDefault(false);
    _password->setEchoMode(QLineEdit::Password);
    _submitButton->setObjectName(QStringLiteral("submit"));
    _toggle->setObjectName(QStringLiteral("toggle"));
    _toggle->setFlat(true);
    _toggle->setCursor(Qt::PointingHandCursor);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setWordWrap(true);

    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("wsCard"));
    card->setMaximumWidth(420);
    applyCardShadow(card, 30, 8, 60);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new BrandMark(44), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    column->addLayout(header);
    column->addSpacing(12);
    // The order of this list is the order on the card. Fields that _relabel hides take up no room,
    // so the same column serves both modes.
    for (QWidget* w :
         std::initializer_list<QWidget*>{_emailLabel, _email, _passwordLabel, _password,
                                         _passwordHint, _nameLabel, _name, _errorLabel}) {
        column->addWidget(w);
    }
    column->addSpacing(8);
    column->addWidget(_submitButton);
    column->addWidget(_toggle, 0, Qt::AlignHCenter);
    column->addWidget(_useLocal, 0, Qt::AlignHCenter);

    auto* centre = new QVBoxLayout(this);
    centre->addStretch();
    auto* row = new QHBoxLayout();
    row->addStretch();
    // The card takes the width first, up to its maximum of 420 px; the stretches on both sides
    // share the rest and keep it centred.
    row->addWidget(card, 1);
    row->addStretch();
    centre->addLayout(row);
    centre->addStretch();

    connect(_submitButton, &WsActionButton::tapped, this, &LoginScreen::_submit);
    // Return in any field submits, as the button does.
    for (QLineEdit* edit : {_email, _password, _name}) {
        connect(edit, &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    }
    // No _relabel is needed after these calls, because the controller's changed signal triggers
    // it.
    connect(_toggle, &QPushButton::clicked, _controller, &LoginController::toggleMode);
    connect(_useLocal, &QPushButton::clicked, _controller, &LoginController::useThisComputer);
    connect(_controller, &LoginController::changed, this, &LoginScreen::_relabel);
    // The registry reports every provider's change here, so the key is compared to react to the
    // language alone.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    // Gives the widgets their first texts and visibility. It has to follow the layouts:
    // setVisible(true) on a widget that still has no parent would open it as a window of its own.
    _relabel();
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _focusEmail();
}

// The field is also the timer's context object, so the call is dropped if the field is destroyed
// before the timer fires.
void LoginScreen::_focusEmail() {
    // Once the window has settled, so nothing else takes the focus back.
    QTimer::singleShot(0, _email, [email = _email] { email->setFocus(Qt::OtherFocusReason); });
}

void LoginScreen::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    const bool registerMode = _controller->isRegisterMode();
    // This method runs on every change of the controller, also when a request starts or ends.
    // Moving the focus only when the mode flips keeps it from jumping to the e-mail field while
    // the user is in another one.
    if (registerMode != _shownAsRegister) {
        _shownAsRegister = registerMode;
        _focusEmail();
    }
    const bool busy = _controller->isBusy();
    const QString& error = _controller->errorText();
    _title->setText(l10n.t(registerMode ? QStringLiteral("auth.register_title")
                                        : QStringLiteral("auth.login_title")));
    _subtitle->setText(l10n.t(QStringLiteral("auth.subtitle")));
    _emailLabel->setText(l10n.t(QStringLiteral("auth.email")));
    _passwordLabel->setText(l10n.t(QStringLiteral("auth.password")));
    _passwordHint->setText(l10n.t(QStringLiteral("auth.password_hint")));
    _passwordHint->setVisible(registerMode);
    _nameLabel->setText(l10n.t(QStringLiteral("auth.name")));
    _nameLabel->setVisible(registerMode);
    // Hiding the field does not clear it: a name typed in register mode is still there after
    // toggling back and forth.
    _name->setVisible(registerMode);
    _errorLabel->setText(error);
    _errorLabel->setVisible(!error.isEmpty());
    _useLocal->setText(l10n.t(QStringLiteral("auth.use_local_catalogue")));
    _useLocal->setAccessibleName(_useLocal->text());
    // The way round the server is offered only while the controller reports that the server
    // failed.
    _useLocal->setVisible(_controller->serverFailed());
    // While a request runs the button has no action.
    _submitButton->setHasAction(!busy);
    // Busy wins over the mode, so a running registration shows "auth.please_wait", not
    // "auth.register".
    _submitButton->setLabel(l10n.t(busy           ? QStringLiteral("auth.please_wait")
                                   : registerMode ? QStringLiteral("auth.register")
                                                  : QStringLiteral("auth.login")));
    _toggle->setText(l10n.t(registerMode ? QStringLiteral("auth.switch_to_login")
                                         : QStringLiteral("auth.switch_to_register")));
}

void LoginScreen::_submit() {
    // Return in a field still arrives here during a request, even though the button has no action
    // then, so this check is what stops a second submit.
    if (_controller->isBusy()) {
        return;
    }
    // The fields are read now, so later typing does not alter this request. The name is passed in
    // both modes, even while its field is hidden.
    startTask(this, _registry,
              _controller->submit(_email->text(), _password->text(), _name->text()));
}

} // namespace tessivane
