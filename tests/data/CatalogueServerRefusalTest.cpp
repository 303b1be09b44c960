// A shop server that is not there, on every platform the program ships for (the client library
// is built into each): opening its catalogue fails with the server's own words, at once.
#include "core/AppError.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "support/Await.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

TEST(CatalogueServerRefusal, AServerThatIsNotThereIsSaidSo) {
    // A port nothing listens on: taken, then let go.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir keys;
    const QString address = QStringLiteral("host=127.0.0.1 port=%1 dbname=catalogue user=desk "
                                           "password=secret-9 connect_timeout=5")
                                .arg(port);
    try {
        await(AppDatabase::create(
            address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
        ADD_FAILURE() << "a catalogue opened on a server that is not there";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.code().startsWith("database_server:")) << error.code().toStdString();
        EXPECT_FALSE(error.code().contains("secret-9"));
    }
}
