#pragma once

#include <QColor>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QFrame;
class QKeyEvent;

namespace tessivane {

struct WsPopupOptions {
    QString title = {};
    // The symbol shown before the title ("qr_code_2"; see theme/Icons.h).
    QString icon = {};
    int maxWidth = 560;
    // Shrink the card to its content instead of filling the allowed height.
    bool fitContent = false;
    double maxHeightFactor = 0.85;
    // The title row with its close button and the divider under it; a dialog that draws its
    // own title and buttons goes without.
    bool header = true;
    // A click outside the card or Escape closes it; a dialog that must be answered refuses.
    bool dismissible = true;
};

// The standard popup: black at 60 % over the whole window, a card (#FAFAFC, radius 15) kept
// 28 px from the window edges, with a title row, a close button and the content. A click
// outside the card closes it (unless the options say it must be answered). Lives as a child of the
// window, so nothing behind it takes clicks and no nested event loop runs. It is modal for the
// keyboard too: the focus stays inside (Tab and Shift+Tab cycle through its fields), nothing behind
// it receives keys, and Escape closes it as the close button does. Closing gives the focus back
// where it was. A barcode scan never answers it: Return or Space on a button is ignored within
// 300 ms of opening and when it ends a burst of typed characters (keys less than 60 ms apart),
// and characters typed at its buttons are dropped; fields inside take their keys as usual.
class WsPopup : public QWidget {
    Q_OBJECT
public:
    WsPopup(QWidget* window, const WsPopupOptions& options, QWidget* content);
    ~WsPopup() override;

    // Closes the popup; the awaiting opener completes with `value`.
    void closeWith(std::optional<QVariant> value);
    const std::optional<QVariant>& result() const { return _result; }
    QFrame* card() const { return _card; }
    // Changes the title row's text (a panel that follows a change of language).
    void setTitle(const QString& title);
    // The popup that shows `widget`, if any.
    static WsPopup* of(QWidget* widget);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _layoutCard();
    // Whether this is the newest open popup of its window (the one that takes the keys).
    bool _isTopmost() const;
    bool _holds(const QWidget* widget) const;
    // Moves the focus to the next (or previous) field inside, wrapping around.
    void _cycleFocus(bool forward);
    bool _filterKeyboard(QWidget* target, QEvent* event);
    // Whether a key pressed now belongs to a scan rather than to a person answering.
    bool _scanning() const;
    // Drops what a scan would type at the popup's buttons; true when the key is taken.
    bool _guardAgainstScans(const QWidget* target, const QKeyEvent* key);

    WsPopupOptions _options;
    QFrame* _card;
    std::optional<QVariant> _result;
    bool _closing = false;
    QPointer<QWidget> _focusBefore;
    QElapsedTimer _opened;
    // When the last character was typed, in milliseconds after opening.
    std::optional<qint64> _lastCharacterAt;
};

// The title row of popups and dialogs: a 22 px symbol in `iconColor`, 10 px, the title (18 px,
// extra bold, #2C3E50, wrapping).
QWidget* wsPopupTitle(const QString& icon, const QString& title,
                      const QColor& iconColor = QColor(0x21, 0x96, 0xF3));

// Shows `content` in a popup over `context`'s window and completes with the value it was
// closed with (nothing for the close button or a click outside).
QCoro::Task<std::optional<QVariant>> showWsPopup(QWidget* context, WsPopupOptions options,
                                                 QWidget* content);

} // namespace tessivane
