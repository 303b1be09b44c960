#pragma once

#include "connectors/StoreStock.h"

#include <QCoroTask>
#include <QString>

namespace tessivane {

// A store whose sales show only in its products' stock (the marketplace).
class StockCheck {
public:
    virtual ~StockCheck() = default;
    // Throws the store's failure, or "unreadable_answer" for a product whose stock cannot be
    // read.
    virtual QCoro::Task<StoreStock> stockOf(QString sku) = 0;
};

} // namespace tessivane
