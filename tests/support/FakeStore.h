#pragma once

#include "support/TestHttpServer.h"

#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessivane::test {

// What the fake stores share: a loopback server (HTTP, or HTTPS with a test certificate), a
// record of every request, and canned answers that replace an endpoint's own.
class FakeStore {
public:
    using Json = nlohmann::ordered_json;

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> query;
        std::map<std::string, std::string> headers; // lower-case names
        std::string body = {};

        Json json() const { return Json::parse(body, nullptr, false); }
        std::string header(const std::string& name) const;
        std::string param(const std::string& name) const;
    };

    // A canned answer instead of the store's own.
    struct Fault {
        int status = 200;
        std::string body = {};
        std::string contentType = "application/json";
        int delayMs = 0;
        // Answers only the next `times` requests when above 0, then the endpoint's own again.
        int times = 0;
        std::map<std::string, std::string> headers = {};
        // Keeps the answer back until release() (a request still on its way, for as long as a
        // test needs it); with `afterHandling`, after the store did what was asked.
        bool held = false;
        // The store does what was asked, then this answer replaces its own: an answer lost
        // after the store acted (a gateway's 502, a timeout, a PHP notice before the JSON).
        bool afterHandling = false;
        // With `afterHandling`: the store's own answer goes out after all (held, when `held`).
        bool ownAnswer = false;
    };

    // Over HTTP (on `port`, 0 for any free one), or over HTTPS with the certificate and key
    // in `certFolder`.
    explicit FakeStore(const QString& certFolder = {}, int port = 0);
    virtual ~FakeStore();

    QString baseUrl() const { return _server->baseUrl(); }

    // Replaces the answer of an endpoint, named "METHOD /path" as each fake documents.
    void fault(const std::string& endpoint, Fault fault);
    // Lets every held answer go, now and from now on.
    void release();
    // Keeps no request bodies and no more of a created product than its id and SKU, so memory
    // stays flat (benchmarks).
    void setLean(bool lean);
    bool lean() const;

    std::vector<Request> requests() const;
    // The requests of that method whose path begins with `path`.
    std::vector<Request> requestsTo(const std::string& method, const std::string& path) const;

protected:
    httplib::Server& server() { return _server->server(); }
    // Records the request; answers with the endpoint's canned answer when it has one.
    bool faulted(const std::string& endpoint, const httplib::Request& req, httplib::Response& res);
    static void answer(httplib::Response& res, int status, const Json& body);

    mutable std::mutex _mutex;

private:
    std::unique_ptr<TestHttpServer> _server;
    std::vector<Request> _requests;
    std::map<std::string, Fault> _faults;
    // Answers to put in place once the handler of that response has run.
    std::map<const httplib::Response*, Fault> _lost;
    bool _lean = false;
    bool _released = false;
    std::condition_variable _releasedChanged;
};

} // namespace tessivane::test
