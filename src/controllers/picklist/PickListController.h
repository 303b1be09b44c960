#pragma once

#include "services/PickListPdf.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// An order line whose SKU several products share, as the operator answers it: what sold, and
// each product it may have been (its id and how it reads).
struct PickQuestion {
    qint64 id = 0;
    QString text = {};
    QList<std::pair<QString, QString>> choices = {};
};

// What the pick list popup does, without its widgets: the items sold and still on their shelves
// by location, a scan that picks one, the list printed as a PDF into the export folder, the
// items taken back to list again, and the order lines that ask which product sold.
class PickListController : public QObject {
    Q_OBJECT
public:
    explicit PickListController(Registry& registry, QObject* parent = nullptr);

    const QList<PickLine>& lines() const { return _lines; }
    // Items whose sale was taken back before the pick: the product's id and its line.
    const QList<std::pair<QString, PickLine>>& takenBack() const { return _takenBack; }
    const QList<PickQuestion>& questions() const { return _questions; }

    // Reads the list again (also whenever the catalogue announces a change).
    QCoro::Task<> reload();
    // A scan or typed value: the SKU of an item, or a shelf's code or label.
    QCoro::Task<> scanned(QString value);
    // Writes the list as a PDF into the export folder and says where.
    QCoro::Task<> print();
    // Lists a taken-back item again on the stores it was listed on.
    QCoro::Task<> relist(QString productId);
    // The operator says which product an order line sold.
    QCoro::Task<> answer(qint64 questionId, QString productId);

signals:
    void changed();
    void notice(const QString& text, bool isError);

private:
    Registry& _registry;
    QList<PickLine> _lines;
    QList<std::pair<QString, PickLine>> _takenBack;
    QList<PickQuestion> _questions;
};

} // namespace tessivane
