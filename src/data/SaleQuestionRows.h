#pragma once

#include "data/LocalProduct.h"
#include "data/SaleRows.h"
#include "data/StoreOrder.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

class SqlDatabase;

// A line of a store's order whose SKU several products share: its sale waits until the operator
// says which product it was.
struct SaleQuestion {
    qint64 id = 0;
    QString storeConnectionId = {};
    QString orderId = {};
    QString orderNumber = {};
    QString sku = {};
    qint64 quantity = 0;
    qint64 soldAt = 0;
    // The products that have the SKU now, by location code.
    QList<LocalProduct> candidates = {};
};

// Asks which of `candidates` (the products with the line's SKU) the line sold, once per store,
// order and SKU; nothing is asked when one of them already has this order's sale (answered
// before).
void askWhichProductIn(SqlDatabase& db, const QString& storeId, const StoreOrder& order,
                       const OrderLine& line, const QList<LocalProduct>& candidates);
// The order was taken back: its question, if any, goes.
void forgetSaleQuestionIn(SqlDatabase& db, const QString& storeId, const QString& orderId,
                          const QString& sku);

// Every question waiting, the oldest sale first.
QList<SaleQuestion> saleQuestionsIn(SqlDatabase& db);

// The operator's answer: the question goes and the product gets the sale (see sellIn). Fails
// with "sale_question_gone" when the question is no longer asked (answered on another screen,
// its order cancelled) and "sale_question_not_a_match" when the product no longer has its SKU,
// both leaving everything as it was. None when the product had this order's sale already.
std::optional<OrderEffect::Sold> answerSaleQuestionIn(SqlDatabase& db, qint64 questionId,
                                                      const QString& productId, qint64 now);

} // namespace tessivane
