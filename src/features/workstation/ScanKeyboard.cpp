#include "features/workstation/ScanKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace tessivane {

namespace {

bool isTextField(const QWidget* widget) {
    return widget != nullptr &&
           (widget->inherits("QLineEdit") || widget->inherits("QAbstractSpinBox") ||
            widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit"));
}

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

ScanKeyboard::ScanKeyboard(QWidget* page, QLineEdit* scanField, std::function<bool()> busy,
                           std::function<bool()> popupOpen)
    : QObject(page)
    , _page(page)
    , _scan(scanField)
    , _busy(std::move(busy))
    , _popupOpen(std::move(popupOpen)) {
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

void ScanKeyboard::_type(QWidget* target, const QKeyEvent& key) {
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text());
    _typing = true;
    QCoreApplication::sendEvent(target, &copy);
    _typing = false;
}

bool ScanKeyboard::_onPage(const QWidget* widget) const {
    return _page && widget != nullptr && (widget == _page || _page->isAncestorOf(widget));
}

bool ScanKeyboard::_redirects(const QWidget* target, const QKeyEvent* key) const {
    if (!isScanKey(key) || isTextField(target)) {
        return false;
    }
    // Keys of the window while nothing on it has the keyboard belong to the page too.
    return _onPage(target) ||
           (target == _page->window() && _page->window()->focusWidget() == nullptr);
}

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
    if (ours && _busy()) {
        if (isScanKey(key)) {
            _held.append(std::make_shared<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                     key->text()));
        }
        return true;
    }
    if (_redirects(target, key)) {
        if (_page->window()->focusWidget() != _scan) {
            focusScanField();
        }
        _type(_scan, *key);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessivane
