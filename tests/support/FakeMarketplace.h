#pragma once

#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessivane::test {

// A MARVU marketplace on loopback (HTTP, or HTTPS with a test certificate): sign-in, the
// current-user check, catalogue lists, brands, products by SKU, create and update, presigned
// uploads and the object store they point at. Every request is recorded; any endpoint can be
// told to answer otherwise (an error, HTML, an empty or huge body, a slow answer).
class FakeMarketplace {
public:
    using Json = nlohmann::ordered_json;

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> query;
        std::map<std::string, std::string> headers; // lower-case names
        std::string body;

        Json json() const { return Json::parse(body, nullptr, false); }
        std::string header(const std::string& name) const;
    };

    // A canned answer instead of the marketplace's own.
    struct Fault {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        int delayMs = 0;
    };

    // The seller "seller@shop.example" with password "pa55word!" and the role "seller".
    FakeMarketplace();
    // Over HTTPS with the certificate and key in `certFolder` (see makeTestCertificate).
    explicit FakeMarketplace(const QString& certFolder);

    QString baseUrl() const { return _server->baseUrl(); }
    // The token the connector holds after signing in (Base64 of the cookie).
    static std::string tokenFor(const std::string& username);

    // Replaces the answer of "METHOD /path" (the path without query; "PUT /s3/upload" for the
    // object store, "PUT /wp-json/marvu/v1/products" for every update).
    void fault(const std::string& endpoint, Fault fault);
    // The capabilities in the sign-in answer; none leaves the "user" member out.
    void setCapabilities(std::optional<std::vector<std::string>> capabilities);
    // Keeps no request bodies and no uploaded bytes, so its memory stays flat (benchmarks).
    void setLean(bool lean);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& method, const std::string& path) const;
    // Products as stored (by id), objects uploaded (by file URL), brands as listed.
    std::map<std::string, Json> products() const;
    std::map<std::string, std::pair<std::string, std::string>> objects() const;
    Json brands() const;

    // Catalogue lists and products known by SKU, set before the test runs.
    Json categories = Json::array();
    Json colors = Json::array();
    Json sizes = Json::array();
    void addBrand(int id, const std::string& name);
    void addProduct(const std::string& sku, Json product);

private:
    void route();
    bool faulted(const httplib::Request& req, httplib::Response& res);
    bool authorised(const httplib::Request& req, httplib::Response& res) const;
    void record(const httplib::Request& req);

    std::unique_ptr<TestHttpServer> _server;
    mutable std::mutex _mutex;
    std::vector<Request> _requests;
    std::map<std::string, Fault> _faults;
    std::optional<std::vector<std::string>> _capabilities;
    Json _brands = Json::array();
    std::map<std::string, Json> _products;
    std::map<std::string, std::string> _skus;
    std::map<std::string, std::pair<std::string, std::string>> _objects;
    int _nextId = 100;
    bool _lean = false;
};

} // namespace tessivane::test
