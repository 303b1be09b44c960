/*
 * Puts the store connections form and list on top of a controller that does the work. Clicks and
 * the typed form go to the controller as calls or tasks; its signals come back and redraw the
 * list, the labels, the save button or a snack bar. The platform and the testing flag are read
 * from the controller, while the Shopify sign-in choice lives only in its button group. _relabel
 * derives every text and every field's visibility from these, and _testAndSave relies on that
 * visibility when it collects the form.
 */
#include "features/stores/StoreSetupPanel.h"

#include "controllers/stores/StoreSetupController.h"
#include "features/shared/FieldInputs.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/TransparentScroll.h"
#include "theme/WorkstationTheme.h"
#include "theme/WsActionButton.h"
#include "theme/WsPopup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tessivane {

namespace {

// A segment's position in kSegments is also its button id in _platforms, which is how a click is
// turned back into a platform.
struct Segment {
    StorePlatform platform;
    const char* label;
};

constexpr std::array<Segment, 3> kSegments{{
    {StorePlatform::woocommerce, "Woo"},
    {StorePlatform::shopify, "Shopify"},
    {StorePlatform::marvu, "MARVU"},
}};

QLabel* fieldLabel() {
    auto* label = new QLabel();
    label->setProperty("role", "fieldLabel");
    return label;
}

} // namespace

