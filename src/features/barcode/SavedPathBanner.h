#pragma once

#include <QFrame>

namespace tessivane {

// The light green "saved to" banner: check mark, bold title, the path as selectable
// monospaced text, copy and show-in-folder buttons, and a close button.
class SavedPathBanner : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        QString title = {};
        QString path = {};
        QString copyLabel = {};
        QString revealLabel = {};
    };
    explicit SavedPathBanner(const Texts& texts, QWidget* parent = nullptr);

signals:
    void copyRequested();
    void revealRequested();
    void closeRequested();
};

} // namespace tessivane
