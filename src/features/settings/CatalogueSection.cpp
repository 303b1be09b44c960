/*
 * Lets the operator pick where the catalogue lives, on this computer or on a shop server, and
 * hands that pick to the controller, which does the work and reports back. The checked id of one
 * button group carries the pick: 0 is this computer, 1 the server. That id decides both whether
 * the server fields show and which controller call the button makes. The controller answers
 * through two signals: one refreshes the widgets, the other shows a snack bar. Wording is set in
 * one place, which runs again when the language changes.
 */
#include "features/settings/CatalogueSection.h"

#include "controllers/settings/CatalogueController.h"
#include "features/shared/FieldInputs.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/SnackBar.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

CatalogueSection::CatalogueSection(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new CatalogueController(registry, this))
    , _title(new QLabel())
    , _inUse(new QLabel())
    , _where(new QButtonGroup(this))
    , _serverFields(new QWidget())
    , _host(makeNamedLine("catalogueHost"))
    , _port(makeNamedLine("cataloguePort"))
    , _database(makeNamedLine("catalogueDatabase"))
    , _user(makeNamedLine("catalogueUser"))
    , _password(makeNamedLine("cataloguePassword"))
    , _caFile(makeNamedLine("catalogueCaFile"))
    , _mediaFolder(makeNamedLine("catalogueMediaFolder"))
    , _hint(new QLabel())
    , _useButton(new QPushButton()) {
    _title->setProperty("role", "sectionTitle");
    _inUse->setObjectName(QStringLiteral("catalogueInUse"));
    _inUse->setProperty("role", "hint");
    _inUse->setWordWrap(true);
    _inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _hint->setProperty("role", "hint");
    _hint->setWordWrap(true);
    _password->setEchoMode(QLineEdit::Password);
    // This only tells an input method which keys to offer; it does not itself reject letters.
    _port->setInputMethodHints(Qt::ImhDigitsOnly);
    _useButton->setObjectName(QStringLiteral("useCatalogue"));
    // In a dialog, an auto-default button can be pressed by Enter while the operator is still
    // typing in a field.
    _useButton->setAutoDefault(false);
    _useButton->setCursor(Qt::PointingHandCursor);

    auto* choices = new QHBoxLayout();
    choices->setSpacing(0);
    int next = 0;
    for (const char* name : {"catalogueThisComputer", "catalogueShopServer"}) {
        auto* choice = new QPushButton();
        choice->setObjectName(QLatin1String(name));
        choice->setCheckable(true);
        choice->setProperty("role", "segment");
        choice->setCursor(Qt::PointingHandCursor);
        // Ids follow the order of the names above, so "catalogueThisComputer" gets 0 and
        // "catalogueShopServer" gets 1. The rest of the class compares against these numbers, so
        // reordering the names would swap the meaning of the buttons.
        _where->addButton(choice, next++);
        choices->addWidget(choice, 1);
    }
    // The group is exclusive by default, so from here on one choice stays checked.
    _where->button(0)->setChecked(true);

    auto* grid = new QGridLayout(_serverFields);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const auto& [label, edit] :
         {std::pair{"catalogue.host", _host}, std::pair{"catalogue.port", _port},
          std::pair{"catalogue.database", _database}, std::pair{"catalogue.user", _user},
          std::pair{"catalogue.password", _password}, std::pair{"catalogue.ca_file", _caFile},
          std::pair{"catalogue.media_folder", _mediaFolder}}) {
        auto* text = new QLabel();
        text->setProperty("role", "fieldLabel");
        text->setBuddy(edit);
        // Keeps the key, not a copy of it: the pointer stays valid because the keys are string
        // literals. The label's text is filled in by _relabel().
        _labels.append({text, label});
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_title);
    column->addWidget(_inUse);
    column->addLayout(choices);
    column->addWidget(_serverFields);
    column->addWidget(_hint);
    column->addWidget(_useButton, 0, Qt::AlignLeft);

    connect(_where, &QButtonGroup::idClicked, this, &CatalogueSection::_relabel);
    connect(_useButton, &QPushButton::clicked, this, &CatalogueSection::_use);
    // Checking a button from code does not emit idClicked, so _relabel() is called by hand to show
    // or hide the server fields. Of the fields only the media folder is filled from the
    // controller; what was typed in the others stays.
    connect(_controller, &CatalogueController::changed, this, [this] {
        _where->button(_controller->onServer() ? 1 : 0)->setChecked(true);
        _mediaFolder->setText(_controller->mediaFolder());
        _relabel();
    });
    connect(_controller, &CatalogueController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    _relabel();
    // Started after the connections above, so a signal sent while the reload runs finds its
    // listener.
    startTask(this, _registry, _controller->reload());
}

// Sets the wording and the visibility of the server fields from the current language, controller
// and checked button. It changes no choice and no typed text, so it can run at any time.
void CatalogueSection::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _title->setText(l10n.t(QStringLiteral("catalogue.title")));
    _inUse->setText(l10n.t(QStringLiteral("catalogue.in_use"),
                           {{QStringLiteral("where"), _controller->inUse()}}));
    _where->button(0)->setText(l10n.t(QStringLiteral("catalogue.this_computer")));
    _where->button(1)->setText(l10n.t(QStringLiteral("catalogue.shop_server")));
    for (QAbstractButton* choice : _where->buttons()) {
        choice->setAccessibleName(choice->text());
    }
    // Each field is named as its label reads.
    for (const auto& [label, key] : std::as_const(_labels)) {
        label->setText(l10n.t(QLatin1String(key)));
        // Relies on the buddy set in the constructor; a label added to _labels without one would
        // give a null pointer here.
        label->buddy()->setAccessibleName(label->text());
    }
    // A placeholder is not the field's text: a port left blank reaches useServer() as an empty
    // string.
    _port->setPlaceholderText(QStringLiteral("5432"));
    _hint->setText(l10n.t(QStringLiteral("catalogue.hint")));
    _useButton->setText(l10n.t(QStringLiteral("catalogue.use")));
    _useButton->setAccessibleName(_useButton->text());
    _serverFields->setVisible(_where->checkedId() == 1);
}

void CatalogueSection::_use() {
    if (_where->checkedId() == 0) {
        _controller->useThisComputer();
        return;
    }
    // The fields go over as typed, the port as text too; nothing is checked or trimmed here.
    startTask(this, _registry,
              _controller->useServer({.host = _host->text(),
                                      .port = _port->text(),
                                      .database = _database->text(),
                                      .user = _user->text(),
                                      .password = _password->text(),
                                      .caFile = _caFile->text(),
                                      .mediaFolder = _mediaFolder->text()}));
}

} // namespace tessivane
