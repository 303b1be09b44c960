#include "core/HttpClient.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "core/LocalPrefs.h"
#include "providers/CloudProviders.h"
#include "support/Await.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kBig = 64 * 1024 * 1024;

HttpError failureOf(QCoro::Task<HttpResponse>&& task) {
    try {
        await(std::move(task));
    } catch (const HttpError& error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return HttpError(HttpError::Kind::other, std::nullopt, {}, {});
}

class Http : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server.server();
        s.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(R"({"q":")" + req.get_param_value("q") + R"("})", "application/json");
        });
        s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"error":"store_not_found"})", "application/json");
        });
        s.Get("/html404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>missing</html>", "text/html");
        });
        s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Authorization") + "|" +
                                req.get_header_value("Accept") + "|" +
                                req.get_header_value("X-Extra"),
                            "text/plain");
        });
        s.Post("/json", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            const auto& file = req.get_file_value("photo");
            res.set_content(req.get_file_value("sku").content + "|" + file.filename + "|" +
                                file.content_type + "|" + file.content,
                            "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok?q=moved");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 5s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // 64 MiB made on the fly in 64 KiB chunks.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBig, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         const std::string chunk(64 * 1024, 'x');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
    }
    void TearDown() override { unstall(); }

    // Lets every stalled handler finish.
    void unstall() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    HttpClient client(std::chrono::milliseconds receive = 5s) {
        HttpClient::Options options;
        options.baseUrl = QUrl(server.baseUrl());
        options.receiveTimeout = receive;
        options.headers.insert("Accept", "application/json");
        return HttpClient(options);
    }

    TestHttpServer server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

} // namespace

TEST_F(Http, SuccessQueryRedirectAndHead) {
    HttpClient c = client();
    HttpResponse r = await(c.send({.path = "/ok", .query = {{"q", "a b&c"}}}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["q"], "a b&c");

    r = await(c.send({.path = "/redirect"}));
    EXPECT_EQ(r.json()["q"], "moved");

    r = await(c.send({.method = "HEAD", .path = "/ok"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.header("content-type"), "application/json");
}

TEST_F(Http, BadResponsesCarryStatusAndBody) {
    HttpClient c = client();
    HttpError e = failureOf(c.send({.path = "/fail"}));
    EXPECT_EQ(e.kind(), HttpError::Kind::badResponse);
    EXPECT_EQ(e.status(), 500);
    EXPECT_EQ(formatApiError(std::make_exception_ptr(e), L10n("en")), "Store not found");

    e = failureOf(c.send({.path = "/html404"}));
    EXPECT_EQ(e.status(), 404);
    EXPECT_EQ(formatApiError(std::make_exception_ptr(e), L10n("en")), "Request failed (HTTP 404)");
}

TEST_F(Http, RefusedConnectionsAndSilentServersFailWithTheirKinds) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    HttpClient c = client(200ms);
    HttpError e =
        failureOf(c.send({.path = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)}));
    EXPECT_EQ(e.kind(), HttpError::Kind::connectionError);
    EXPECT_EQ(formatApiError(std::make_exception_ptr(e), L10n("en")),
              "Network unavailable; local features still work");

    e = failureOf(c.send({.path = "/stall"}));
    EXPECT_EQ(e.kind(), HttpError::Kind::receiveTimeout);
}

TEST_F(Http, BodiesAndHeaders) {
    HttpClient c = client();
    HttpResponse r = await(c.send(
        {.method = "POST", .path = "/json", .body = nlohmann::ordered_json{{"b", 1}, {"a", "x"}}}));
    EXPECT_EQ(r.body, R"(application/json|{"b":1,"a":"x"})");

    r = await(c.send({.method = "POST",
                      .path = "/json",
                      .body = QByteArray("raw\x01"),
                      .contentType = "application/x-thing"}));
    EXPECT_EQ(r.body, QByteArray("application/x-thing|raw\x01"));

    r = await(c.send({.method = "POST",
                      .path = "/form",
                      .body = QList<HttpFormPart>{{"sku", "ABC-1", {}, {}},
                                                  {"photo", "JPEGDATA", "a.jpg", "image/jpeg"}}}));
    EXPECT_EQ(r.body, "ABC-1|a.jpg|image/jpeg|JPEGDATA");

    r = await(c.send({.path = "/headers", .headers = {{"X-Extra", "yes"}}}));
    EXPECT_EQ(r.body, "|application/json|yes");
}

TEST_F(Http, TheCloudClientSendsTheDeviceTokenUnlessTold) {
    LocalPrefs::instance().write("tessivane_device_token", "tok-1");
    HttpClient::Options options = cloudClientOptions();
    EXPECT_EQ(options.connectTimeout, 30s);
    EXPECT_EQ(options.receiveTimeout, 180s);
    options.baseUrl = QUrl(server.baseUrl());
    HttpClient cloud(options);
    EXPECT_EQ(await(cloud.send({.path = "/headers"})).body, "Bearer tok-1|application/json|");
    EXPECT_EQ(await(cloud.send({.path = "/headers", .extra = {{"skipDeviceAuth", true}}})).body,
              "|application/json|");
    LocalPrefs::instance().write("tessivane_device_token", "");
    EXPECT_EQ(await(cloud.send({.path = "/headers"})).body, "|application/json|");
    LocalPrefs::instance().remove("tessivane_device_token");
}

TEST_F(Http, AStreamedDownloadCanBeCancelledHalfWay) {
    HttpClient c = client();
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    auto token = std::make_shared<HttpCancelToken>();
    qint64 lastTotal = 0;
    auto task = c.download({.path = "/big", .cancelToken = token}, &sink,
                           [&](qint64 received, qint64 total) {
                               lastTotal = total;
                               if (received > 0) {
                                   token->cancel();
                               }
                           });
    const HttpError e = failureOf(std::move(task));
    EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
    EXPECT_GT(sink.size(), 0);
    EXPECT_LT(sink.size(), kBig);
    EXPECT_EQ(lastTotal, kBig);

    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const HttpResponse r = await(c.download({.path = "/big"}, &whole, {}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(whole.size(), kBig);
}

TEST_F(Http, CredentialsStayBehindWhenARedirectLeavesTheHost) {
    TestHttpServer other;
    other.server().Post("/catch", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("auth=" + req.get_header_value("Authorization") +
                            "|cookie=" + req.get_header_value("Cookie") + "|body=" + req.body,
                        "text/plain");
    });
    const std::string away = other.baseUrl().toStdString() + "/catch";
    server.server().Post("/away", [away](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(away, 307);
    });
    server.server().Post("/here", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/headers", 303);
    });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    options.headers.insert("Cookie", "session=1");
    options.interceptor = [](HttpRequest& r) { r.headers.insert("Authorization", "Bearer tok"); };
    HttpClient c(options);

    const HttpResponse away307 =
        await(c.send({.method = "POST", .path = "/away", .body = QByteArray("x=1")}));
    EXPECT_EQ(away307.body, "auth=|cookie=|body=x=1");
    // On the same host they go along, and a 303 turns the POST into a GET.
    EXPECT_EQ(await(c.send({.method = "POST", .path = "/here", .body = QByteArray("x=1")})).body,
              "Bearer tok||");
}

TEST_F(Http, PathsAreJoinedToTheBasePath) {
    server.server().Get(
        "/cloud/api/v1/ping", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.path + "?" + req.get_param_value("a"), "text/plain");
        });
    HttpClient::Options options;
    for (const QString& base : {server.baseUrl() + "/cloud/", server.baseUrl() + "/cloud"}) {
        options.baseUrl = QUrl(base);
        HttpClient c(options);
        EXPECT_EQ(await(c.send({.path = "/api/v1/ping", .query = {{"a", "1"}}})).body,
                  "/cloud/api/v1/ping?1")
            << base.toStdString();
        EXPECT_EQ(await(c.send({.path = "api/v1/ping?a=2"})).body, "/cloud/api/v1/ping?2");
    }
    options.baseUrl = QUrl(server.baseUrl() + "/cloud/");
    EXPECT_EQ(await(HttpClient(options).send({.path = server.baseUrl() + "/ok?q=abs"})).json()["q"],
              "abs");
}

