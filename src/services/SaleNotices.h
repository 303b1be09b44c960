#pragma once

#include <QObject>
#include <QString>

namespace tessivane {

// What the sales sync has to tell the operator whichever page is shown: a sale with the shelf
// its item lies on, and an order line whose product the operator must choose. Screens connect
// to `posted`.
class SaleNotices : public QObject {
    Q_OBJECT
public:
    void post(const QString& text) { emit posted(text); }

signals:
    void posted(const QString& text);
};

} // namespace tessivane
