#include "cli/ProductsCommand.h"

#include "cli/CatalogCommand.h"
#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "core/MediaImport.h"
#include "services/SettingsService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <ostream>
#include <variant>

namespace tessivane {

namespace {

const QStringList kOptions{
    QStringLiteral("--sku"),   QStringLiteral("--title"),      QStringLiteral("--price"),
    QStringLiteral("--msrp"),  QStringLiteral("--category"),   QStringLiteral("--brand"),
    QStringLiteral("--size"),  QStringLiteral("--color"),      QStringLiteral("--location"),
    QStringLiteral("--stock"), QStringLiteral("--weight"),     QStringLiteral("--unit"),
    QStringLiteral("--video"), QStringLiteral("--description")};

// The product the options describe, or the reason they do not describe one.
std::variant<LocalProduct, QString> productFrom(const CliArguments& parsed) {
    const auto text = [&](const char* option) {
        return parsed.options.value(QLatin1String(option)).trimmed();
    };
    LocalProduct p;
    p.sku = text("--sku");
    p.title = text("--title");
    if (p.sku.isEmpty() || p.title.isEmpty() ||
        !parsed.options.contains(QStringLiteral("--price"))) {
        return QStringLiteral("--sku, --title and --price are required");
    }
    const auto number = [&](const char* option, double fallback) -> std::optional<double> {
        if (!parsed.options.contains(QLatin1String(option))) {
            return fallback;
        }
        const std::optional<double> value = parseDecimal(text(option));
        return value && *value >= 0 ? value : std::nullopt;
    };
    const auto price = number("--price", 0);
    const auto msrp = number("--msrp", 0);
    const auto weight = number("--weight", 0);
    bool stockOk = true;
    const qint64 stock = parsed.options.contains(QStringLiteral("--stock"))
                             ? text("--stock").toLongLong(&stockOk)
                             : 1;
    const QString unit = parsed.options.value(QStringLiteral("--unit"), QStringLiteral("lb"));
    if (!price || !msrp || !weight) {
        return QStringLiteral("--price, --msrp and --weight take a number of 0 or more");
    }
    if (!stockOk || stock < 0) {
        return QStringLiteral("--stock takes a whole number of 0 or more");
    }
    if (unit != QLatin1String("lb") && unit != QLatin1String("kg")) {
        return QStringLiteral("--unit is lb or kg");
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    p.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    p.description = text("--description");
    p.price = *price;
    p.msrp = *msrp;
    p.weight = *weight;
    p.weightUnit = unit;
    p.category = text("--category");
    p.brand = text("--brand");
    p.size = text("--size");
    p.color = text("--color");
    p.locationCode = text("--location");
    p.stock = stock;
    p.status = ProductStatus::ready;
    p.createdAt = now;
    p.updatedAt = now;
    return p;
}

} // namespace

QCoro::Task<int> runProductsCommand(QStringList args, std::ostream& out, std::ostream& err) {
    if (!args.isEmpty() && args.first() != QLatin1String("add")) {
        auto running = runCatalogCommand(std::move(args), out, err);
        co_return co_await running;
    }
    const auto parsed = CliArguments::parse(args, kOptions, {QStringLiteral("--photo")});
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
        const auto add = [&](const QString& type, const QString& path) {
            media.append({QUuid::createUuid().toString(QUuid::WithoutBraces), product.id, type,
                          path, QString(), media.size()});
        };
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
                    if (isError) {
                        err << message.toStdString() << '\n';
                    }
                });
            const QString video = co_await importing;
            add(QStringLiteral("video"), video);
        }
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
