/*
 * Drives HttpClient over real sockets against small servers inside the test process and checks
 * what arrives, what comes back and how failures are reported. The Http fixture registers shared
 * routes, many of which echo the request so that a test can compare it as text, and tests add
 * their own. Requests are awaited in the test, while handlers run on the server's threads, so
 * shared counters are atomic and the stall flag is guarded by a mutex. Failures come out either as
 * an HttpError, which failureOf catches, or as an AppError whose code is compared. The date parser
 * and TLS trust are tested without the fixture.
 */
#include "core/HttpClient.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/HttpDate.h"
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
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
// On Windows a SOCKET is unsigned, so failure has to be compared with this value and not tested as
// a negative number.
constexpr Socket kNoSocket = INVALID_SOCKET;
// Winsock handles are not file descriptors, so the POSIX close() does not apply to them.
void closeSocket(Socket socket) {
    ::closesocket(socket);
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket socket) {
    ::close(socket);
}
#endif

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

// 64 MiB is exactly 1024 chunks of 64 KiB, so the chunks of /big add up to the announced length.
constexpr qint64 kBig = 64 * 1024 * 1024;

// Awaits a request that must fail and returns its HttpError for inspection. An exception of an
// unrelated type passes through and fails the test, which is why tests that expect an AppError use
// their own try block.
HttpError failureOf(QCoro::Task<HttpResponse>&& task) {
    try {
        await(std::move(task));
    } catch (const HttpError& error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    // Only lets the caller go on after the failure has been recorded; its kind and missing status
    // say nothing about the request.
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
        // A missing header leaves its field empty, so "|application/json|" means that neither
        // Authorization nor X-Extra was sent.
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
            // The predicate covers both a spurious wake-up and a release that came before the wait
            // began. The 5 s bound ends the handler even if nobody releases it.
            released.wait_for(lock, 5s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // 64 MiB made on the fly in 64 KiB chunks.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBig, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         // The server calls this again and again until kBig bytes
                                         // are written. A false from write, as when the client has
                                         // gone, ends the transfer early.
                                         const std::string chunk(64 * 1024, 'x');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
    }
    // Stops a handler still waiting in /stall from holding up the server's shutdown for the rest
    // of its 5 s.
    void TearDown() override { unstall(); }

    // Lets every stalled handler finish.
    void unstall() {
        {
            // The flag is set under the mutex, or a handler that has just checked it and is about
            // to wait could miss the notification.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    // The base URL points at the fixture's server and Accept is a default header, which the echo
    // tests expect to find. Tests of silence pass a short receive timeout.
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
    // Guarded by mutex; it is never set back, so a handler that starts later returns at once.
    bool release = false;
};

} // namespace

TEST_F(Http, SuccessQueryRedirectAndHead) {
    HttpClient c = client();
    // The "&" has to be escaped on the way out, or the server would see q as "a b" and a second
    // parameter "c".
    HttpResponse r = await(c.send({.path = "/ok", .query = {{"q", "a b&c"}}}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["q"], "a b&c");

    r = await(c.send({.path = "/redirect"}));
    EXPECT_EQ(r.json()["q"], "moved");

    // The server answers HEAD from its GET route: the headers describe the content but no body
    // follows. The header is looked up in lower case although the server writes it differently.
    r = await(c.send({.method = "HEAD", .path = "/ok"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.header("content-type"), "application/json");
}

// The error keeps the status and body, and formatApiError works from them: a known code in the
// JSON becomes a sentence, while an HTML body is dropped in favour of the status.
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
    // Listening for a moment and closing again yields a port on which nothing answers, so the
    // connection is refused at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // 200 ms is far below the 5 s that /stall can wait, so the client gives up first.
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
    // The ordered JSON type keeps "b" before "a"; a sorted one would change the text compared
    // here. The content type is set by the client, as the request names none.
    HttpResponse r = await(c.send(
        {.method = "POST", .path = "/json", .body = nlohmann::ordered_json{{"b", 1}, {"a", "x"}}}));
    EXPECT_EQ(r.body, R"(application/json|{"b":1,"a":"x"})");

    r = await(c.send({.method = "POST",
                      .path = "/json",
                      .body = QByteArray("raw\x01"),
                      .contentType = "application/x-thing"}));
    EXPECT_EQ(r.body, QByteArray("application/x-thing|raw\x01"));

    // The part without a file name is an ordinary form field; the one with a name and type arrives
    // as a file.
    r = await(c.send({.method = "POST",
                      .path = "/form",
                      .body = QList<HttpFormPart>{{"sku", "ABC-1", {}, {}},
                                                  {"photo", "JPEGDATA", "a.jpg", "image/jpeg"}}}));
    EXPECT_EQ(r.body, "ABC-1|a.jpg|image/jpeg|JPEGDATA");

    // The request's own header is added to the client's defaults and does not replace them.
    r = await(c.send({.path = "/headers", .headers = {{"X-Extra", "yes"}}}));
    EXPECT_EQ(r.body, "|application/json|yes");
}

TEST_F(Http, TheCloudClientSendsTheDeviceTokenUnlessTold) {
    // LocalPrefs is one instance for the whole process, so the token is removed at the end to keep
    // it out of other tests.
    LocalPrefs::instance().write("tessivane_device_token", "tok-1");
    HttpClient::Options options = cloudClientOptions();
    EXPECT_EQ(options.connectTimeout, 30s);
    EXPECT_EQ(options.receiveTimeout, 180s);
    // Only the address is exchanged; the rest stays as cloudClientOptions made it, so the token
    // handling under test is the real one.
    options.baseUrl = QUrl(server.baseUrl());
    HttpClient cloud(options);
    EXPECT_EQ(await(cloud.send({.path = "/headers"})).body, "Bearer tok-1|application/json|");
    EXPECT_EQ(await(cloud.send({.path = "/headers", .extra = {{"skipDeviceAuth", true}}})).body,
              "|application/json|");
    // The same client stops sending the header once the stored token is empty, so the token is
    // read for each request and not when the client is built.
    LocalPrefs::instance().write("tessivane_device_token", "");
    EXPECT_EQ(await(cloud.send({.path = "/headers"})).body, "|application/json|");
    LocalPrefs::instance().remove("tessivane_device_token");
}

// Cancelling from the progress callback on the first bytes received must leave a partial sink,
// larger than nothing and smaller than 64 MiB. The second download shows that without a cancel the
// body arrives whole, with an empty callback allowed.
TEST_F(Http, AStreamedDownloadCanBeCancelledHalfWay) {
    HttpClient c = client();
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    auto token = std::make_shared<HttpCancelToken>();
    qint64 lastTotal = 0;
    // The lambda and the sink are used by reference while the task runs, so token, lastTotal and
    // sink must outlive the await below.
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
        // A 307 keeps the method and the body, so the redirected request is still a POST with
        // "x=1" and only the credentials may be missing.
        res.set_redirect(away, 307);
    });
    server.server().Post("/here", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/headers", 303);
    });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    // The credentials come in by two ways, a default header and the interceptor, and both must be
    // dropped. Stripping only the defaults would let the interceptor's Authorization through.
    options.headers.insert("Cookie", "session=1");
    options.interceptor = [](HttpRequest& r) { r.headers.insert("Authorization", "Bearer tok"); };
    HttpClient c(options);

    const HttpResponse away307 =
        await(c.send({.method = "POST", .path = "/away", .body = QByteArray("x=1")}));
    EXPECT_EQ(away307.body, "auth=|cookie=|body=x=1");
    // On the same host they go along with a GET.
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/headers", 302);
    });
    // Accept is empty because these options, unlike those of client(), set no default for it.
    EXPECT_EQ(await(c.send({.path = "/moved"})).body, "Bearer tok||");
}

