/*
 * Lists, adds, tests and removes store connections. The public entry passes standard input to a
 * version that takes any stream, which checks the whole command line before it opens a session.
 * Adding goes through StoreSetupController and testing through the store's connector, while
 * listing and removing use the database directly. Results go to stdout and explanations to stderr,
 * so a script can take an id from the output as it is.
 */
#include "cli/StoresCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "connectors/BuildConnector.h"
#include "controllers/stores/StoreSetupController.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "providers/DatabaseProviders.h"

#include <iostream>
#include <string>

namespace tessivane {

namespace {

QCoro::Task<int> list(CliSession& session, bool json, std::ostream& out) {
    auto listing = session.db().listStores();
    const QList<StoreConnection> stores = co_await listing;
    // Neither form prints a key or secret. JSON uses the platform's name and the text its display
    // name; with no stores, JSON still gives an empty array while the text form prints nothing.
    if (json) {
        Json all = Json::array();
        for (const StoreConnection& s : stores) {
            all.push_back({{"id", s.id},
                           {"platform", nameOf(s.platform)},
                           {"label", s.label},
                           {"base_url", s.baseUrl},
                           {"created_at", s.createdAt}});
        }
        out << all.dump(2) << '\n';
        co_return 0;
    }
    for (const StoreConnection& s : stores) {
        out << (s.id + QStringLiteral("  ") + displayNameOf(s.platform) + QStringLiteral("  ") +
                s.label + QStringLiteral("  ") + s.baseUrl)
                   .toStdString()
            << '\n';
    }
    co_return 0;
}

QCoro::Task<int> add(CliSession& session, StorePlatform platform, StoreForm form, std::ostream& out,
                     std::ostream& err) {
    StoreSetupController stores(session.registry());
    // The form does not say which platform it is for, so the controller has to be told before
    // testAndSave.
    stores.setPlatform(platform);
    // The outcome's words go to stderr; stdout holds only the new store's id.
    QObject::connect(&stores, &StoreSetupController::notice,
                     [&err](const QString& text) { err << text.toStdString() << '\n'; });
    auto saving = stores.testAndSave(form);
    // On false nothing more is printed here; the controller's notices, connected above, are what
    // reaches stderr.
    if (!co_await saving) {
        co_return 1;
    }
    // Relies on the controller to hold the store just saved at the front of its list.
    out << stores.stores().front().id.toStdString() << '\n';
    co_return 0;
}

// The first line of `in`, without its line end (a secret piped in or typed).
QString firstLine(std::istream& in) {
    std::string line;
    // Input that ends at once gives an empty secret. A line ended by "\r\n" loses the "\n" here
    // and the "\r" below; other blanks stay, as they may belong to the secret.
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromStdString(line);
}

} // namespace

QCoro::Task<int> runStoresCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // Not a coroutine itself: it returns the other's task, and std::cin lives long enough for the
    // reference that task keeps.
    return runStoresCommandWithInput(std::move(args), std::cin, out, err);
}

