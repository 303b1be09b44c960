// The publish queue from the command line: jobs queued, listed, cancelled, retried and sent by a
// worker without a window, and a worker killed in the middle of a send whose job the next
// worker completes once.
#include "cli/ProductsCommand.h"
#include "cli/PublishCommand.h"
#include "cli/QueueCommand.h"
#include "providers/DatabaseProviders.h"
#include "support/CliRun.h"
#include "support/CliStores.h"
#include "support/FakeWooCommerce.h"
#include "support/RawSqlite.h"
#include "support/TemporaryHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture for each test, so both tests start with an empty home, a site
// without products and one store, "Woo". The commands run inside the test process; the second test
// also starts workers as separate processes, which meet the test through the database file and the
// site.
class QueueCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        site.addTerm("categories", "Jackets");
        addWooStoreByCli(site);
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(home.filePath("a.jpg"), "JPG"));
    }
    // Products made here differ in SKU alone, so both jobs of the first test print the title
    // "Denim jacket" and are told apart by "sku" or id. A failed ASSERT returns from this helper,
    // not from the test that called it.
    void addProduct(const QString& sku) {
        const CliRun added = runCli(
            runProductsCommand, {"add", "--sku", sku, "--title", "Denim jacket", "--price", "20",
                                 "--category", "Jackets", "--photo", home.filePath("a.jpg")});
        ASSERT_EQ(added.code, 0) << added.err;
    }
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failed command the parse still runs, and output that is not JSON then throws, which
    // fails the test too.
    nlohmann::json jobs() {
        const CliRun listed = runCli(runQueueCommand, {"--json"});
        EXPECT_EQ(listed.code, 0) << listed.err;
        return nlohmann::json::parse(listed.out);
    }
    // The program's own worker, as a process of its own.
    static void startWorker(QProcess& worker) {
        // The worker's data folder is the one the test's own paths lead to.
        QDir data = QFileInfo(defaultDatabasePath()).absoluteDir();
        // XDG_DATA_HOME names the folder above the program's own data folder, hence one step up
        // from where the database lies. Without it the worker would open another database and find
        // no jobs.
        ASSERT_TRUE(data.cdUp());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", data.path());
        worker.setProcessEnvironment(environment);
        // What the worker writes to stderr goes straight to the test's own; its stdout stays
        // readable, for the failure messages that quote it.
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QStringLiteral(TESSIVANE_CLI_PATH), {"queue", "run", "--until-empty"});
        ASSERT_TRUE(worker.waitForStarted());
    }
    // Runs the event loop until `done` holds (a few seconds at most).
    static bool until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(20s);
        while (!done() && !deadline.hasExpired()) {
            // Each pass handles this thread's events for about 10 ms before the condition is
            // looked at again.
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Asked once more, so a condition that came true just as the time ran out still counts.
        return done();
    }

    TemporaryHome home;
    FakeWooCommerce site;
};

} // namespace

TEST_F(QueueCommands, QueuedJobsAreListedCancelledRetriedAndSentByTheWorker) {
    addProduct("J-1");
    addProduct("J-2");
    const CliRun queued = runCli(runPublishCommand, {"J-1", "J-2", "--store", "Woo", "--queue"});
    ASSERT_EQ(queued.code, 0) << queued.err;
    EXPECT_EQ(queued.out, "queued 2 jobs\n");
    // With --queue the publish command only stores the jobs; nothing reaches the site until a
    // worker runs.
    EXPECT_TRUE(site.products().empty());
    const nlohmann::json listed = jobs();
    ASSERT_EQ(listed.size(), 2u);
    // The newest job comes first: J-1 was queued before J-2, yet J-2 is at index 0.
    EXPECT_EQ(listed[0]["sku"], "J-2");
    EXPECT_EQ(listed[0]["state"], "queued");
    EXPECT_EQ(listed[0]["action"], "create");
    EXPECT_EQ(listed[0]["store"], "Woo");

    // The id of J-2's job. Once it is cancelled J-1 is the one job left, which the counts of 1
    // below rest on.
    const std::string second = std::to_string(listed[0]["id"].get<qint64>());
    EXPECT_EQ(runCli(runQueueCommand, {"cancel", QString::fromStdString(second)}).out,
              "cancelled 1 of 1 jobs\n");
    // An argument that is no job id is a usage error, code 2, unlike the 1 of a worker whose job
    // failed.
    EXPECT_EQ(runCli(runQueueCommand, {"cancel", "x1"}).code, 2);

    // The store refuses the first send: the job fails, and the worker says so.
    site.fault("POST /products",
               {.status = 400,
                .body = R"({"code":"woocommerce_rest_invalid_sku","message":"Invalid SKU."})",
                .times = 1});
    const CliRun refused = runCli(runQueueCommand, {"run", "--until-empty"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.out.find("Woo  sending  Denim jacket"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("Woo  failed  Denim jacket  (Invalid SKU.)"), std::string::npos)
        << refused.out;
    // A failed job stays in the list so that it can be retried; the cancelled one has left it.
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0]["state"], "failed");

    // The fault was set for one request and is used up, so the retried job gets through.
    EXPECT_EQ(runCli(runQueueCommand, {"retry", "--failed"}).out, "retried 1 of 1 jobs\n");
    const CliRun sent = runCli(runQueueCommand, {"run", "--until-empty"});
    EXPECT_EQ(sent.code, 0) << sent.out;
    EXPECT_NE(sent.out.find("Woo  listed  Denim jacket  "), std::string::npos) << sent.out;
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(site.products().size(), 1u);
    EXPECT_EQ(runCli(runQueueCommand, {}).out, "no jobs\n");
}

TEST_F(QueueCommands, AWorkerKilledWhileSendingLeavesTheJobToTheNextWhichListsItOnce) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the workers run as programs of their own, whose data folder is given "
                    "through XDG_DATA_HOME, which Windows does not read";
#endif
    addProduct("K-1");
    ASSERT_EQ(runCli(runPublishCommand, {"K-1", "--store", "Woo", "--queue"}).code, 0);
    // The site makes the product; its answer never reaches the first worker.
    site.fault("POST /products", {.times = 1, .held = true, .afterHandling = true});
    QProcess first;
    startWorker(first);
    // Waits on the site's products, not on the worker's output: once the product exists and its
    // answer is held back, the worker has sent the job but cannot know the outcome.
    ASSERT_TRUE(until([&] { return site.products().size() == 1; }))
        << first.readAllStandardOutput().toStdString();
    EXPECT_EQ(jobs()[0]["state"], "sending");
    // On Unix this is SIGKILL, which leaves the worker no chance to put its job back. Waiting for
    // its end keeps the two workers from overlapping.
    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    site.release();

    QProcess second;
    startWorker(second);
    // A minute, in place of the 30 seconds QProcess waits by default.
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_TRUE(jobs().empty());
    // The second worker found the SKU and adopted the site's product.
    ASSERT_EQ(site.products().size(), 1u);
    const std::string remoteId = site.products().begin()->first;
    RawSqlite raw(defaultDatabasePath());
    EXPECT_EQ(raw.scalar("SELECT remote_id FROM listings").toString().toStdString(), remoteId);
    EXPECT_EQ(raw.scalar("SELECT status FROM listings").toString(), "listed");
    const auto creates = site.requestsTo("POST", "/wp-json/wc/v3/products");
    // Compares the whole path, so a POST to an address below it would not count. The one create is
    // the first worker's; a second would mean the job was sent again as new.
    EXPECT_EQ(std::count_if(creates.begin(), creates.end(),
                            [](const auto& r) { return r.path == "/wp-json/wc/v3/products"; }),
              1);
}
