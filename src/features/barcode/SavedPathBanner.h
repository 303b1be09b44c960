#pragma once

#include <QFrame>

#include <functional>

namespace tessivane {

// The light green "saved to" banner: check mark, bold title, the path as selectable
// monospaced text, copy and show-in-folder buttons, and a close button.
class _SavedPathBanner : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        QString title = {};
        QString path = {};
        QString copyLabel = {};
        QString revealLabel = {};
    };
    _SavedPathBanner(const Texts& texts, std::function<void()> onCopy,
                     std::function<void()> onReveal, std::function<void()> onClose,
                     QWidget* parent = nullptr);
};

} // namespace tessivane