QCoro::Task<int> runStoresCommandWithInput(QStringList args, std::istream& in, std::ostream& out,
                                           std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const bool secretFromInput = args.removeAll(QStringLiteral("--secret-stdin")) > 0;
    const auto parsed = CliArguments::parse(
        args, {QStringLiteral("--name"), QStringLiteral("--url"), QStringLiteral("--key"),
               QStringLiteral("--secret"), QStringLiteral("--wp-user"),
               QStringLiteral("--wp-app-password"), QStringLiteral("--client-id")});
    const QString action =
        parsed && !parsed->positional.isEmpty() ? parsed->positional.front() : QString();
    // With no words at all this is -1 and the action is empty, so no case below matches.
    const qsizetype operands = parsed ? parsed->positional.size() - 1 : 0;
    // Set only for "add" with exactly one operand, which is why the check for add below asks for
    // the platform and not for the count again.
    const std::optional<StorePlatform> platform =
        action == QLatin1String("add") && operands == 1
            ? storePlatformFromName(parsed->positional.at(1))
            : std::nullopt;
    const bool valid =
        parsed &&
        ((action == QLatin1String("list") && operands == 0) ||
         (action == QLatin1String("add") && platform &&
          parsed->options.contains(QStringLiteral("--name"))) ||
         ((action == QLatin1String("test") || action == QLatin1String("remove")) && operands == 1));
    // A client ID is a Shopify app's, and takes the place of the key.
    const bool clientId = parsed && parsed->options.contains(QStringLiteral("--client-id"));
    // An empty platform also differs from shopify, so --client-id given with list, test or remove
    // is refused by the same comparison.
    const bool misplacedClientId = clientId && (platform != StorePlatform::shopify ||
                                                parsed->options.contains(QStringLiteral("--key")));
    // --json belongs to list alone and --secret-stdin to add alone; the latter also excludes
    // --secret, so there are never two secrets to choose between.
    if (!valid || misplacedClientId || (json && action != QLatin1String("list")) ||
        (secretFromInput && (action != QLatin1String("add") ||
                             parsed->options.contains(QStringLiteral("--secret"))))) {
        printUsage(err);
        co_return 2;
    }

    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    const L10n& l10n = session->l10n();
    if (action == QLatin1String("list")) {
        auto listing = list(*session, json, out);
        co_return co_await listing;
    }
    if (action == QLatin1String("add")) {
        // Asks whether the option was given, not whether it has text: --secret "" stays empty and
        // does not fall back to the environment. The variable lets a secret stay off the command
        // line.
        const auto option = [&](const char* flag, const char* variable) {
            const QString name = QLatin1String(flag);
            return parsed->options.contains(name) ? parsed->options.value(name)
                                                  : qEnvironmentVariable(variable);
        };
        QString secret = option("--secret", "TESSIVANE_STORE_SECRET");
        // The input line replaces whatever the environment held, even when the line is empty.
        if (secretFromInput) {
            secret = firstLine(in);
        }
        // The client ID travels in the key field, and shopifyAccessToken tells which of the two it
        // is. It is also true for the other platforms, as they cannot have a client ID.
        auto adding =
            add(*session, *platform,
                {.displayName = parsed->options.value(QStringLiteral("--name")),
                 .baseUrl = parsed->options.value(QStringLiteral("--url")),
                 .key = clientId ? parsed->options.value(QStringLiteral("--client-id"))
                                 : parsed->options.value(QStringLiteral("--key")),
                 .secret = secret,
                 .wpUser = parsed->options.value(QStringLiteral("--wp-user")),
                 .wpAppPassword = option("--wp-app-password", "TESSIVANE_WP_APP_PASSWORD"),
                 // Without a client ID the secret is a fixed access token, as it always was.
                 .shopifyAccessToken = !clientId},
                out, err);
        co_return co_await adding;
    }
    try {
        // Only test and remove get this far, and both were checked to have one operand, so
        // position 1 exists.
        auto finding = session->findStore(parsed->positional.at(1));
        const std::optional<StoreConnection> store = co_await finding;
        // An unknown store exits 2, as wrong usage does; a store that is found but fails its test
        // exits 1.
        if (!store) {
            err << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString() << '\n';
            co_return 2;
        }
        if (action == QLatin1String("remove")) {
            auto deleting = session->db().deleteStore(store->id);
            co_await deleting;
            out << store->id.toStdString() << '\n';
            co_return 0;
        }
        // Held in a variable of its own because the test runs on it and it must live until the
        // await below is over.
        const std::unique_ptr<StoreConnector> connector = buildConnector(*store);
        auto testing = connector->testConnection();
        // A test can fail in two ways: false gives the general message below, an exception gives
        // its own words in the handler. Both exit 1.
        if (co_await testing) {
            out << "ok\n";
            co_return 0;
        }
        err << formatApiError(QStringLiteral("err_test_failed"), l10n).toStdString() << '\n';
    } catch (const std::exception& error) {
        err << formatApiError(error, l10n).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