TEST_F(Http, AWriteTheServerRedirectsIsNotReplayedAsARead) {
    // A create behind "www." would turn into a GET of the list, which "succeeds" with nothing
    // created; the caller learns the new address instead.
    for (const int status : {301, 302, 303}) {
        const std::string path = "/products/" + std::to_string(status);
        const auto moved = [status](const httplib::Request&, httplib::Response& res) {
            // The target carries a key in its query, and the expected error below ends at the
            // path: the query must not reach a message shown to the user.
            res.set_redirect("/wp-json/wc/v3/products?consumer_key=ck_1", status);
        };
        server.server().Post(path, moved);
        server.server().Put(path, moved);
        // Both methods are tried with each status, six requests in all, and each must end in the
        // exception and not in a followed redirect.
        for (const QByteArray method : {"POST", "PUT"}) {
            try {
                await(client().send({.method = method,
                                     .path = QString::fromStdString(path),
                                     .body = QByteArray("{}")}));
                ADD_FAILURE() << method.constData() << " " << status << " was replayed";
            } catch (const AppError& error) {
                // The new address follows the colon in the code, which is where formatApiError
                // gets it for the sentence below.
                EXPECT_EQ(error.code(),
                          "address_moved:" + server.baseUrl() + "/wp-json/wc/v3/products");
                EXPECT_EQ(formatApiError(std::make_exception_ptr(error), L10n("en")),
                          "The store answered from " + server.baseUrl() +
                              "/wp-json/wc/v3/products; update the store's address");
            }
        }
    }
}

