/*
 * Covers a window with a dimmed layer, centres a card on it and hands back a value once the card
 * closes. showWsPopup creates the popup and waits for closed; the close button, Escape and a press
 * beside the card all go through closeWith, which stores the result before it emits that signal.
 * While open, an event filter on the application holds back keys bound for the window's other
 * widgets, keeps the focus inside and drops scanner input outside text fields. When popups are
 * stacked, only the topmost one handles keys. The _opened timer is the clock for the scan checks.
 */
#include "theme/WsPopup.h"

#include "core/SettledSignal.h"
#include "theme/CardShadow.h"
#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Least distance between the card and each edge of the window.
constexpr int kEdge = 28;
// A Return this soon after opening was meant for the page behind.
constexpr qint64 kOpeningMs = 300;
// Keys closer than this come from a scanner, not a hand.
constexpr qint64 kBurstGapMs = 60;

// inherits matches by class name and accepts subclasses, so custom editors built on these classes
// count too.
bool isTextInput(const QWidget* widget) {
    return widget != nullptr &&
           (widget->inherits("QLineEdit") || widget->inherits("QAbstractSpinBox") ||
            widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit"));
}

} // namespace

QWidget* wsPopupTitle(const QString& icon, const QString& title, const QColor& iconColor) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* glyph = new QLabel();
    glyph->setObjectName(QStringLiteral("popupIcon"));
    glyph->setFixedSize(22, 22);
    // Without a symbol the label still keeps its 22 px, so titles start at the same place either
    // way.
    if (!icon.isEmpty()) {
        glyph->setPixmap(iconPixmap(icon, iconColor, 22, qApp->devicePixelRatio()));
    }
    auto* text = new QLabel(title);
    // WsPopup::setTitle finds the label by this name.
    text->setObjectName(QStringLiteral("popupTitle"));
    text->setWordWrap(true);
    // Keeps a title with < or & in it from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    QFont titleFont = text->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::ExtraBold);
    text->setFont(titleFont);
    text->setStyleSheet(QStringLiteral("color: #2C3E50;"));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

WsPopup::WsPopup(QWidget* window, const WsPopupOptions& options, QWidget* content)
    : QWidget(window)
    , _options(options)
    , _card(new QFrame(this)) {
    setObjectName(QStringLiteral("wsPopup"));
    _card->setObjectName(QStringLiteral("wsPopupCard"));
    _card->setStyleSheet(
        QStringLiteral("QFrame#wsPopupCard { background: #FAFAFC; border-radius: 15px; }"));
    applyCardShadow(_card, 40, 12, 110);

    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    if (options.header) {
        auto* header = new QHBoxLayout();
        header->addWidget(wsPopupTitle(options.icon, options.title), 1);
        auto* close = new QToolButton();
        close->setObjectName(QStringLiteral("popupClose"));
        close->setIcon(themedIcon(QStringLiteral("close"), colors::muted));
        close->setIconSize(QSize(20, 20));
        close->setToolTip(QStringLiteral("Close"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, [this] { closeWith(std::nullopt); });
        header->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(header);
        auto* divider = new QFrame();
        divider->setObjectName(QStringLiteral("wsDivider"));
        column->addWidget(divider);
    } else {
        column->setContentsMargins(24, 20, 24, 16);
    }
    column->addWidget(content, options.fitContent ? 0 : 1);

    // The popup isn't in a layout of the window, so it has to watch the window's resizes to keep
    // covering it.
    window->installEventFilter(this);
    // A card that fits its content follows it as it grows or shrinks.
    if (options.fitContent) {
        _card->installEventFilter(this);
    }
    setGeometry(window->rect());
    _layoutCard();
    // Read before setFocus below moves the focus here, so closeWith can give it back.
    _focusBefore = window->focusWidget();
    // Started before the application filter is installed, because the scan checks read it on key
    // presses.
    _opened.start();
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    setFocus();
    // Keys for any widget of the window pass by here first.
    qApp->installEventFilter(this);
}

WsPopup::~WsPopup() {
    // A popup deleted along with its window may not have gone through closeWith. Removing the
    // filter a second time does no harm.
    qApp->removeEventFilter(this);
}

void WsPopup::setTitle(const QString& title) {
    // A popup without a header has such a label only if its content brings one; otherwise the call
    // does nothing.
    if (auto* label = _card->findChild<QLabel*>(QStringLiteral("popupTitle"))) {
        label->setText(title);
    }
}

WsPopup* WsPopup::of(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* popup = qobject_cast<WsPopup*>(w)) {
            return popup;
        }
    }
    return nullptr;
}

void WsPopup::closeWith(std::optional<QVariant> value) {
    if (_closing) {
        return;
    }
    // Set before anything else, since hide and setFocus can run other handlers: a nested call
    // returns at once, and _isTopmost already passes over this popup. Only the first call sets the
    // result and emits closed.
    _closing = true;
    _result = std::move(value);
    qApp->removeEventFilter(this);
    hide();
    if (_focusBefore) {
        _focusBefore->setFocus();
    }
    emit closed();
    // The call may come from the close button's click or from the event filter, so the popup has
    // to outlive the current event.
    deleteLater();
}

bool WsPopup::_isTopmost() const {
    // Qt keeps child widgets in stacking order and raise moves one to the end, so the search runs
    // backwards. Popups that are closing but not yet deleted are skipped, which lets the one below
    // take over at once.
    const auto popups = parentWidget()->findChildren<WsPopup*>(Qt::FindDirectChildrenOnly);
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if (!(*it)->_closing) {
            return *it == this;
        }
    }
    return false;
}

