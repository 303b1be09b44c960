#pragma once

#include "data/StoreConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace tessivane {

// The stores to publish to, as tick boxes: one per configured store ("label (Platform)"), one
// more for a chosen store that is gone (`removedLabel`), so the operator sees it, and a line
// (`emptyText`) when there is no store at all. A box takes the keyboard only by Tab, so a scan
// never ticks one; a click asks for the change (`chosenChanged`) and the box shows what it is
// given back. Rebuilt only when the stores change.
class StoreChecks : public QWidget {
    Q_OBJECT
public:
    explicit StoreChecks(QWidget* parent = nullptr);

    // `chosen` in the order the operator ticked them.
    void setStores(const QList<StoreConnection>& stores, const QStringList& chosen,
                   const QString& removedLabel, const QString& emptyText);
    const QStringList& chosen() const { return _chosen; }
    QList<QCheckBox*> boxes() const { return _boxes; }

signals:
    // The stores the operator wants now: a ticked one after the others, an unticked one gone.
    void chosenChanged(const QStringList& storeIds);

private:
    void _rebuild(const QList<std::pair<QString, QString>>& entries);

    QList<std::pair<QString, QString>> _entries;
    QList<QCheckBox*> _boxes;
    QLabel* _empty;
    QStringList _chosen;
};

} // namespace tessivane