TEST_F(Http, RateLimitedRequestsAreTriedAgainAsTheServerAsks) {
    std::atomic<int> calls = 0;
    server.server().Post("/limited", [&calls](const httplib::Request& req, httplib::Response& res) {
        // The first call gets 429 with a wait of 0.05 s, the second 503 with none, and the third
        // succeeds. Fractions of a second are therefore honoured, and both statuses lead to
        // another try. The echoed body shows that a POST is sent again with its content.
        if (++calls < 3) {
            res.status = calls == 1 ? 429 : 503;
            res.set_header("Retry-After", calls == 1 ? "0.05" : "0");
            return;
        }
        res.set_content("done:" + req.body, "text/plain");
    });
    EXPECT_EQ(
        await(client().send({.method = "POST", .path = "/limited", .body = QByteArray("b")})).body,
        "done:b");
    EXPECT_EQ(calls, 3);

    // Bounded: a server that keeps refusing, or asks for too long a wait, is a failure.
    server.server().Get("/always", [&calls](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.status = 429;
        res.set_header("Retry-After", "0");
    });
    server.server().Get("/later", [&calls](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.status = 503;
        res.set_header("Retry-After", "3600");
    });
    calls = 0;
    EXPECT_EQ(failureOf(client().send({.path = "/always"})).status(), 429);
    // The first request and three retries; after that the last 429 is returned as the failure.
    EXPECT_EQ(calls, 4);
    calls = 0;
    EXPECT_EQ(failureOf(client().send({.path = "/later"})).status(), 503);
    // An hour is longer than the client is willing to wait, so it fails at once without a second
    // request.
    EXPECT_EQ(calls, 1);
}

TEST_F(Http, QueryValuesArriveAsTheyWereGiven) {
    server.server().Get("/echo-query", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("sku") + "|" + req.get_param_value("search"),
                        "text/plain");
    });
    // Servers read a bare "+" in a query as a space, so "A+B 1" survives only if the plus itself
    // is escaped. The same goes for "&", "=" and "%".
    EXPECT_EQ(await(client().send(
                        {.path = "/echo-query", .query = {{"sku", "A+B 1"}, {"search", "x&y=z%"}}}))
                  .body,
              "A+B 1|x&y=z%");
}