// Builds the widgets, then connects the signals, and only then fills in texts and loads the
// stores. The controller and both button groups are children of the panel, and the other widgets
// get their parent when a layout adopts them.
StoreSetupPanel::StoreSetupPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _controller(new StoreSetupController(registry, this))
    , _list(new QWidget())
    , _divider(new QFrame())
    , _platforms(new QButtonGroup(this))
    , _shopifyLogin(new QButtonGroup(this))
    , _shopifyLoginRow(new QWidget())
    , _nameLabel(fieldLabel())
    , _name(makeNamedLine("displayName"))
    , _urlLabel(fieldLabel())
    , _url(makeNamedLine("baseUrl"))
    , _keyLabel(fieldLabel())
    , _key(makeNamedLine("key"))
    , _secretLabel(fieldLabel())
    , _secret(makeNamedLine("secret"))
    , _wpUserLabel(fieldLabel())
    , _wpUser(makeNamedLine("wpUser"))
    , _wpPasswordLabel(fieldLabel())
    , _wpPassword(makeNamedLine("wpAppPassword"))
    , _hint(new QLabel())
    , _save(new WsActionButton(QString(), WsActionTone::blue))
    , _syncNow(new QPushButton()) {
    _syncNow->setObjectName(QStringLiteral("syncSalesNow"));
    // A scan's Return must not press it.
    _syncNow->setFocusPolicy(Qt::NoFocus);
    _syncNow->setCursor(Qt::PointingHandCursor);
    _secret->setEchoMode(QLineEdit::Password);
    _wpPassword->setEchoMode(QLineEdit::Password);
    _hint->setProperty("role", "hint");
    _hint->setWordWrap(true);
    _save->setObjectName(QStringLiteral("testSave"));
    _save->setHasAction(true);
    auto* listLayout = new QVBoxLayout(_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);

    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        auto* segment = new QPushButton(QString::fromLatin1(kSegments[i].label));
        segment->setObjectName(QStringLiteral("platform_") + nameOf(kSegments[i].platform));
        segment->setCheckable(true);
        segment->setProperty("role", "segment");
        segment->setCursor(Qt::PointingHandCursor);
        _platforms->addButton(segment, static_cast<int>(i));
        segments->addWidget(segment, 1);
    }
    // Checking a button from code does not emit idClicked, so the controller is not told. The
    // first segment therefore has to be the platform the controller starts with.
    _platforms->button(0)->setChecked(true);
    auto* loginRow = new QHBoxLayout(_shopifyLoginRow);
    loginRow->setContentsMargins(0, 0, 0, 0);
    loginRow->setSpacing(0);
    int next = 0;
    for (const char* name : {"shopifyAppCredentials", "shopifyAccessToken"}) {
        auto* choice = new QPushButton();
        choice->setObjectName(QLatin1String(name));
        choice->setCheckable(true);
        choice->setProperty("role", "segment");
        choice->setCursor(Qt::PointingHandCursor);
        // The ids follow the order of the names: 0 is the app's credentials, 1 the access token.
        // _relabel and _testAndSave compare with 1, so the order must stay.
        _shopifyLogin->addButton(choice, next++);
        loginRow->addWidget(choice, 1);
    }
    // A new store is an app's: shops can no longer make the custom apps that gave fixed tokens.
    _shopifyLogin->button(0)->setChecked(true);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(8);
    column->addWidget(_syncNow, 0, Qt::AlignRight);
    column->addWidget(_list);
    _divider->setObjectName(QStringLiteral("wsDivider"));
    column->addWidget(_divider);
    column->addLayout(segments);
    column->addWidget(_shopifyLoginRow);
    for (QWidget* w : std::initializer_list<QWidget*>{
             _nameLabel, _name, _urlLabel, _url, _keyLabel, _key, _secretLabel, _secret,
             _wpUserLabel, _wpUser, _wpPasswordLabel, _wpPassword, _hint}) {
        column->addWidget(w);
    }
    column->addSpacing(4);
    column->addWidget(_save);
    column->addStretch();
    QScrollArea* scroll = makeTransparentScroll(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Nothing is redrawn here; the fields change when the controller answers with platformChanged.
    connect(_platforms, &QButtonGroup::idClicked, this, [this](int id) {
        _controller->setPlatform(kSegments[static_cast<std::size_t>(id)].platform);
    });
    // The controller does not hold this choice, so the click itself has to trigger the redraw.
    connect(_shopifyLogin, &QButtonGroup::idClicked, this, &StoreSetupPanel::_relabel);
    connect(_save, &WsActionButton::tapped, this, &StoreSetupPanel::_testAndSave);
    connect(_syncNow, &QPushButton::clicked, this,
            [this] { startTask(this, _registry, _controller->syncSales()); });
    connect(_controller, &StoreSetupController::storesChanged, this, &StoreSetupPanel::_showStores);
    connect(_controller, &StoreSetupController::platformChanged, this, &StoreSetupPanel::_relabel);
    connect(_controller, &StoreSetupController::testingChanged, this, &StoreSetupPanel::_relabel);
    connect(_controller, &StoreSetupController::saved, this, &StoreSetupPanel::_clearForm);
    connect(_controller, &StoreSetupController::notice, this,
            [this](const QString& text, bool isError) { showSnackBar(this, text, isError); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    // Every widget that _relabel shows or hides must already sit in a layout, because
    // setVisible(true) on a widget without a parent opens it as a separate window.
    _relabel();
    // This starts after storesChanged and notice are connected, so neither the loaded list nor an
    // error message is missed.
    startTask(this, _registry, _controller->reloadStores());
}

// Recomputes the whole form from the language, the platform, the sign-in choice and the testing
// flag, without depending on what was shown before. It can therefore be called after any of them
// changes, in any order. It never touches the typed text, so switching platform and back keeps it.
void StoreSetupPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    const StorePlatform platform = _controller->platform();
    const bool marvu = platform == StorePlatform::marvu;
    const bool shopify = platform == StorePlatform::shopify;
    _syncNow->setText(l10n.t(QStringLiteral("sync.now")));
    _syncNow->setAccessibleName(_syncNow->text());
    _nameLabel->setText(l10n.t(QStringLiteral("store.display_name")));
    // MARVU gets the WooCommerce wording here, which is never seen because the label is hidden
    // just below.
    _urlLabel->setText(
        l10n.t(shopify ? QStringLiteral("store.url_shopify") : QStringLiteral("store.url_woo")));
    _urlLabel->setVisible(!marvu);
    _url->setVisible(!marvu);
    // The sign-in choice stays checked while another platform is selected, so the platform is
    // tested too. After choosing the access token and then Woo, the checked id is still 1, yet
    // this is false and the key field stays visible.
    const bool shopifyToken = shopify && _shopifyLogin->checkedId() == 1;
    _shopifyLoginRow->setVisible(shopify);
    _shopifyLogin->button(0)->setText(l10n.t(QStringLiteral("store.shopify_app")));
    _shopifyLogin->button(1)->setText(l10n.t(QStringLiteral("store.shopify_token")));
    for (QAbstractButton* choice : _shopifyLogin->buttons()) {
        choice->setAccessibleName(choice->text());
    }
    _keyLabel->setText(l10n.t(marvu     ? QStringLiteral("store.key_marvu")
                              : shopify ? QStringLiteral("store.client_id")
                                        : QStringLiteral("store.key_woo")));
    _keyLabel->setVisible(!shopifyToken);
    _key->setVisible(!shopifyToken);
    _key->setInputMethodHints(marvu ? Qt::ImhEmailCharactersOnly : Qt::ImhNone);
    // The order of the cases matters: shopifyToken implies shopify, so it has to be tested first
    // or the token's label would never be chosen.
    _secretLabel->setText(l10n.t(marvu          ? QStringLiteral("store.secret_marvu")
                                 : shopifyToken ? QStringLiteral("store.secret_shopify")
                                 : shopify      ? QStringLiteral("store.client_secret")
                                                : QStringLiteral("store.secret_woo")));
    // The accessible names are copied from the labels, so this must come after both label texts
    // are set.
    _key->setAccessibleName(_keyLabel->text());
    _secret->setAccessibleName(_secretLabel->text());
    const bool woo = platform == StorePlatform::woocommerce;
    _wpUserLabel->setText(l10n.t(QStringLiteral("store.wp_user")));
    _wpPasswordLabel->setText(l10n.t(QStringLiteral("store.wp_app_password")));
    for (QWidget* w :
         std::initializer_list<QWidget*>{_wpUserLabel, _wpUser, _wpPasswordLabel, _wpPassword}) {
        w->setVisible(woo);
    }
    // WooCommerce falls into the last case, but the hint is hidden for it.
    _hint->setText(l10n.t(marvu          ? QStringLiteral("store.marvu_hint")
                          : shopifyToken ? QStringLiteral("store.shopify_token_hint")
                                         : QStringLiteral("store.shopify_app_hint")));
    _hint->setVisible(marvu || shopify);
    // While a test runs the button is disabled, so a second click cannot start another one;
    // testingChanged brings control back here to enable it again.
    const bool testing = _controller->testing();
    _save->setLabel(
        l10n.t(testing ? QStringLiteral("store.testing") : QStringLiteral("store.test_save")));
    _save->setHasAction(!testing);
    _save->setEnabled(!testing);
}

// Rebuilds all rows from the controller's list each time and reuses the layout of _list.
void StoreSetupPanel::_showStores() {
    QLayout* layout = _list->layout();
    // takeAt detaches an item and returns null once the layout is empty, which ends the loop.
    // Deleting an item does not delete its widget, so the row goes first, taking its labels,
    // button and click connection along.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const StoreConnection& store : _controller->stores()) {
        auto* row = new QFrame();
        row->setObjectName(QStringLiteral("storeRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 0, 2);
        auto* text = new QVBoxLayout();
        text->setSpacing(0);
        auto* title = new QLabel(store.label);
        title->setObjectName(QStringLiteral("storeLabel"));
        // Plain text shows the label exactly as stored; by default a QLabel would detect markup
        // and draw "<b>Shop</b>" as a bold "Shop".
        title->setTextFormat(Qt::PlainText);
        title->setProperty("role", "strong");
        auto* subtitle =
            new QLabel(displayNameOf(store.platform) + QStringLiteral(" · ") + store.baseUrl);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setProperty("role", "hint");
        text->addWidget(title);
        text->addWidget(subtitle);
        rowLayout->addLayout(text, 1);
        auto* remove = new QToolButton();
        remove->setObjectName(QStringLiteral("deleteStore"));
        remove->setIcon(themedIcon(QStringLiteral("delete"), colors::muted));
        remove->setIconSize(QSize(20, 20));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        // The id is copied because `store` refers to an element of the controller's list, which
        // may have been replaced by the time the button is clicked.
        const QString id = store.id;
        connect(remove, &QToolButton::clicked, this,
                [this, id] { startTask(this, _registry, _controller->deleteStore(id)); });
        rowLayout->addWidget(remove);
        layout->addWidget(row);
    }
    // With no stores both the list and the divider disappear, so the form moves up without a gap.
    _list->setVisible(!_controller->stores().isEmpty());
    _divider->setVisible(!_controller->stores().isEmpty());
}

// Hidden URL and key fields are sent as empty strings, since text typed for another platform stays
// in them: a URL entered for Woo is not sent after switching to MARVU. isHidden() looks only at
// the field's own state as set by _relabel, whereas isVisible() would also be false whenever a
// parent is not shown.
void StoreSetupPanel::_testAndSave() {
    startTask(this, _registry,
              _controller->testAndSave({.displayName = _name->text(),
                                        // MARVU stores live at the marketplace's site.
                                        .baseUrl = _url->isHidden() ? QString() : _url->text(),
                                        .key = _key->isHidden() ? QString() : _key->text(),
                                        .secret = _secret->text(),
                                        .wpUser = _wpUser->text(),
                                        .wpAppPassword = _wpPassword->text(),
                                        .shopifyAccessToken = _shopifyLogin->checkedId() == 1}));
}

// Runs only on the controller's saved signal, so otherwise the typed values stay for another try.
// Hidden fields are emptied too, while the platform and sign-in choice remain for the next store.
void StoreSetupPanel::_clearForm() {
    for (QLineEdit* edit : {_name, _url, _key, _secret, _wpUser, _wpPassword}) {
        edit->clear();
    }
}

// Finishes when the awaited popup task does. The panel keeps a reference to `registry`, which must
// outlive the popup. The title is read once here, so unlike the panel's texts it does not follow a
// language change while open.
QCoro::Task<> showStoreSetupPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("store.title")),
                     .icon = QStringLiteral("store"),
                     .maxWidth = 560},
                    new StoreSetupPanel(registry));
    co_await showing;
}

} // namespace tessivane
