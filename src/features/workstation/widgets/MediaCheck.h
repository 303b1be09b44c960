#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace tessivane {

// A small tick box with its label, and a red "*" when required. Without an action it cannot
// be changed; clicking the box or the label asks for the opposite value.
class MediaCheck : public QWidget {
    Q_OBJECT
public:
    MediaCheck(bool changeable, bool required, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(bool value);
    bool value() const;

signals:
    void changeRequested(bool value);

private:
    QCheckBox* _box;
    QLabel* _star;
};

} // namespace tessivane
