/*
 * Shows one outcome message with an icon, a tone and two buttons. It keeps no logic of its own:
 * setMessage and setRetry draw what they are given, and clicks leave as signals. Showing and
 * hiding the box is left to its owner.
 */
#include "features/workstation/widgets/SubmitAlertBox.h"

#include "theme/Icons.h"
#include "theme/WorkstationTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tessivane {

SubmitAlertBox::SubmitAlertBox(QWidget* parent)
    : QFrame(parent)
    , _icon(new QLabel())
    , _text(new QLabel())
    , _retry(new QToolButton())
    , _close(new QToolButton()) {
    setObjectName(QStringLiteral("wsSubmitAlert"));
    _text->setWordWrap(true);
    // Lets the operator select the message and copy it.
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _retry->setObjectName(QStringLiteral("wsAlertRetry"));
    _retry->setCursor(Qt::PointingHandCursor);
    // Never the keyboard's: a scan's Return must not send anything again.
    _retry->setFocusPolicy(Qt::NoFocus);
    // Hidden until setRetry asks for it, so a plain message comes without the button.
    _retry->hide();
    _close->setAutoRaise(true);
    _close->setIcon(themedIcon(QStringLiteral("close"), colors::muted));
    _close->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(8);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
    row->addWidget(_retry, 0, Qt::AlignTop);
    row->addWidget(_close, 0, Qt::AlignTop);
    connect(_retry, &QToolButton::clicked, this, &SubmitAlertBox::retryRequested);
    connect(_close, &QToolButton::clicked, this, &SubmitAlertBox::closeRequested);
}

void SubmitAlertBox::setMessage(const QString& message, bool isError) {
    _isError = isError;
    _text->setText(message);
    const QColor& tone = isError ? colors::error : colors::success;
    _icon->setPixmap(iconPixmap(isError ? QStringLiteral("error") : QStringLiteral("check_circle"),
                                tone, 20, devicePixelRatioF()));
    // The style sheet can pick its colours by this property. Qt does not re-evaluate style rules
    // when a property changes, so restyle must come after it.
    setProperty("tone", isError ? "error" : "success");
    restyle(this);
}

// The text is set even when the button is hidden, so it is in the current language whenever it
// appears.
void SubmitAlertBox::setRetry(bool shown, const QString& text) {
    _retry->setText(text);
    _retry->setAccessibleName(text);
    _retry->setVisible(shown);
}

QString SubmitAlertBox::message() const {
    return _text->text();
}

} // namespace tessivane
