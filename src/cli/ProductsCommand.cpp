/*
 * Adds and edits single catalogue products; every other verb is handed on to the catalogue
 * command. Both paths write the given options over a ProductDraft, which productFrom checks and
 * turns into a LocalProduct; the session's database then saves it and tells of the change. Add
 * checks its options and media files before it opens a session, while edit must open one first to
 * read the stored product. Refused input exits 2, an unknown product or a failure while working
 * exits 1, and stdout carries just the id, followed after an edit by the new version.
 */
#include "cli/ProductsCommand.h"

#include "cli/CatalogCommand.h"
#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "core/MediaImport.h"
#include "data/EditConflict.h"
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
    // Built from the same table that productFrom walks, so a field added to the table becomes an
    // option that is both accepted and written. The last three are not taken from the table and
    // are read by name further down.
    QStringList options;
    for (const ProductField& row : productFields()) {
        options << QStringLiteral("--") + QLatin1String(row.name);
    }
    return options << QStringLiteral("--weight") << QStringLiteral("--unit")
                   << QStringLiteral("--video");
}

// `draft` with the options' fields written over it, or the reason they do not describe a
// product. Numbers are read as an operator types them; one that does not read, or a price that
// is not above 0, is refused naming its field; so is a SKU or title given empty.
std::variant<LocalProduct, QString> productFrom(const CliArguments& parsed, ProductDraft draft) {
    // Absent and empty are different: an absent option leaves the draft's field alone, which is
    // how an edit keeps what it was not asked to change.
    const auto given = [&](const QString& option) { return parsed.options.contains(option); };
    for (const char* needed : {"--sku", "--title"}) {
        // Trimmed first, so a value of blanks counts as empty. An edit that gives no --title
        // passes here and keeps the stored one.
        if (given(QLatin1String(needed)) &&
            parsed.options.value(QLatin1String(needed)).trimmed().isEmpty()) {
            return QLatin1String(needed) + QStringLiteral(" cannot be empty");
        }
    }
    for (const ProductField& row : productFields()) {
        const QString option = QStringLiteral("--") + QLatin1String(row.name);
        if (given(option)) {
            // The text goes in unchecked; whether it reads as a number is asked of the whole draft
            // below, once all fields are written.
            draft.setText(row.field, parsed.options.value(option));
        }
    }
    const L10n english(QStringLiteral("en"));
    // Gives "--price: " and the reason, always in English, since no session and so no chosen
    // language is at hand here.
    const auto refused = [&](FormField field, const QString& code) {
        return QStringLiteral("--") + QLatin1String(productField(field).name) +
               QStringLiteral(": ") + formatApiError(code, english);
    };
    // The problem is a code whose tail names the field: one that ends in "_price" matches the row
    // "price" and is reported against --price. A new number field needs a code that ends in its
    // row name to be matched here.
    if (const auto problem = draft.numberProblem()) {
        for (const ProductField& row : productFields()) {
            if (problem->endsWith(QLatin1Char('_') + QLatin1String(row.name))) {
                return refused(row.field, *problem);
            }
        }
    }
    if (given(QStringLiteral("--weight"))) {
        const auto weight = readTypedNumber(parsed.options.value(QStringLiteral("--weight")));
        if (!weight) {
            return QStringLiteral("--weight takes a number of 0 or more");
        }
        draft.weight = *weight;
    }
    // Without --unit the draft's own unit stays, and it has to pass the same check.
    draft.weightUnit = parsed.options.value(QStringLiteral("--unit"), draft.weightUnit);
    if (draft.weightUnit != QLatin1String("lb") && draft.weightUnit != QLatin1String("kg")) {
        return QStringLiteral("--unit is lb or kg");
    }
    // The price is compared after the conversion, when it is a number. An edit without --price has
    // its stored price checked too, so a stored 0 is refused until a price is given.
    const LocalProduct product = draft.toProduct(QDateTime::currentMSecsSinceEpoch());
    if (product.price <= 0) {
        return refused(FormField::price, QStringLiteral("invalid_price"));
    }
    return product;
}

// A new product from the options of `products add`.
std::variant<LocalProduct, QString> newProductFrom(const CliArguments& parsed) {
    // Only presence is asked here. With --sku "" this loop passes, and productFrom then refuses
    // the empty value by name.
    for (const char* needed : {"--sku", "--title", "--price"}) {
        if (!parsed.options.contains(QLatin1String(needed))) {
            return QStringLiteral("--sku, --title and --price are required");
        }
    }
    ProductDraft blank = ProductDraft::blank(QStringLiteral("0"));
    blank.status = ProductStatus::ready;
    return productFrom(parsed, blank);
}

void refuse(std::ostream& err, const QString& why) {
    err << "tessivane-cli: " << why.toStdString() << '\n';
}

// `products edit`: the stored product with the options' fields written over it, saved over the
// version read (or the one --version names, which a script read before): refused, with the
// version the catalogue holds, when another desk saved meanwhile.
QCoro::Task<int> edit(CliArguments parsed, std::ostream& out, std::ostream& err) {
    // Stays empty without --version; the version of the product read below is then used. It is
    // read before the session opens, so a bad number ends the command without touching the
    // catalogue.
    std::optional<qint64> readAt;
    if (parsed.options.contains(QStringLiteral("--version"))) {
        readAt = readTypedWholeNumber(parsed.options.value(QStringLiteral("--version")));
        if (!readAt || *readAt < 1) {
            refuse(err, QStringLiteral("--version takes a whole number of 1 or more"));
            co_return 2;
        }
    }
    auto opening = CliSession::open();
    // Opened ahead of the try because both handlers take their language from the session; a
    // failure to open goes to the caller instead.
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        // Position 0 holds the verb, so the product's name is at 1; the caller has made sure there
        // are exactly two.
        auto finding = session->findProduct(parsed.positional.value(1));
        const std::optional<LocalProduct> stored = co_await finding;
        if (!stored) {
            refuse(err, formatApiError(QStringLiteral("product_not_found"), session->l10n()));
            co_return 1;
        }
        ProductDraft draft = ProductDraft::of(*stored, {});
        // The version says what the edit is based on, whatever was read just now. If a script read
        // version 3 and another desk has since saved 4, --version 3 puts 3 on a draft filled from
        // 4, and the save is refused as a conflict instead of writing over work the script never
        // saw.
        draft.version = readAt.value_or(stored->version);
        const auto described = productFrom(parsed, draft);
        if (const auto* problem = std::get_if<QString>(&described)) {
            refuse(err, *problem);
            co_return 2;
        }
        const LocalProduct product = std::get<LocalProduct>(described);
        // An edit brings no media, so the list is empty and goes with upsertGiven; add passes its
        // complete list with replaceAll.
        auto saving =
            session->db().saveProduct(product, {}, MediaRows::upsertGiven, std::nullopt, {});
        const qint64 version = co_await saving;
        // Told only once the save has finished, so whoever hears of the change can read the new
        // state.
        auto telling = session->db().tellChanged({product.id});
        co_await telling;
        // The version printed is the one after the save, fit to be given as --version to the next
        // edit.
        out << product.id.toStdString() << ' ' << version << '\n';
        co_return 0;
    } catch (const EditConflict& conflict) {
        // This handler comes before the general one so that the message can name the version now
        // held.
        refuse(err, formatApiError(conflict, session->l10n()) +
                        QStringLiteral(" (version %1 now)").arg(conflict.theirs().version));
    } catch (const std::exception& error) {
        refuse(err, formatApiError(error, session->l10n()));
    }
    // Reached only from the handlers; each path through the try returns by itself.
    co_return 1;
}

} // namespace

QCoro::Task<int> runProductsCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const QString verb = args.value(0);
    if (verb != QLatin1String("add") && verb != QLatin1String("edit")) {
        // The arguments go on whole, verb included. An empty command line has an empty verb and
        // ends up here as well.
        auto running = runCatalogCommand(std::move(args), out, err);
        co_return co_await running;
    }
    if (verb == QLatin1String("edit")) {
        // Here --version is accepted and --photo is not; for add it is the other way round.
        const auto parsed =
            CliArguments::parse(args, productOptions() << QStringLiteral("--version"));
        if (!parsed || parsed->positional.size() != 2) {
            printUsage(err);
            co_return 2;
        }
        auto editing = edit(*parsed, out, err);
        co_return co_await editing;
    }
    // --photo is declared as a list, so each repeat adds a file. The positional part must be "add"
    // alone: a stray word, such as an unquoted second word of a title, prints the usage.
    const auto parsed = CliArguments::parse(args, productOptions(), {QStringLiteral("--photo")});
    if (!parsed || parsed->positional != QStringList{QStringLiteral("add")}) {
        printUsage(err);
        co_return 2;
    }
    const auto described = newProductFrom(*parsed);
    if (const auto* problem = std::get_if<QString>(&described)) {
        refuse(err, *problem);
        co_return 2;
    }
    const LocalProduct product = std::get<LocalProduct>(described);
    const QStringList photos = parsed->lists.value(QStringLiteral("--photo"));
    QStringList inputs = photos;
    if (parsed->options.contains(QStringLiteral("--video"))) {
        inputs << parsed->options.value(QStringLiteral("--video"));
    }
    // All files are looked at before any is imported, so a mistyped second photo ends the command
    // with nothing copied or saved. A folder is refused too, since it is not a file.
    for (const QString& input : std::as_const(inputs)) {
        if (!QFileInfo(input).isFile()) {
            refuse(err, QStringLiteral("cannot read ") + input);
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
        // The last value is the position, taken before the row is appended: two photos and a video
        // get 0, 1 and 2. Photos keep the order of the command line and the video comes last.
        const auto add = [&](const QString& type, const QString& path) {
            media.append({QUuid::createUuid().toString(QUuid::WithoutBraces), product.id, type,
                          path, QString(), media.size()});
        };
        // An import that throws goes straight to the handler, before the save, so no product is
        // stored without the photos asked for.
        for (const QString& photo : photos) {
            add(QStringLiteral("photo"), importPhoto(photo, mediaFolder(QStringLiteral("photos")),
                                                     MediaPreset::byId(settings.photoResolution),
                                                     settings.photoRotateTurns));
        }
        if (parsed->options.contains(QStringLiteral("--video"))) {
            // Only the errors among the import's messages are passed on, to stderr; progress is
            // dropped, which leaves stdout to the id.
            auto importing = importVideo(
                parsed->options.value(QStringLiteral("--video")),
                mediaFolder(QStringLiteral("videos")), MediaPreset::byId(settings.videoResolution),
                true, settings.videoRotateTurns, [&err](const QString& message, bool isError) {
                    if (isError) {
                        err << message.toStdString() << '\n';
                    }
                });
            const QString video = co_await importing;
            add(QStringLiteral("video"), video);
        }
        // The product and its media in one transaction: a run cut off leaves neither.
        auto saving =
            session->db().saveProduct(product, media, MediaRows::replaceAll, std::nullopt, {});
        co_await saving;
        auto telling = session->db().tellChanged({product.id});
        co_await telling;
        out << product.id.toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        refuse(err, formatApiError(error, session->l10n()));
    }
    co_return 1;
}

} // namespace tessivane
