#pragma once

#include <QAbstractButton>

namespace tessivane {

enum class WsActionTone { blue, green, orange, red, ghost };

// The workstation's action button: a rounded gradient of its tone with an optional icon (a
// symbol name, drawn in the tone's text colour) and a bold label. A click emits `tapped` while the
// button has an action; without one a click does nothing and the look stays the same.
class WsActionButton : public QAbstractButton {
    Q_OBJECT
public:
    WsActionButton(const QString& label, WsActionTone tone, const QString& iconName = {},
                   bool compact = false, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Another tone and icon (the record button turns red with a stop icon while recording).
    void setLook(WsActionTone tone, const QString& iconName);
    void setHasAction(bool hasAction);
    bool hasAction() const { return _hasAction; }
    WsActionTone tone() const { return _tone; }

    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Icon, gap and label, as drawn.
    int contentWidth() const;

    bool _hasAction = false;
    WsActionTone _tone;
    bool _compact;
};

} // namespace tessivane
