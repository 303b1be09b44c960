/*
 * Adds a product to the catalogue from command-line options and passes the other product
 * subcommands on to runCatalogCommand. productOptions and productFrom both walk the product field
 * table, the first to accept option names, the second to fill a draft and turn it into a product
 * or a refusal. The command then checks the input files, opens the session, imports the media and
 * saves the product followed by its media list. Refused input ends in 2 before the session is
 * opened, later failures in 1.
 */
#include "cli/ProductsCommand.h"

#include "cli/CatalogCommand.h"
#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "core/MediaImport.h"
#include "services/ProductDraft.h"
#include "services/SettingsService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <ostream>
#include <variant>

namespace tessivane {

namespace {

// One option per field of the product table ("--sku", "--price", …), then the rest.
QStringList productOptions() {
    // Names are built from the field table exactly as productFrom builds them; if the two
    // differed, an option would be accepted here and then ignored there.
    QStringList options;
    for (const ProductField& row : productFields()) {
        options << QStringLiteral("--") + QLatin1String(row.name);
    }
    return options << QStringLiteral("--weight") << QStringLiteral("--unit")
                   << QStringLiteral("--video");
}

// The product the options describe, or the reason they do not describe one. Numbers are read
// as an operator types them; one that does not read, or a price that is not above 0, is refused
// naming its field.
std::variant<LocalProduct, QString> productFrom(const CliArguments& parsed) {
    const auto given = [&](const QString& option) { return parsed.options.contains(option); };
    // Presence alone is not enough for SKU and title: a value of only spaces is trimmed to nothing
    // and counts as missing.
    if (!given(QStringLiteral("--sku")) || !given(QStringLiteral("--title")) ||
        !given(QStringLiteral("--price")) ||
        parsed.options.value(QStringLiteral("--sku")).trimmed().isEmpty() ||
        parsed.options.value(QStringLiteral("--title")).trimmed().isEmpty()) {
        return QStringLiteral("--sku, --title and --price are required");
    }
    ProductDraft draft = ProductDraft::blank(QStringLiteral("0"));
    for (const ProductField& row : productFields()) {
        const QString option = QStringLiteral("--") + QLatin1String(row.name);
        // Fields that were not given keep the blank draft's value.
        if (given(option)) {
            draft.setText(row.field, parsed.options.value(option));
        }
    }
    // Refusals are worded in English whatever the system language, like the fixed messages around
    // them.
    const L10n english(QStringLiteral("en"));
    const auto refused = [&](FormField field, const QString& code) {
        return QStringLiteral("--") + QLatin1String(productField(field).name) +
               QStringLiteral(": ") + formatApiError(code, english);
    };
    // The problem arrives as a code whose ending names the field. A code ending in "_price"
    // matches the row "price" and is reported as "--price: " plus the message.
    if (const auto problem = draft.numberProblem()) {
        for (const ProductField& row : productFields()) {
            if (problem->endsWith(QLatin1Char('_') + QLatin1String(row.name))) {
                return refused(row.field, *problem);
            }
        }
    }
    // An absent --weight reads as "0" and passes, so only a value that was typed can be refused.
    const auto weight =
        readTypedNumber(parsed.options.value(QStringLiteral("--weight"), QStringLiteral("0")));
    if (!weight) {
        return QStringLiteral("--weight takes a number of 0 or more");
    }
    draft.weight = *weight;
    draft.weightUnit = parsed.options.value(QStringLiteral("--unit"), QStringLiteral("lb"));
    // The comparison is exact, so "KG" or "lbs" is refused.
    if (draft.weightUnit != QLatin1String("lb") && draft.weightUnit != QLatin1String("kg")) {
        return QStringLiteral("--unit is lb or kg");
    }
    const LocalProduct product = draft.toProduct(QDateTime::currentMSecsSinceEpoch())
                                     .copyWith({.status = ProductStatus::ready});
    // Checked on the finished product because "0" reads well as a number and so passes the draft's
    // own check.
    if (product.price <= 0) {
        return refused(FormField::price, QStringLiteral("invalid_price"));
    }
    return product;
}

} // namespace

QCoro::Task<int> runProductsCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // Empty arguments stay here and fail the check for "add" below, which prints the usage.
    if (!args.isEmpty() && args.first() != QLatin1String("add")) {
        auto running = runCatalogCommand(std::move(args), out, err);
        co_return co_await running;
    }
    const auto parsed = CliArguments::parse(args, productOptions(), {QStringLiteral("--photo")});
    if (!parsed || parsed->positional != QStringList{QStringLiteral("add")}) {
        printUsage(err);
        co_return 2;
    }
    const auto described = productFrom(*parsed);
    if (const auto* problem = std::get_if<QString>(&described)) {
        err << "tessivane-cli: " << problem->toStdString() << '\n';
        co_return 2;
    }
    const LocalProduct product = std::get<LocalProduct>(described);
    const QStringList photos = parsed->lists.value(QStringLiteral("--photo"));
    // Photos and video are tested together before anything is opened or copied, so a mistyped last
    // path does not leave earlier files imported.
    QStringList inputs = photos;
    if (parsed->options.contains(QStringLiteral("--video"))) {
        inputs << parsed->options.value(QStringLiteral("--video"));
    }
    for (const QString& input : std::as_const(inputs)) {
        if (!QFileInfo(input).isFile()) {
            err << "tessivane-cli: cannot read " << input.toStdString() << '\n';
            co_return 2;
        }
    }

    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        const SettingsService settingsService;
        auto loading = settingsService.load();
        const AppSettings settings = co_await loading;
        QList<LocalMedia> media;
        // The last value is the list size before the append, which numbers the entries from 0: two
        // photos and a video get 0, 1 and 2.
        const auto add = [&](const QString& type, const QString& path) {
            media.append({QUuid::createUuid().toString(QUuid::WithoutBraces), product.id, type,
                          path, QString(), media.size()});
        };
        // Photos are imported in the order given. Preset and rotation come from the saved
        // settings, as this command has no options for them.
        for (const QString& photo : photos) {
            add(QStringLiteral("photo"), importPhoto(photo, mediaFolder(QStringLiteral("photos")),
                                                     MediaPreset::byId(settings.photoResolution),
                                                     settings.photoRotateTurns));
        }
        if (parsed->options.contains(QStringLiteral("--video"))) {
            auto importing = importVideo(
                parsed->options.value(QStringLiteral("--video")),
                mediaFolder(QStringLiteral("videos")), MediaPreset::byId(settings.videoResolution),
                true, settings.videoRotateTurns, [&err](const QString& message, bool isError) {
                    // Progress messages are dropped so that standard output carries only the
                    // product id.
                    if (isError) {
                        err << message.toStdString() << '\n';
                    }
                });
            const QString video = co_await importing;
            add(QStringLiteral("video"), video);
        }
        // Saving waits until every import has succeeded, so a failed one leaves no product behind.
        // The product goes before its media because the media entries refer to its id.
        auto saving = session->db().upsertProduct(product);
        co_await saving;
        auto storing = session->db().replaceMediaForProduct(product.id, media);
        co_await storing;
        out << product.id.toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