TEST_F(Http, DiagnosticsNameTheRequestButNoSecret) {
    static QStringList lines;
    lines.clear();
    QLoggingCategory::setFilterRules("tessivane.http.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    options.interceptor = [](HttpRequest& r) { r.headers.insert("Authorization", "Bearer tok-9"); };
    await(HttpClient(options).send(
        {.path = "/redirect", .query = {{"consumer_secret", "cs_hidden"}}}));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("tessivane.http.debug=false");

    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains("/redirect")) << lines.join('\n').toStdString();
    for (const QString& line : std::as_const(lines)) {
        EXPECT_FALSE(line.contains("cs_hidden") || line.contains("tok-9")) << line.toStdString();
    }
}

TEST_F(Http, CredentialsNeedTlsAndNeverShowInErrors) {
    server.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"message":"bad token )" + req.get_header_value("User-Cookie") +
                            " and " + req.get_param_value("token") + R"("})",
                        "application/json");
    });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    options.credentialHeaders << "User-Cookie";
    HttpClient c(options);
    const HttpError e = failureOf(c.send({.path = "/echo",
                                          .query = {{"token", "tok-secret-1"}},
                                          .headers = {{"User-Cookie", "cookie-secret-2"}}}));
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.body(), R"({"message":"bad token [redacted] and [redacted]"})");

    // Over plain HTTP only the loopback may receive credentials.
    options.baseUrl = QUrl("http://shop.example");
    try {
        await(HttpClient(options).send({.path = "/x", .secrets = {"hunter22"}}));
        ADD_FAILURE() << "sent in the clear";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "insecure_connection");
    }
}

TEST_F(Http, AnAnswerAboveTheLimitFailsCleanly) {
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    options.maxResponseBytes = 1024 * 1024;
    try {
        await(HttpClient(options).send({.path = "/big"}));
        ADD_FAILURE() << "the answer was kept";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "response_too_large");
    }

    // A success whose body does not arrive whole is a failure, not an empty answer: here a
    // compressed body that would inflate beyond Qt's safety limit.
    server.server().Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(40 * 1024 * 1024, 'x'), "application/json");
    });
    EXPECT_EQ(failureOf(HttpClient(options).send({.path = "/bomb"})).status(), std::nullopt);
}

TEST(Https, TrustsAnExtraAuthorityOnlyWhenGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(makeTestCertificate(dir.path()));
    TestHttpServer tls(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    tls.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    HttpClient::Options options;
    options.baseUrl = QUrl(tls.baseUrl());
    const HttpError e = failureOf(HttpClient(options).send({.path = "/hello"}));
    EXPECT_EQ(e.kind(), HttpError::Kind::other);

    QFile cert(dir.filePath("cert.pem"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
    options.extraCaCertificates = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    EXPECT_EQ(await(HttpClient(options).send({.path = "/hello"})).body, "hi");
}
