#include "features/workstation/ScanKeyboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace tessivane {

namespace {

// Matches by class name, so subclasses count too, and null is no text field.
bool isTextField(const QWidget* widget) {
    return widget != nullptr &&
           (widget->inherits("QLineEdit") || widget->inherits("QAbstractSpinBox") ||
            widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit"));
}

bool isReturn(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The clock starts at the first call, so its values have no meaning as times of day; they serve
// for measuring gaps.
qint64 nowMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// The text of a field a burst can land in, and its cursor.
std::optional<std::pair<QString, int>> fieldText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return std::pair{line->text(), line->cursorPosition()};
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
        return std::pair{text->toPlainText(), text->textCursor().position()};
    }
    // _noteCharacter then records an empty text and cursor 0, which do no harm because
    // restoreField leaves such widgets alone as well.
    return std::nullopt;
}

// Puts `text` back into the field as an edit, so whatever follows the field's edits follows.
void restoreField(QWidget* widget, const QString& text, int cursor) {
    if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->text() != text) {
        // insert() replaces the selection and emits textEdited, which setText() would not.
        line->selectAll();
        line->insert(text);
        line->setCursorPosition(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget);
               plain && plain->toPlainText() != text) {
        plain->setPlainText(text);
        QTextCursor at = plain->textCursor();
        at.setPosition(std::min(cursor, int(text.size())));
        plain->setTextCursor(at);
    }
}

// True for Return and for printable characters without Ctrl, Alt or Meta. Shift is allowed, so
// Shift+A counts and Ctrl+A stays a shortcut.
bool isScanKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        return true;
    }
    // A space stays with the button a person pressed it on.
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Space &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// `busy` and `popupOpen` are called without a check and must be set; `onScan` may be empty.
ScanKeyboard::ScanKeyboard(QWidget* page, QLineEdit* scanField, std::function<bool()> busy,
                           std::function<bool()> popupOpen,
                           std::function<void(const QString&)> onScan)
    : QObject(page)
    , _page(page)
    , _scan(scanField)
    , _busy(std::move(busy))
    , _popupOpen(std::move(popupOpen))
    , _onScan(std::move(onScan)) {
    qApp->installEventFilter(this);
}

ScanKeyboard::~ScanKeyboard() {
    qApp->removeEventFilter(this);
}

void ScanKeyboard::focusScanField() {
    if (_scan) {
        _scan->setFocus(Qt::OtherFocusReason);
        _scan->selectAll();
    }
}

// Types the held keys in the order they came, or keeps them if the page is busy again. _held is
// emptied before the first key goes out, because delivery runs other code at once. The focus is
// looked up for each key, since an earlier one may have moved it.
void ScanKeyboard::release() {
    if (_held.isEmpty() || _busy()) {
        return;
    }
    const QList<std::shared_ptr<QKeyEvent>> held = std::exchange(_held, {});
    focusScanField();
    for (const auto& key : held) {
        if (QWidget* target = _page->window()->focusWidget(); target != nullptr) {
            _type(target, *key);
        }
    }
}

// sendEvent delivers before it returns, so a copy on the stack is enough. _typing makes
// eventFilter let the copy through; without it the key could be counted or redirected again.
void ScanKeyboard::_type(QWidget* target, const QKeyEvent& key) {
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text());
    _typing = true;
    QCoreApplication::sendEvent(target, &copy);
    _typing = false;
}

void ScanKeyboard::_noteCharacter(QWidget* receiver, const QString& text, qint64 now) {
    // A key stamped before the one before it (the window system's clock wrapped or was set
    // back) starts afresh too.
    if (_burst.typed.isEmpty() || now < _burst.last || now - _burst.last > kScanGap ||
        _burst.field != receiver) {
        const auto held = fieldText(receiver);
        _burst = Burst{.field = receiver,
                       .before = held ? held->first : QString(),
                       .cursor = held ? held->second : 0,
                       .typed = QString(),
                       .last = now};
    }
    _burst.typed += text;
    _burst.last = now;
}

bool ScanKeyboard::_endsScan(qint64 now) {
    const Burst burst = std::exchange(_burst, Burst{});
    if (burst.typed.size() < kScanLength || now < burst.last || now - burst.last > kScanGap) {
        return false;
    }
    if (burst.field) {
        restoreField(burst.field, burst.before, burst.cursor);
    }
    if (_onScan) {
        _onScan(burst.typed);
    }
    return true;
}

bool ScanKeyboard::_onPage(const QWidget* widget) const {
    return _page && widget != nullptr && (widget == _page || _page->isAncestorOf(widget));
}

// Return counts as well, so with a button focused it goes to the scan field instead of the button.
bool ScanKeyboard::_redirects(const QWidget* target, const QKeyEvent* key) const {
    if (!isScanKey(key) || isTextField(target)) {
        return false;
    }
    // Keys of the window while nothing on it has the keyboard belong to the page too.
    return _onPage(target) ||
           (target == _page->window() && _page->window()->focusWidget() == nullptr);
}

// Goes back to the text field last used on the page, or to the scan field if that one is unset,
// hidden or disabled.
void ScanKeyboard::_returnFocusAfterClick() {
    // After the click is over, so Qt does not take the focus back to the button.
    QTimer::singleShot(0, this, [this] {
        if (_lastTextField && _lastTextField->isVisible() && _lastTextField->isEnabled()) {
            _lastTextField->setFocus(Qt::OtherFocusReason);
        } else {
            focusScanField();
        }
    });
}

bool ScanKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter also sees objects that are not widgets, such as the QWindow that gets a key
    // first; isWidgetType leaves them out and makes the cast below valid.
    if ((type != QEvent::KeyPress && type != QEvent::FocusIn) || !_page || !_scan ||
        !_page->isVisible() || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != _page->window() || _popupOpen()) {
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::FocusIn) {
        if (_onPage(target) && isTextField(target)) {
            _lastTextField = target;
        } else if (_onPage(target) &&
                   static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            _returnFocusAfterClick();
        }
        return QObject::eventFilter(watched, event);
    }
    // Only a key at its first receiver: a key a field ignores travels on to its parents (a line
    // edit passes Return on), and the keys this object types pass by here too.
    QWidget* focused = _page->window()->focusWidget();
    if (_typing || (focused != nullptr ? target != focused : target != _page->window())) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ours = _onPage(target) || target == _page->window();
    // A busy page gets no key presses: scan keys are copied for release(), since Qt owns the
    // event, and others are dropped.
    if (ours && _busy()) {
        if (isScanKey(key)) {
            _held.append(std::make_shared<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                     key->text()));
        }
        return true;
    }
    // When the key was pressed, as the window system tells: keys that waited while the page
    // was drawing still count as typed in one burst.
    const qint64 pressed = key->timestamp() != 0 ? qint64(key->timestamp()) : nowMs();
    if (isReturn(key) && _endsScan(pressed)) {
        return true;
    }
    const bool redirected = _redirects(target, key);
    if (isScanKey(key) && !isReturn(key)) {
        // Records the field the character ends up in. The first key of a scan may arrive at a
        // button and the second at the scan field, which has the focus by then; both count for the
        // scan field, so the burst goes on.
        _noteCharacter(redirected ? _scan.data() : target, key->text(), pressed);
    } else {
        _burst = Burst{};
    }
    if (redirected) {
        // focusScanField selects the old content, so this key replaces it, and the next one
        // reaches the focused field without a redirect. With "old" in the field, 4 and then 7
        // leave "47".
        if (_page->window()->focusWidget() != _scan) {
            focusScanField();
        }
        _type(_scan, *key);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessivane
