/*
 * Builds the about popup's content and runs its two actions, a manual update check and opening the
 * vendor's site. The controller holds the checking state and reports through signals, while the
 * panel only mirrors that state in its widgets. A click starts a controller task;
 * `checkingChanged` then leads back to `_relabel`, which redraws texts, button and spinner
 * together. An update handed over by the check opens the update dialog on top of this panel.
 */
#include "features/update/AboutPanel.h"

#include "controllers/update/AboutController.h"
#include "core/AppConfig.h"
#include "features/update/UpdateDialog.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivane {

// The spinner is a child of the check button, so `_check` must be declared before `_spinner` in
// the class: members are initialised in declaration order. The labels and buttons start without a
// parent and get one when the layouts take them in.
AboutPanel::AboutPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new AboutController(registry, this))
    , _version(new QLabel())
    , _description(new QLabel())
    , _shopifyApi(new QLabel())
    , _check(new QPushButton())
    , _spinner(new Spinner(16, 2, _check))
    , _web(new QPushButton()) {
    auto* name = new QLabel(QStringLiteral("Tessivane"));
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(26);
    nameFont.setWeight(QFont::ExtraBold);
    name->setFont(nameFont);
    _version->setObjectName(QStringLiteral("aboutVersion"));
    _description->setObjectName(QStringLiteral("aboutDescription"));
    _shopifyApi->setObjectName(QStringLiteral("aboutShopifyApi"));
    _shopifyApi->setProperty("role", "hint");
    _description->setWordWrap(true);
    _description->setProperty("role", "hint");
    _check->setObjectName(QStringLiteral("checkUpdate"));
    _check->setProperty("tone", "text");
    _check->setCursor(Qt::PointingHandCursor);
    _check->setIconSize(QSize(16, 16));
    _spinner->setObjectName(QStringLiteral("checkSpinner"));
    _spinner->hide();
    _web->setObjectName(QStringLiteral("openWeb"));
    _web->setProperty("tone", "text");
    _web->setCursor(Qt::PointingHandCursor);
    _web->setIcon(themedIcon(QStringLiteral("language"), colors::primary));
    // Set once here and not in `_relabel`, because the address does not depend on the language.
    _web->setText(AppConfig::vendorSiteUrl);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    column->addWidget(name);
    column->addWidget(_version);
    column->addWidget(_description);
    column->addWidget(_shopifyApi);
    column->addSpacing(8);
    auto* checkRow = new QHBoxLayout();
    checkRow->setSpacing(8);
    checkRow->addWidget(_check);
    checkRow->addStretch(1);
    column->addLayout(checkRow);
    auto* webRow = new QHBoxLayout();
    webRow->addWidget(_web);
    webRow->addStretch(1);
    column->addLayout(webRow);

    connect(_check, &QPushButton::clicked, this, &AboutPanel::_checkUpdate);
    connect(_web, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->openWeb()); });
    connect(_controller, &AboutController::checkingChanged, this, &AboutPanel::_relabel);
    connect(_controller, &AboutController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    // The registry reports changes by key, so other keys are ignored and only a language change
    // rewrites the texts.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    // The signals above report changes only, so the first texts and the button's state have to be
    // set here.
    _relabel();
}

// Rebuilds everything from the current language and the controller's state, so it can run at any
// time and in any order with the signals.
void AboutPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _version->setText(
        l10n.t(QStringLiteral("about.version"), {{QStringLiteral("version"), AppConfig::version}}));
    _description->setText(l10n.t(QStringLiteral("about.description")));
    _shopifyApi->setText(_controller->shopifyApiLine());
    const bool checking = _controller->checking();
    _check->setText(l10n.t(QStringLiteral("update.check")));
    _check->setEnabled(!checking);
    // While checking the spinner stands where the icon was (the button's left padding).
    QPixmap blank(_check->iconSize());
    // A new pixmap's content is uninitialised, so it must be filled before use. The blank icon
    // keeps its space, and the text does not shift when the spinner appears.
    blank.fill(Qt::transparent);
    _check->setIcon(checking ? QIcon(blank)
                             : themedIcon(QStringLiteral("update"), colors::primary));
    // Centres the spinner vertically for the button's present height: with a button of 36 and a
    // spinner of 16, y is (36 - 16) / 2 = 10.
    _spinner->move(12, (_check->height() - _spinner->height()) / 2);
    _spinner->setVisible(checking);
}

// The check can outlast the panel, so the callback holds a guarded pointer and takes the registry
// by its own reference instead of through `this`. If the panel is gone when the answer arrives, no
// dialog is shown.
void AboutPanel::_checkUpdate() {
    const QPointer<AboutPanel> self(this);
    Registry& registry = _registry;
    startTask(this, _registry,
              _controller->checkUpdate([self, &registry](AppUpdateInfo info) -> QCoro::Task<> {
                  if (self) {
                      auto showing = showAppUpdateDialog(self, registry, std::move(info));
                      co_await showing;
                  }
              }));
}

// The title is translated once, at opening, whereas the panel's own texts follow a later language
// change.
QCoro::Task<> showAboutPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("about.title")),
                     .icon = QStringLiteral("info"),
                     .maxWidth = 480,
                     .fitContent = true},
                    new AboutPanel(registry));
    co_await showing;
}

} // namespace tessivane
