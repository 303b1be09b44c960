#pragma once

#include "services/PickListPdf.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tessivane {

class Registry;

// What the pick list popup does, without its widgets: the items sold and still on their shelves
// by location, a scan that picks one, and the list printed as a PDF into the export folder.
class PickListController : public QObject {
    Q_OBJECT
public:
    explicit PickListController(Registry& registry, QObject* parent = nullptr);

    const QList<PickLine>& lines() const { return _lines; }

    // Reads the list again (also whenever the catalogue announces a change).
    QCoro::Task<> reload();
    // A scan or typed value: the SKU of an item, or a shelf's code or label.
    QCoro::Task<> scanned(QString value);
    // Writes the list as a PDF into the export folder and says where.
    QCoro::Task<> print();

signals:
    void changed();
    void notice(const QString& text, bool isError);

private:
    Registry& _registry;
    QList<PickLine> _lines;
};

} // namespace tessivane
