/*
 * Lays out the window after sign-in and turns rail clicks into either a route change or a popup. A
 * click on the first two entries only tells the router; the rail's highlight moves when showPage
 * is called with the new location. Texts and the account line are read from the registry once at
 * construction and again whenever it reports a change of their key. The first time the shell is
 * shown also starts a delayed, one-time update prompt.
 */
#include "features/shell/AppShell.h"

#include "core/Router.h"
#include "features/barcode/BarcodePrintPanel.h"
#include "features/devices/CameraSettingsPanel.h"
#include "features/devices/ScaleDevicePanel.h"
#include "features/picklist/PickListPanel.h"
#include "features/settings/SettingsPanel.h"
#include "features/shell/RailNavItem.h"
#include "features/shell/SaleNoticeBar.h"
#include "features/stores/StoreSetupPanel.h"
#include "features/update/AboutPanel.h"
#include "features/update/UpdatePrompt.h"
#include "providers/AuthProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/RouterProvider.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/StartTask.h"
#include "theme/BrandMark.h"
#include "theme/CardShadow.h"
#include "theme/ElidedLabel.h"
#include "theme/Icons.h"
#include "theme/StatusDot.h"
#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tessivane {

namespace {

// An entry's position in kEntries is its identity: the same index names the button, finds it in
// _items, picks its label in _relabel and selects the action in _onNavSelected. Reordering or
// inserting an entry means changing _onNavSelected and _indexForLocation along with it.
struct NavEntry {
    const char* labelKey;
    const char* icon;
};

// Workstation, products, pick list, barcodes, stores, scale, camera, settings, about.
constexpr std::array<NavEntry, 9> kEntries{{
    {"nav.workstation", "dashboard"},
    {"nav.products", "inventory_2"},
    {"nav.picklist", "checklist"},
    {"nav.barcode", "qr_code_2"},
    {"nav.stores", "store"},
    {"nav.device", "developer_board"},
    {"nav.camera", "videocam"},
    {"nav.settings", "settings"},
    {"nav.about", "info"},
}};

} // namespace

AppShell::AppShell(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _pageArea(new QVBoxLayout())
    , _brandName(new QLabel())
    , _account(new ElidedLabel())
    , _signOutButton(new QToolButton()) {
    // The page fills the window's height; the rail keeps 12 px from the top, right and bottom.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _pageArea->setContentsMargins(0, 0, 0, 0);
    // The sales notices stand over whichever page is shown.
    _pageArea->addWidget(new SaleNoticeBar(_registry));
    // Only the page area stretches; the rail keeps its fixed width. The notice bar went in first,
    // so pages added later by showPage land below it.
    row->addLayout(_pageArea, 1);

    auto* rail = new QFrame();
    rail->setObjectName(QStringLiteral("wsCard"));
    rail->setFixedWidth(92);
    applyCardShadow(rail, 20, 4, 50);
    auto* railColumn = new QVBoxLayout();
    railColumn->setContentsMargins(0, 12, 12, 12);
    railColumn->addWidget(rail);
    row->addLayout(railColumn);

    // The rail scrolls when the window is too short for it.
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("railScroll"));
    auto* railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->addWidget(scroll);
    auto* content = new QWidget();
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 12, 6, 12);
    column->setSpacing(2);
    column->addWidget(new BrandMark(40), 0, Qt::AlignHCenter);
    QFont brandFont = _brandName->font();
    brandFont.setPixelSize(12);
    brandFont.setBold(true);
    _brandName->setFont(brandFont);
    column->addWidget(_brandName, 0, Qt::AlignHCenter);
    // The scale's light: green with a soft glow while its port is open, red otherwise.
    auto* scaleDot = new StatusDot(10, true);
    scaleDot->setObjectName(QStringLiteral("scaleDot"));
    const auto scale = _registry.read(scaleServiceProvider);
    const auto showScale = [scaleDot, scale] {
        scaleDot->setColour(scale->isOpen() ? colors::success : colors::error);
    };
    // The dot is the connection's context, so the connection ends when the dot is destroyed. The
    // signal reports later changes only, hence the direct call that sets the first colour.
    connect(scale.get(), &ScaleService::changed, scaleDot, showScale);
    showScale();
    column->addWidget(scaleDot, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    for (int i = 0; i < static_cast<int>(kEntries.size()); ++i) {
        auto* item =
            new RailNavItem(QString::fromLatin1(kEntries[static_cast<std::size_t>(i)].icon));
        item->setObjectName(QStringLiteral("nav%1").arg(i));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(item, &QAbstractButton::clicked, this, [this, i] { _onNavSelected(i); });
        _items.append(item);
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    QFont accountFont = _account->font();
    accountFont.setPixelSize(11);
    _account->setFont(accountFont);
    _account->setAlignment(Qt::AlignHCenter);
    _account->setObjectName(QStringLiteral("account"));
    column->addWidget(_account);
    _signOutButton->setObjectName(QStringLiteral("signOut"));
    _signOutButton->setIcon(themedIcon(QStringLiteral("logout"), colors::muted));
    _signOutButton->setIconSize(QSize(20, 20));
    _signOutButton->setAutoRaise(true);
    _signOutButton->setCursor(Qt::PointingHandCursor);
    column->addWidget(_signOutButton, 0, Qt::AlignHCenter);
    connect(_signOutButton, &QToolButton::clicked, this,
            [this] { startTask(this, _registry, signOut(_registry)); });

    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        } else if (key == authUserProvider.key) {
            _refreshAccount();
        }
    });
    // Both run last because they write to widgets and to _items, which must be filled by now, and
    // because the registry's signal does not deliver the values that are already there.
    _relabel();
    _refreshAccount();
}

void AppShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag lets only the first one
    // schedule the prompt.
    if (!_firstFrameSeen) {
        _firstFrameSeen = true;
        // A zero timer fires once control is back in the event loop, after this show event has
        // been handled. It is bound to the shell and dies with it.
        QTimer::singleShot(0, this, [this] { _startUpdatePrompt(); });
    }
}

void AppShell::_startUpdatePrompt() {
    if (_updatePromptStarted || !isVisible()) {
        return;
    }
    _updatePromptStarted = true;
    // Visibility is tested again when the wait ends, since the shell can be hidden meanwhile:
    // shown at 0 ms and hidden at 500 ms, it asks nothing at 800 ms. The flag is already set by
    // then, so updatePromptStarted() tells that the wait began, not that a prompt appeared.
    _registry.read(schedulerProvider)->after(std::chrono::milliseconds(800), this, [this] {
        if (isVisible()) {
            startTask(this, _registry, maybePromptAppUpdate(this, _registry));
        }
    });
}

int AppShell::_indexForLocation(const QString& location) {
    // This is a prefix test: "/products/42" gives 1, while "/" and any unknown location give 0.
    return location.startsWith(QLatin1String("/products")) ? 1 : 0;
}

// Reads the highlight back from the buttons, so no separate index has to be kept in step; -1 means
// that showPage has not selected an entry yet.
int AppShell::selectedIndex() const {
    for (int i = 0; i < _items.size(); ++i) {
        if (_items[i]->isSelected()) {
            return i;
        }
    }
    return -1;
}

// Passing the page already shown changes only the highlight, which lets one page serve several
// locations. A null page removes the current one and leaves the area empty.
void AppShell::showPage(QWidget* page, const QString& location) {
    if (page != _page) {
        if (_page != nullptr) {
            // Deletion waits for the event loop, so a page whose own signal handler led to this
            // call is still alive when that handler returns.
            _page->deleteLater();
        }
        _page = page;
        if (_page != nullptr) {
            _pageArea->addWidget(_page);
        }
    }
    const int selected = _indexForLocation(location);
    for (int i = 0; i < _items.size(); ++i) {
        _items[i]->setSelected(i == selected);
    }
}

// The highlight is not touched here, so opening a popup leaves the current page's entry selected.
void AppShell::_onNavSelected(int index) {
    // The tools behind the other entries open as popups.
    if (index == 0) {
        _registry.read(routerProvider)->go(QStringLiteral("/"));
    } else if (index == 1) {
        _registry.read(routerProvider)->go(QStringLiteral("/products"));
    } else if (index == 2) {
        startTask(this, _registry, showPickListPopup(this, _registry));
    } else if (index == 3) {
        startTask(this, _registry, showBarcodePrintPopup(this, _registry));
    } else if (index == 4) {
        startTask(this, _registry, showStoreSetupPopup(this, _registry));
    } else if (index == 5) {
        startTask(this, _registry, showScaleDevicePopup(this, _registry));
    } else if (index == 6) {
        startTask(this, _registry, showCameraSettingsPopup(this, _registry));
    } else if (index == 7) {
        startTask(this, _registry, showSettingsPopup(this, _registry));
    } else if (index == 8) {
        startTask(this, _registry, showAboutPopup(this, _registry));
    }
}

void AppShell::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _brandName->setText(l10n.t(QStringLiteral("app.name")));
    for (int i = 0; i < _items.size(); ++i) {
        _items[i]->setText(
            l10n.t(QString::fromLatin1(kEntries[static_cast<std::size_t>(i)].labelKey)));
        _items[i]->update();
    }
    _signOutButton->setToolTip(l10n.t(QStringLiteral("nav.logout")));
}

void AppShell::_refreshAccount() {
    const auto user = _registry.state(authUserProvider);
    // Two levels are checked in this order: the state must hold a value, and that value must hold
    // a user. If either is missing, the account line and its tooltip become empty.
    const QString email =
        user.hasValue() && user.value->has_value() ? (*user.value)->email : QString();
    _account->setFullText(email);
    _account->setToolTip(email);
}

} // namespace tessivane
