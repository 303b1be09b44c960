/*
 * Shows the state of the shared SaleNotices object and keeps no copy of the notices. The buttons
 * call dismiss on that object, and the strip redraws only when it signals a change, so _show is
 * the one place that sets texts and visibility. A language change takes the same path.
 */
#include "features/shell/SaleNoticeBar.h"

#include "features/picklist/PickListPanel.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"
#include "providers/StartTask.h"
#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessivane {

SaleNoticeBar::SaleNoticeBar(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _notices(registry.read(saleNoticesProvider))
    , _text(new QLabel())
    , _more(new QLabel())
    , _open(new QPushButton())
    , _close(new QToolButton()) {
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("wsSaleNotice"));
    auto* outside = new QVBoxLayout(this);
    outside->setContentsMargins(12, 12, 0, 0);
    outside->addWidget(frame);
    _text->setObjectName(QStringLiteral("saleNoticeText"));
    _text->setWordWrap(true);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _more->setObjectName(QStringLiteral("saleNoticeMore"));
    _more->setProperty("role", "hint");
    _open->setObjectName(QStringLiteral("saleNoticeOpen"));
    _close->setObjectName(QStringLiteral("saleNoticeClose"));
    _close->setIcon(themedIcon(QStringLiteral("close"), colors::muted));
    _close->setAutoRaise(true);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{_open, _close}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
    }
    // Inside a dialog Qt can press an auto-default button on Return even when it has no focus, so
    // refusing focus would not be enough.
    _open->setAutoDefault(false);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(_text, 1);
    row->addWidget(_more);
    row->addWidget(_open);
    row->addWidget(_close);

    connect(_open, &QPushButton::clicked, this, [this] {
        // The notices are dismissed before the list opens, so the strip does not wait for the
        // popup to close.
        _notices->dismiss();
        startTask(this, _registry, showPickListPopup(this, _registry));
    });
    connect(_close, &QToolButton::clicked, _notices.get(), &SaleNotices::dismiss);
    connect(_notices.get(), &SaleNotices::changed, this, &SaleNoticeBar::_show);
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _show();
        }
    });
    // This sets the first state, including hidden when there are no notices. It must follow the
    // layout code: showing a label that has no parent yet would open it as a window.
    _show();
}

void SaleNoticeBar::_show() {
    const L10n l10n = _registry.read(l10nProvider);
    _open->setText(l10n.t(QStringLiteral("notices.open")));
    _open->setAccessibleName(_open->text());
    _close->setToolTip(l10n.t(QStringLiteral("notices.dismiss")));
    _close->setAccessibleName(_close->toolTip());
    const QStringList& notices = _notices->notices();
    // The list runs from oldest to newest, and back() needs at least one element, hence the test.
    // For [A, B, C] the text is C, the count is 2 and the tooltip reads C, B, A on separate lines.
    const QString newest = notices.isEmpty() ? QString() : notices.back();
    _text->setText(newest);
    _text->setAccessibleName(newest);
    _more->setText(l10n.t(QStringLiteral("notices.more"),
                          {{QStringLiteral("n"), QString::number(notices.size() - 1)}}));
    // With one notice or none the number above would be 0 or -1, so the label is hidden.
    _more->setVisible(notices.size() > 1);
    // Every notice of the strip, newest first, under the pointer.
    const QStringList newestFirst(notices.rbegin(), notices.rend());
    setToolTip(newestFirst.join(QLatin1Char('\n')));
    setVisible(!notices.isEmpty());
}

} // namespace tessivane