bool WsPopup::_holds(const QWidget* widget) const {
    return widget == this || isAncestorOf(widget);
}

void WsPopup::_cycleFocus(bool forward) {
    QList<QWidget*> fields;
    // The focus chain is a ring through the whole window. One round from the popup back to itself
    // finds the card's usable fields in tab order.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this)) {
            fields.append(w);
        }
    }
    if (fields.isEmpty()) {
        // With nothing to step to, the popup holds the focus itself, so keys still arrive here.
        setFocus();
        return;
    }
    const qsizetype at = fields.indexOf(window()->focusWidget());
    const qsizetype count = fields.size();
    // Adding count - 1 steps back without going negative: from the first of three fields, (0 + 2)
    // % 3 gives the last. When none of the fields has the focus, the start is the first going
    // forward and the last going back.
    const qsizetype next =
        at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    fields[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Returning true stops the event before it reaches its target.
bool WsPopup::_filterKeyboard(QWidget* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // The focus went behind the popup (a click can't, a program can): it comes back once
        // the change is over.
        if (!_holds(target)) {
            QMetaObject::invokeMethod(
                this, [this] { setFocus(); }, Qt::QueuedConnection);
        }
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        return !_holds(target);
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape is used up even when the popup can't be dismissed, so neither the content nor
            // the page behind acts on it.
            if (_options.dismissible) {
                closeWith(std::nullopt);
            }
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Shift+Tab usually arrives as Backtab; a Tab with Shift held is treated the same way.
            _cycleFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return !_holds(target) || _guardAgainstScans(target, key);
    }
    default:
        return false;
    }
}

bool WsPopup::_scanning() const {
    const qint64 now = _opened.elapsed();
    // If the last character came at 1000 ms, a Return at 1040 counts as scanned and one at 1070
    // doesn't.
    return now < kOpeningMs || (_lastCharacterAt && now - *_lastCharacterAt < kBurstGapMs);
}

bool WsPopup::_guardAgainstScans(const QWidget* target, const QKeyEvent* key) {
    const bool confirming =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    const bool character = !key->text().isEmpty() && key->text().at(0).isPrint();
    // Has to be worked out before the time is updated below. Space is itself a printable
    // character, so it would otherwise always seem to follow one immediately and could never press
    // a button.
    const bool scanned = confirming && _scanning();
    if (character) {
        _lastCharacterAt = _opened.elapsed();
    }
    // Text fields receive whatever is typed or scanned, Return included. The time was noted before
    // this return, so characters that went into a field still count if a Return then lands on a
    // button.
    if (isTextInput(target)) {
        return false;
    }
    // Outside text fields, a Return, Enter or Space is dropped only when it looks scanned, while
    // other printable characters are dropped in any case.
    return scanned || (character && !confirming);
}

void WsPopup::_layoutCard() {
    const QRect area = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    const int width = qMin(_options.maxWidth, area.width());
    const int limit =
        qMin(area.height(), static_cast<int>(_options.maxHeightFactor * rect().height()));
    int height = limit;
    if (_options.fitContent) {
        // The width is fixed first because the height of wrapped text depends on it.
        // heightForWidth gives -1 when nothing in the layout depends on the width, and then the
        // size hint decides.
        _card->setFixedWidth(width);
        height = qMin(limit, _card->layout()->heightForWidth(width) > 0
                                 ? _card->layout()->heightForWidth(width)
                                 : _card->sizeHint().height());
    }
    _card->setFixedSize(width, height);
    _card->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

void WsPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
}

void WsPopup::mousePressEvent(QMouseEvent* event) {
    // A press that the card's widgets ignore also ends up here, hence the test of the position.
    // The event stays accepted, so it doesn't travel on to the window behind.
    if (_options.dismissible && !_card->geometry().contains(event->position().toPoint())) {
        closeWith(std::nullopt);
    }
}

// One filter serves three installations: the window for resizes, the card for layout requests and
// the application for keys and focus changes. The first two only adjust the geometry and let the
// event go on to its receiver.
bool WsPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        _layoutCard();
    }
    if (watched == _card && event->type() == QEvent::LayoutRequest) {
        _layoutCard();
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride && type != QEvent::FocusIn) {
        return QWidget::eventFilter(watched, event);
    }
    // Only widgets of this window: a drop-down's list is a window of its own and keeps its keys.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!_closing && target != nullptr && target->window() == window() && _isTopmost() &&
        _filterKeyboard(target, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QVariant>> showWsPopup(QWidget* context, WsPopupOptions options,
                                                 QWidget* content) {
    auto* popup = new WsPopup(context->window(), options, content);
    // The popup deletes itself once closed; the result is taken when it closes and the wait
    // ends on an object of this frame.
    std::optional<QVariant> result;
    SettledSignal done;
    // The lambda refers to locals of this coroutine, which stay alive while it is suspended. With
    // done as the context object, the connection ends when the frame is destroyed, so a later
    // closed can't write into it. The popup still exists at this point, because closeWith emits
    // before it calls deleteLater.
    QObject::connect(popup, &WsPopup::closed, &done, [&result, &done, popup] {
        result = popup->result();
        emit done.settled();
    });
    auto closing = qCoro(&done, &SettledSignal::settled);
    co_await closing;
    co_return result;
}

} // namespace tessivane
