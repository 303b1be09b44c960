#include "cli/PickListCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FileBytes.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/PickListPdf.h"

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

} // namespace

QCoro::Task<int> runPickListCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const auto parsed = CliArguments::parse(args, {QStringLiteral("--pdf")});
    const QStringList positional = parsed ? parsed->positional : QStringList();
    const bool showing = parsed && positional.isEmpty();
    const bool picking = parsed && positional.size() == 2 &&
                         positional.front() == QLatin1String("pick") && !json &&
                         !parsed->options.contains(QStringLiteral("--pdf"));
    if (!showing && !picking) {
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
        auto listing = show(*session, json, parsed->options.value(QStringLiteral("--pdf")), out);
        co_return co_await listing;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
