/*
 * Keeps the order lines that could not be tied to one product, until the operator picks one.
 * Asking stores a line once, a cancelled order removes it, and an answer removes it and hands the
 * sale to sellIn. Candidates are not stored but looked up by SKU each time, so both the list and
 * the answer follow the products as they are now.
 */
#include "data/SaleQuestionRows.h"

#include "core/AppError.h"
#include "data/sql/SqlDatabase.h"
#include "data/sql/SqlStatement.h"

#include <algorithm>

namespace tessivane {

namespace {

// The sale's state is not looked at: a cancelled or relisted sale of this order counts as well.
bool hasSaleOf(SqlDatabase& db, const QString& storeId, const QString& orderId,
               const QString& productId) {
    auto row = db.prepare(QStringLiteral("SELECT 1 FROM sales WHERE store_connection_id = ? AND "
                                         "order_id = ? AND product_id = ?"));
    row->bindAll({storeId, orderId, productId});
    return row->step();
}

SaleQuestion questionOf(const SqlStatement& row) {
    return {.id = row.valueAt(0).toLongLong(),
            .storeConnectionId = row.textAt(1),
            .orderId = row.textAt(2),
            .orderNumber = row.textAt(3),
            .sku = row.textAt(4),
            .quantity = row.valueAt(5).toLongLong(),
            .soldAt = row.valueAt(6).toLongLong()};
}

// questionOf reads by position, so the order of these columns must match its indexes 0 to 6.
const QString kQuestionColumns =
    QStringLiteral("SELECT id, store_connection_id, order_id, order_number, sku, quantity, sold_at "
                   "FROM sale_questions ");

} // namespace

void askWhichProductIn(SqlDatabase& db, const QString& storeId, const StoreOrder& order,
                       const OrderLine& line, const QList<LocalProduct>& candidates) {
    // Without this check, an order read again after its question was answered would ask again,
    // since the answer deleted the question that the conflict rule below relies on.
    const bool answered =
        std::any_of(candidates.begin(), candidates.end(), [&](const LocalProduct& product) {
            return hasSaleOf(db, storeId, order.id, product.id);
        });
    if (answered) {
        return;
    }
    // The first question for a store, order and SKU stays as it was; a later reading of the order
    // does not alter its quantity or sale time.
    db.prepare(QStringLiteral("INSERT INTO sale_questions (store_connection_id, order_id, "
                              "order_number, sku, quantity, sold_at) VALUES (?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (store_connection_id, order_id, sku) DO NOTHING"))
        ->bindAll({storeId, order.id, order.number, line.sku, line.quantity, order.updatedAt})
        .run();
}

void forgetSaleQuestionIn(SqlDatabase& db, const QString& storeId, const QString& orderId,
                          const QString& sku) {
    db.prepare(QStringLiteral("DELETE FROM sale_questions WHERE store_connection_id = ? AND "
                              "order_id = ? AND sku = ?"))
        ->bindAll({storeId, orderId, sku})
        .run();
}

QList<SaleQuestion> saleQuestionsIn(SqlDatabase& db) {
    auto rows = db.prepare(kQuestionColumns + QStringLiteral("ORDER BY sold_at, id"));
    QList<SaleQuestion> questions;
    while (rows->step()) {
        questions.append(questionOf(*rows));
    }
    // Filled in after the rows have been read to the end, so no product query runs inside the loop
    // over the questions.
    for (SaleQuestion& question : questions) {
        question.candidates = productsWithSkuIn(db, question.sku);
    }
    return questions;
}

std::optional<OrderEffect::Sold> answerSaleQuestionIn(SqlDatabase& db, qint64 questionId,
                                                      const QString& productId, qint64 now) {
    auto row = db.prepare(kQuestionColumns + QStringLiteral("WHERE id = ?"));
    row->bindAll({questionId});
    if (!row->step()) {
        throw AppError(QStringLiteral("sale_question_gone"));
    }
    // Copied out before the delete, because the sale below is built from these values.
    const SaleQuestion question = questionOf(*row);
    const QList<LocalProduct> candidates = productsWithSkuIn(db, question.sku);
    // Searches the SKU's present matches, so a product whose SKU was changed since the question
    // was shown is refused.
    const auto chosen =
        std::find_if(candidates.begin(), candidates.end(),
                     [&](const LocalProduct& product) { return product.id == productId; });
    if (chosen == candidates.end()) {
        throw AppError(QStringLiteral("sale_question_not_a_match"));
    }
    // Comes after both checks that throw, so a refused answer keeps its question, and before the
    // sale check, so a question whose sale already exists is cleared too.
    db.prepare(QStringLiteral("DELETE FROM sale_questions WHERE id = ?"))
        ->bindAll({questionId})
        .run();
    // sellIn does not look for an earlier sale, so going on here would take the stock a second
    // time.
    if (hasSaleOf(db, question.storeConnectionId, question.orderId, productId)) {
        return std::nullopt;
    }
    return sellIn(db,
                  {.productId = productId,
                   .storeConnectionId = question.storeConnectionId,
                   .orderId = question.orderId,
                   .orderNumber = question.orderNumber,
                   .quantity = question.quantity,
                   .soldAt = question.soldAt},
                  *chosen, now);
}

} // namespace tessivane
