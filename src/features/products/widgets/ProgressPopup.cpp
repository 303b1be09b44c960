/*
 * Shows the state of long work inside a `WsPopup` that the operator cannot dismiss. The owner
 * calls `open`, feeds `setProgress` as the work advances and must call `finish` at the end, also
 * after a cancel, since nothing here closes the popup by itself.
 */
#include "features/products/widgets/ProgressPopup.h"

#include "theme/Buttons.h"
#include "theme/ElidedLabel.h"
#include "theme/WsPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// The bar counts in whole steps, so this is its resolution: a tenth of a percent.
constexpr int kBarSteps = 1000;

} // namespace

ProgressPopup::ProgressPopup(const QString& title, const QString& cancel)
    : _text(new QLabel())
    , _detail(new ElidedLabel())
    , _bar(new QProgressBar()) {
    setObjectName(QStringLiteral("progressPopup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    // The title is drawn as part of the content because `open` turns the popup's header off.
    auto* heading = new QLabel(title);
    heading->setProperty("role", "sectionTitle");
    column->addWidget(heading);
    _text->setObjectName(QStringLiteral("progressPopupText"));
    column->addWidget(_text);
    _detail->setObjectName(QStringLiteral("progressPopupDetail"));
    _detail->setProperty("role", "hint");
    _detail->hide();
    column->addWidget(_detail);
    _bar->setObjectName(QStringLiteral("progressPopupBar"));
    _bar->setRange(0, kBarSteps);
    _bar->setValue(0);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setProperty("role", "thinBar");
    column->addWidget(_bar);
    // Without a label `_cancel` stays null; it is used only inside this block.
    if (!cancel.isEmpty()) {
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        _cancel = makeToneButton("outlined", QStringLiteral("progressPopupCancel"), cancel);
        connect(_cancel, &QPushButton::clicked, this, [this] {
            // Disabled before the signal goes out, so the request is sent at most once. The popup
            // stays up while the work winds down.
            _cancel->setEnabled(false);
            emit cancelRequested();
        });
        buttons->addWidget(_cancel);
        column->addLayout(buttons);
    }
}

// `context` must not be null, as its window is asked for straight away. The result is a `QPointer`
// because the content goes away with the popup; callers have to check it before each use.
QPointer<ProgressPopup> ProgressPopup::open(QWidget* context, const QString& title,
                                            const QString& cancel) {
    auto* content = new ProgressPopup(title, cancel);
    // Nobody awaits its answer: the popup shows until `finish` and then deletes itself.
    new WsPopup(context->window(),
                {.title = title,
                 .maxWidth = 420,
                 .fitContent = true,
                 .header = false,
                 .dismissible = false},
                content);
    return content;
}

// `fraction` is the done share from 0 to 1; values outside are clamped. 0.4567 gives step 457, and
// 1.2 gives the full 1000. An empty `detail` hides its line instead of leaving a gap.
void ProgressPopup::setProgress(const QString& text, const QString& detail, double fraction) {
    _text->setText(text);
    _detail->setFullText(detail);
    _detail->setVisible(!detail.isEmpty());
    _bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)));
}

void ProgressPopup::finish() {
    // The popup is looked up from the content, as no pointer to it is kept; if there is none, the
    // call does nothing.
    if (WsPopup* popup = WsPopup::of(this)) {
        popup->closeWith(std::nullopt);
    }
}

} // namespace tessivane
