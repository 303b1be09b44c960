#include "cli/PickListCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FileBytes.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/PickListPdf.h"
#include "services/SalesSync.h"

#include <ostream>

namespace tessivane {

namespace {

QCoro::Task<int> show(CliSession& session, bool json, QString pdf, std::ostream& out) {
    const L10n& l10n = session.l10n();
    auto reading = session.db().pickList();
    const QList<PickItem> items = co_await reading;
    auto readingNames = session.rowNames({});
    const RowNames names = co_await readingNames;
    QList<PickLine> lines;
    Json rows = Json::array();
    for (const PickItem& item : items) {
        lines.append(pickLineOf(item, names.store(item.sale.storeConnectionId), l10n));
        rows.push_back({{"sale_id", item.sale.id},
                        {"product_id", item.product.id},
                        {"location", item.product.locationCode},
                        {"sku", item.product.sku},
                        {"title", item.product.title},
                        {"store", names.store(item.sale.storeConnectionId)},
                        {"order", item.sale.orderNumber},
                        {"quantity", item.sale.quantity},
                        {"sold_at", item.sale.soldAt}});
    }
    if (!pdf.isEmpty()) {
        const QByteArray bytes =
            buildPickListPdf(l10n.t(QStringLiteral("picklist.title"),
                                    {{QStringLiteral("n"), QString::number(lines.size())}}),
                             lines);
        writeWholeFile(pdf, bytes);
    }
    if (json) {
        out << rows.dump(2) << '\n';
        co_return 0;
    }
    for (const PickLine& line : std::as_const(lines)) {
        out << (line.location.isEmpty() ? QStringLiteral("-") : line.location).toStdString() << "  "
            << line.sku.toStdString() << "  " << line.title.toStdString() << "  "
            << line.sale.toStdString() << '\n';
    }
    co_return 0;
}

QCoro::Task<int> pick(CliSession& session, QString scan, std::ostream& out, std::ostream& err) {
    const L10n& l10n = session.l10n();
    auto picking = session.db().pick(scan);
    const PickOutcome outcome = co_await picking;
    switch (outcome.kind) {
    case PickOutcome::Kind::picked:
        out << l10n.t(QStringLiteral("picklist.picked"),
                      {{QStringLiteral("sku"), outcome.items.front().product.sku},
                       {QStringLiteral("shelf"), outcome.items.front().product.locationCode}})
                   .toStdString()
            << '\n';
        co_return 0;
    case PickOutcome::Kind::several:
        err << l10n.t(QStringLiteral("picklist.several"),
                      {{QStringLiteral("n"), QString::number(outcome.items.size())},
                       {QStringLiteral("shelf"), outcome.items.front().product.locationCode}})
                   .toStdString()
            << '\n';
        co_return 1;
    case PickOutcome::Kind::none:
        break;
    }
    err << l10n.t(QStringLiteral("picklist.not_found")).toStdString() << '\n';
    co_return 1;
}

// The order lines that ask which product sold, each with the products it may have been.
QCoro::Task<int> questions(CliSession& session, bool json, std::ostream& out) {
    auto reading = session.db().saleQuestions();
    const QList<SaleQuestion> asked = co_await reading;
    auto readingNames = session.rowNames({});
    const RowNames names = co_await readingNames;
    Json rows = Json::array();
    for (const SaleQuestion& question : asked) {
        Json candidates = Json::array();
        for (const LocalProduct& product : question.candidates) {
            candidates.push_back({{"product_id", product.id},
                                  {"title", product.title},
                                  {"location", product.locationCode},
                                  {"stock", product.stock}});
        }
        rows.push_back({{"question_id", question.id},
                        {"store", names.store(question.storeConnectionId)},
                        {"order", question.orderNumber},
                        {"sku", question.sku},
                        {"quantity", question.quantity},
                        {"sold_at", question.soldAt},
                        {"candidates", candidates}});
        if (!json) {
            out << question.id << "  " << names.store(question.storeConnectionId).toStdString()
                << "  " << question.orderNumber.toStdString() << "  " << question.sku.toStdString()
                << " x" << question.quantity << '\n';
            for (const LocalProduct& product : question.candidates) {
                out << "    " << product.id.toStdString() << "  "
                    << product.locationCode.toStdString() << "  " << product.title.toStdString()
                    << '\n';
            }
        }
    }
    if (json) {
        out << rows.dump(2) << '\n';
    }
    co_return 0;
}

QCoro::Task<int> answer(CliSession& session, QString questionId, QString productId,
                        std::ostream& out, std::ostream& err) {
    bool numeric = false;
    const qint64 id = questionId.toLongLong(&numeric);
    if (!numeric) {
        err << "tessivane-cli: "
            << formatApiError(QStringLiteral("sale_question_gone"), session.l10n()).toStdString()
            << '\n';
        co_return 1;
    }
    auto answering = session.db().answerSaleQuestion(id, productId);
    const std::optional<OrderEffect::Sold> sold = co_await answering;
    if (sold) {
        auto readingNames = session.rowNames({});
        const RowNames names = co_await readingNames;
        out << saleNotice(*sold, names.store(sold->sale.storeConnectionId), session.l10n())
                   .toStdString()
            << '\n';
    }
    co_return 0;
}

} // namespace

QCoro::Task<int> runPickListCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const auto parsed = CliArguments::parse(args, {QStringLiteral("--pdf")});
    const QStringList positional = parsed ? parsed->positional : QStringList();
    const bool showing = parsed && positional.isEmpty();
    const bool noPdf = parsed && !parsed->options.contains(QStringLiteral("--pdf"));
    const QString verb = positional.value(0);
    const bool picking = noPdf && positional.size() == 2 && verb == QLatin1String("pick") && !json;
    const bool asking = noPdf && positional.size() == 1 && verb == QLatin1String("questions");
    const bool answering =
        noPdf && positional.size() == 3 && verb == QLatin1String("answer") && !json;
    if (!showing && !picking && !asking && !answering) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        if (picking) {
            auto marking = pick(*session, positional[1], out, err);
            co_return co_await marking;
        }
        if (asking) {
            auto listing = questions(*session, json, out);
            co_return co_await listing;
        }
        if (answering) {
            auto recording = answer(*session, positional[1], positional[2], out, err);
            co_return co_await recording;
        }
        auto listing = show(*session, json, parsed->options.value(QStringLiteral("--pdf")), out);
        co_return co_await listing;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
