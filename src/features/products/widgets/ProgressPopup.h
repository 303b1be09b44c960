#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessivane {

class ElidedLabel;

// A popup for long work that the operator cannot close by clicking outside or Escape: a title,
// the state, one line of detail and a bar; a Cancel button when `cancel` is not empty. It stays
// until `finish()`.
class ProgressPopup : public QWidget {
    Q_OBJECT
public:
    // Opens over `context`'s window.
    static QPointer<ProgressPopup> open(QWidget* context, const QString& title,
                                        const QString& cancel = {});

    void setProgress(const QString& text, const QString& detail, double fraction);
    void finish();

signals:
    void cancelRequested();

private:
    ProgressPopup(const QString& title, const QString& cancel);

    QLabel* _text;
    ElidedLabel* _detail;
    QProgressBar* _bar;
    QPushButton* _cancel = nullptr;
};

} // namespace tessivane
