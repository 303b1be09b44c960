#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace tessivane {

// The form's result box: the outcome of the last save, publish step or AI failure, green with a
// tick or red with an error sign, a Retry button for a publish that failed, and a close button.
class SubmitAlertBox : public QFrame {
    Q_OBJECT
public:
    explicit SubmitAlertBox(QWidget* parent = nullptr);

    void setMessage(const QString& message, bool isError);
    // Shows "Retry" (with this text) or hides it.
    void setRetry(bool shown, const QString& text);
    QString message() const;
    bool isError() const { return _isError; }

signals:
    void closeRequested();
    void retryRequested();

private:
    QLabel* _icon;
    QLabel* _text;
    QToolButton* _retry;
    QToolButton* _close;
    bool _isError = false;
};

} // namespace tessivane
