#pragma once

#include <QFrame>

namespace tessivane {

class ElidedLabel;

// A titled card: title (one line, cut with an ellipsis) and optional trailing controls, a
// divider, the body, an optional footer. With `expand` the body takes all height the card is
// given.
class WsPanel : public QFrame {
    Q_OBJECT
public:
    WsPanel(const QString& title, QWidget* body, QWidget* trailing = nullptr,
            QWidget* footer = nullptr, bool expand = false, QWidget* parent = nullptr);

    void setTitle(const QString& title);

private:
    ElidedLabel* _title;
};

} // namespace tessivane
