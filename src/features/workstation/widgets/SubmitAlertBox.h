#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace tessivane {

// The form's result box: the outcome of the last save, publish or AI failure, green with a
// tick or red with an error sign, and a close button.
class SubmitAlertBox : public QFrame {
    Q_OBJECT
public:
    explicit SubmitAlertBox(QWidget* parent = nullptr);

    void setMessage(const QString& message, bool isError);
    QString message() const;
    bool isError() const { return _isError; }

signals:
    void closeRequested();

private:
    QLabel* _icon;
    QLabel* _text;
    QToolButton* _close;
    bool _isError = false;
};

} // namespace tessivane