TEST_F(Http, AnUploadOnASlowLineIsNoSilence) {
    // A server that reads the body slowly: the receive timeout is far shorter than the upload,
    // but bytes keep leaving. Raw bytes and JSON (a picture as base64) alike.
    constexpr qint64 kBody = 1024 * 1024;
    const std::vector<std::pair<const char*, HttpRequest>> bodies{
        {"raw", {.method = "POST", .body = QByteArray(kBody, 'v'), .contentType = "video/mp4"}},
        {"json",
         {.method = "POST",
          .body = nlohmann::ordered_json{{"attachment", std::string(kBody, 'A')}}}}};
    for (const auto& [kind, request] : bodies) {
        const Socket listener = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(listener, kNoSocket);
        // A small receive buffer keeps the system from taking in the upload faster than the reader
        // drains it. It is set before listen, so that the accepted connection inherits it.
        const int small = 16 * 1024;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small),
                     sizeof small);
        // The port stays 0, which lets the system choose a free one; getsockname then tells which
        // it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        // Read 16 KiB at a time every 5 ms: about 0.3 s, twice the timeouts.
        std::thread reader([listener] {
            const Socket peer = ::accept(listener, nullptr, nullptr);
            std::vector<char> chunk(16 * 1024);
            std::string head;
            // Counts body bytes once the blank line after the headers has been seen.
            qint64 body = -1; // until the head has ended
            while (body < kBody) {
                const auto n = ::recv(peer, chunk.data(), int(chunk.size()), 0);
                // Zero means that the client closed the connection and a negative value means an
                // error; either way no more will come.
                if (n <= 0) {
                    break;
                }
                if (body < 0) {
                    head.append(chunk.data(), static_cast<size_t>(n));
                    const size_t end = head.find("\r\n\r\n");
                    // The bytes after the blank line already belong to the body. If the first read
                    // brings 16384 bytes and the blank line starts at 196, the body so far is
                    // 16384 - 196 - 4 = 16184.
                    body = end == std::string::npos ? -1 : qint64(head.size() - end - 4);
                } else {
                    body += n;
                }
                // This pause sets the pace: 1 MiB in 16 KiB reads is at least 64 rounds, or about
                // 320 ms against timeouts of 150 ms.
                std::this_thread::sleep_for(5ms);
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(peer, answer.data(), int(answer.size()), 0);
            closeSocket(peer);
        });
        HttpClient::Options options;
        options.connectTimeout = 150ms;
        options.receiveTimeout = 150ms;
        HttpClient c(options);
        HttpRequest upload = request;
        upload.path = QStringLiteral("http://127.0.0.1:%1/upload").arg(port);
        QByteArray answer;
        // The exception is caught here because leaving the scope with the reader thread still
        // joinable would terminate the process.
        try {
            answer = await(c.send(upload)).body;
        } catch (const std::exception& error) {
            ADD_FAILURE() << kind << ": " << error.what();
        }
        reader.join();
        closeSocket(listener);
        EXPECT_EQ(answer, "ok") << kind;
    }
}

TEST(HttpDates, TheThreeFormsAServerMaySend) {
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
    // The current time is passed in, so the choice of century does not depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0), QTimeZone::utc());
    // The current form, the older one with a full weekday and a two-digit year, and the C asctime
    // form, whose day is padded with a space. Surrounding blanks are ignored.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  Sun, 06 Nov 1994 08:49:37 GMT "}) {
        EXPECT_EQ(parseHttpDate(text, now), expected) << text;
    }
    // Two digits name the latest year that is not more than 50 years ahead.
    EXPECT_EQ(parseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT", now)->date().year(), 2070);
    // Seen from the end of 2026, 2070 is 44 years ahead and stays, while 2077 would be 51 years
    // ahead and so becomes 1977.
    EXPECT_EQ(parseHttpDate("Friday, 01-Jan-77 00:00:00 GMT", now)->date().year(), 1977);
    // The parser is strict: a zone other than GMT, a day or hour that does not exist, an unpadded
    // day, a four-digit year in the dashed form, an unknown month and missing seconds each give no
    // date. A bare "0" is no date either, although it is valid as a number of seconds.
    for (const char* text :
         {"", "0", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 31 Feb 1994 08:49:37 GMT",
          "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 6 Nov 1994 08:49:37 GMT",
          "Sun Nov 6 08:49:37 1994", "Sunday, 06-Nov-1994 08:49:37 GMT",
          "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49 GMT"}) {
        EXPECT_FALSE(parseHttpDate(text, now)) << text;
    }
}

TEST_F(Http, ARetryAfterDateIsWaitedOut) {
    std::atomic<int> calls = 0;
    server.server().Get("/dated", [&calls](const httplib::Request&, httplib::Response& res) {
        // Only the first call is refused, so two calls in all prove exactly one retry.
        if (++calls == 1) {
            res.status = 503;
            // A date in the past: ask again at once.
            res.set_header("Retry-After", "Sun, 06 Nov 1994 08:49:37 GMT");
            return;
        }
        res.set_content("later", "text/plain");
    });
    EXPECT_EQ(await(client().send({.path = "/dated"})).body, "later");
    EXPECT_EQ(calls, 2);
}

