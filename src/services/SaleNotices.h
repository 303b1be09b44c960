#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tessivane {

// What the sales sync has to tell the operator whichever page is shown: a sale with the shelf
// its item lies on, and an order line whose product the operator must choose. They are kept
// (the newest 50) until the operator dismisses them, so a sale found before the window's pages
// exist (at sign-in) is still shown. Screens connect to `changed`.
class SaleNotices : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxNotices = 50;

    void post(const QString& text);
    void dismiss();
    // Oldest first.
    const QStringList& notices() const { return _notices; }

signals:
    void changed();

private:
    QStringList _notices;
};

} // namespace tessivane
