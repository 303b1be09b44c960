#include "data/CatalogueChoice.h"

#include "core/AppError.h"
#include "core/FileBytes.h"
#include "core/Json.h"
#include "core/platform/KeyStore.h"
#include "data/CredentialCipher.h"

#include <QDir>
#include <QFile>

namespace tessivane {

namespace {

QString choiceFile(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("catalogue-server.json"));
}

QString fileCatalogue(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("tessivane.db"));
}

} // namespace

QCoro::Task<ChosenCatalogue> chosenCatalogue(QString dataFolder, std::shared_ptr<KeyStore> keys) {
    const QString file = choiceFile(dataFolder);
    if (!QFile::exists(file)) {
        const QString path = fileCatalogue(dataFolder);
        co_return ChosenCatalogue{.address = path, .shown = path};
    }
    const Json stored = parseJson(readWholeFile(file));
    const auto text = [&](const char* member) {
        return jsonMemberText(stored, member).value_or(QString());
    };
    CatalogueServer server{.host = text("host"),
                           .port = text("port").toInt(),
                           .database = text("database"),
                           .user = text("user"),
                           .password = {},
                           .caFile = text("ca_file")};
    if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty() ||
        server.port <= 0) {
        throw AppError(QStringLiteral("catalogue_choice_unreadable"));
    }
    if (const QString password = text("password"); !password.isEmpty()) {
        auto loading = keys->loadOrCreateKey();
        const QByteArray key = co_await loading;
        server.password = CredentialCipher(key).unprotectCredentials(password);
    }
    co_return ChosenCatalogue{
        .address = server.conninfo(), .shown = server.shown(), .mediaFolder = text("media_folder")};
}

QCoro::Task<void> chooseServer(QString dataFolder, std::shared_ptr<KeyStore> keys,
                               CatalogueServer server, QString mediaFolder) {
    Json stored{{"host", server.host},         {"port", QString::number(server.port)},
                {"database", server.database}, {"user", server.user},
                {"ca_file", server.caFile},    {"media_folder", mediaFolder}};
    if (!server.password.isEmpty()) {
        auto loading = keys->loadOrCreateKey();
        const QByteArray key = co_await loading;
        stored["password"] = CredentialCipher(key).protectCredentials(server.password);
    }
    QDir().mkpath(dataFolder);
    writeWholeFile(choiceFile(dataFolder), QByteArray::fromStdString(stored.dump(2)));
}

void chooseThisComputer(const QString& dataFolder) {
    QFile::remove(choiceFile(dataFolder));
}

} // namespace tessivane
