#pragma once

#include "connectors/StoreOrders.h"

#include <QCoroTask>
#include <QString>

namespace tessivane {

// A store whose orders can be listed by the time they changed.
class OrderFeed {
public:
    virtual ~OrderFeed() = default;
    // The orders changed at or after `sinceMs`, one page at a time: `next` empty for the first,
    // then the page's own `next`. Throws the store's failure; a page is whole or not at all.
    virtual QCoro::Task<OrderPage> ordersPage(qint64 sinceMs, QString next) = 0;
};

} // namespace tessivane
