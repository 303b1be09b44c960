#pragma once

#include <QAbstractButton>
#include <QIcon>

#include <functional>

namespace tessivane {

enum class WsActionTone { blue, green, orange, red, ghost };

// The workstation's action button: a rounded gradient of its tone with an optional icon and a
// bold label. Without a tap action a click does nothing and the look stays the same.
class WsActionButton : public QAbstractButton {
    Q_OBJECT
public:
    WsActionButton(const QString& label, std::function<void()> onTap, WsActionTone tone,
                   const QIcon& icon = {}, bool compact = false, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setOnTap(std::function<void()> onTap);
    bool hasAction() const { return static_cast<bool>(_onTap); }
    WsActionTone tone() const { return _tone; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Icon, gap and label, as drawn.
    int contentWidth() const;

    std::function<void()> _onTap;
    WsActionTone _tone;
    bool _compact;
};

} // namespace tessivane