// Ordinary URL resolution would let "/api/v1/ping" replace the "/cloud" of the base. The client
// appends it instead, with or without a slash on either side, and keeps a query written into the
// path. A full URL ignores the base.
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
    // The message handler is a plain function pointer, so the lambda cannot capture and has to
    // reach a static list. It is cleared because a static keeps its content when the test is
    // repeated.
    static QStringList lines;
    lines.clear();
    // Debug output of this category has to be switched on, or there would be no lines to check.
    QLoggingCategory::setFilterRules("tessivane.http.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    options.interceptor = [](HttpRequest& r) { r.headers.insert("Authorization", "Bearer tok-9"); };
    await(HttpClient(options).send(
        {.path = "/redirect", .query = {{"consumer_secret", "cs_hidden"}}}));
    // Restored before the assertions, so that a failed one cannot leave the handler installed for
    // later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("tessivane.http.debug=false");

    ASSERT_FALSE(lines.isEmpty());
    // Shows that the request really was logged; without it, the search for secrets could pass on
    // unrelated lines.
    EXPECT_TRUE(lines.join('\n').contains("/redirect")) << lines.join('\n').toStdString();
    for (const QString& line : std::as_const(lines)) {
        EXPECT_FALSE(line.contains("cs_hidden") || line.contains("tok-9")) << line.toStdString();
    }
}

TEST_F(Http, CredentialsNeedTlsAndNeverShowInErrors) {
    // Repeats the received credentials in its error body, as a careless server might, so that the
    // masking has something to work on.
    server.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"message":"bad token )" + req.get_header_value("User-Cookie") +
                            " and " + req.get_param_value("token") + R"("})",
                        "application/json");
    });
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    // This header's name has to be declared as a credential, while the "token" parameter is masked
    // without any declaration.
    options.credentialHeaders << "User-Cookie";
    HttpClient c(options);
    const HttpError e = failureOf(c.send({.path = "/echo",
                                          .query = {{"token", "tok-secret-1"}},
                                          .headers = {{"User-Cookie", "cookie-secret-2"}}}));
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.body(), R"({"message":"bad token [redacted] and [redacted]"})");

    // Over plain HTTP only the loopback may receive credentials, however short they are.
    options.baseUrl = QUrl("http://shop.example");
    // Two requests list their secrets, a longer and a short one, and the third is recognised by
    // its parameter's name. Each must be refused with insecure_connection because the host is not
    // the loopback.
    for (const HttpRequest& request :
         {HttpRequest{.path = "/x", .secrets = {"hunter22"}},
          HttpRequest{.path = "/x", .secrets = {"abc"}},
          HttpRequest{.path = "/x", .query = {{"consumer_secret", "cs"}}}}) {
        try {
            await(HttpClient(options).send(request));
            ADD_FAILURE() << "sent in the clear";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), "insecure_connection");
        }
    }
    // A blank entry among the secrets is ignored; otherwise the spaces of the message would be
    // replaced too.
    EXPECT_EQ(redactSecrets("user abc refused", {"abc", " "}), "user [redacted] refused");
}

TEST_F(Http, AnAnswerAboveTheLimitFailsCleanly) {
    HttpClient::Options options;
    options.baseUrl = QUrl(server.baseUrl());
    // 1 MiB against the 64 MiB of /big, so the limit is reached long before the body ends.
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
    // The error carries no status although the server answered 200, so a caller cannot mistake it
    // for a reply to the request.
    EXPECT_EQ(failureOf(HttpClient(options).send({.path = "/bomb"})).status(), std::nullopt);
}

// The same server is asked twice: first with the default trust, which must fail, then with its own
// certificate added as an authority. Only the second outcome may succeed, so the extra authority
// is what makes the difference.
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
    // A failed TLS check has no kind of its own and is reported as other.
    EXPECT_EQ(e.kind(), HttpError::Kind::other);

    QFile cert(dir.filePath("cert.pem"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
    options.extraCaCertificates = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    EXPECT_EQ(await(HttpClient(options).send({.path = "/hello"})).body, "hi");
}
