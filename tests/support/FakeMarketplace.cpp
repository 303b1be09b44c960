#include "support/FakeMarketplace.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tessivane::test {

namespace {

const std::string kSeller = "seller@shop.example";
const std::string kPassword = "pa55word!";

std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

void answer(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

std::string FakeMarketplace::Request::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

FakeMarketplace::FakeMarketplace()
    : _server(std::make_unique<TestHttpServer>())
    , _capabilities(std::vector<std::string>{"seller", "read"}) {
    route();
}

FakeMarketplace::FakeMarketplace(const QString& certFolder)
    : _server(std::make_unique<TestHttpServer>(QDir(certFolder).filePath("cert.pem"),
                                               QDir(certFolder).filePath("key.pem")))
    , _capabilities(std::vector<std::string>{"seller", "read"}) {
    route();
}

std::string FakeMarketplace::tokenFor(const std::string& username) {
    return base64("cookie|" + username);
}

void FakeMarketplace::fault(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(_mutex);
    _faults[endpoint] = std::move(fault);
}

void FakeMarketplace::setCapabilities(std::optional<std::vector<std::string>> capabilities) {
    std::lock_guard lock(_mutex);
    _capabilities = std::move(capabilities);
}

void FakeMarketplace::setLean(bool lean) {
    std::lock_guard lock(_mutex);
    _lean = lean;
}

void FakeMarketplace::addBrand(int id, const std::string& name) {
    std::lock_guard lock(_mutex);
    _brands.push_back({{"id", id}, {"name", name}});
}

void FakeMarketplace::addProduct(const std::string& sku, Json product) {
    std::lock_guard lock(_mutex);
    const std::string id = std::to_string(_nextId++);
    product["id"] = std::stoi(id);
    product["sku"] = sku;
    _products[id] = product;
    _skus[sku] = id;
}

std::vector<FakeMarketplace::Request> FakeMarketplace::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::vector<FakeMarketplace::Request> FakeMarketplace::requestsTo(const std::string& method,
                                                                  const std::string& path) const {
    std::vector<Request> found;
    for (const Request& r : requests()) {
        if (r.method == method && r.path.rfind(path, 0) == 0) {
            found.push_back(r);
        }
    }
    return found;
}

std::map<std::string, FakeMarketplace::Json> FakeMarketplace::products() const {
    std::lock_guard lock(_mutex);
    return _products;
}

std::map<std::string, std::pair<std::string, std::string>> FakeMarketplace::objects() const {
    std::lock_guard lock(_mutex);
    return _objects;
}

FakeMarketplace::Json FakeMarketplace::brands() const {
    std::lock_guard lock(_mutex);
    return _brands;
}

void FakeMarketplace::record(const httplib::Request& req) {
    Request r{req.method, req.path, {}, {}, req.body};
    for (const auto& [name, value] : req.params) {
        r.query.emplace(name, value);
    }
    for (const auto& [name, value] : req.headers) {
        r.headers[QString::fromStdString(name).toLower().toStdString()] = value;
    }
    std::lock_guard lock(_mutex);
    if (_lean) {
        return;
    }
    _requests.push_back(std::move(r));
}

bool FakeMarketplace::faulted(const httplib::Request& req, httplib::Response& res) {
    record(req);
    std::string path = req.path;
    if (path.rfind("/wp-json/marvu/v1/products/", 0) == 0 && req.method == "PUT") {
        path = "/wp-json/marvu/v1/products";
    } else if (path.rfind("/s3/upload/", 0) == 0) {
        path = "/s3/upload";
    }
    Fault fault;
    {
        std::lock_guard lock(_mutex);
        const auto it = _faults.find(req.method + " " + path);
        if (it == _faults.end()) {
            return false;
        }
        fault = it->second;
    }
    if (fault.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    res.status = fault.status;
    res.set_content(fault.body, fault.contentType);
    return true;
}

bool FakeMarketplace::authorised(const httplib::Request& req, httplib::Response& res) const {
    if (req.get_header_value("User-Cookie") == tokenFor(kSeller)) {
        return true;
    }
    answer(res, 401, {{"code", "rest_forbidden"}, {"message", "Sorry, you are not allowed"}});
    return false;
}

void FakeMarketplace::route() {
    auto& s = _server->server();
    s.Post("/wp-json/api/flutter_user/generate_auth_cookie/", [this](const httplib::Request& req,
                                                                     httplib::Response& res) {
        if (faulted(req, res)) {
            return;
        }
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || body.value("username", "") != kSeller ||
            body.value("password", "") != kPassword) {
            answer(res, 200, {{"status", "error"}, {"error", "Invalid username or password"}});
            return;
        }
        Json reply{{"status", "ok"}, {"cookie", "cookie|" + kSeller}};
        std::lock_guard lock(_mutex);
        if (_capabilities) {
            Json capabilities = Json::object();
            for (const std::string& name : *_capabilities) {
                capabilities[name] = true;
            }
            reply["user"] = {{"id", 7}, {"capabilities", capabilities}};
        }
        answer(res, 200, reply);
    });
    s.Get("/wp-json/api/flutter_user/get_currentuserinfo",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted(req, res)) {
                  return;
              }
              if (req.get_param_value("token") != tokenFor(kSeller)) {
                  answer(res, 200, {{"status", "error"}, {"error", "invalid token"}});
                  return;
              }
              answer(res, 200, {{"status", "ok"}, {"user", {{"id", 7}}}});
          });
    const auto list = [this](const Json FakeMarketplace::*member) {
        return [this, member](const httplib::Request& req, httplib::Response& res) {
            if (!faulted(req, res)) {
                std::lock_guard lock(_mutex);
                answer(res, 200, this->*member);
            }
        };
    };
    s.Get("/wp-json/marvu/v1/categories", list(&FakeMarketplace::categories));
    s.Get("/wp-json/marvu/v1/colors", list(&FakeMarketplace::colors));
    s.Get("/wp-json/marvu/v1/sizes", list(&FakeMarketplace::sizes));
    s.Get("/wp-json/marvu/v1/brands", list(&FakeMarketplace::_brands));
    s.Post("/wp-json/marvu/v1/brands", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted(req, res) || !authorised(req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        const Json brand{{"id", _nextId++},
                         {"name", Json::parse(req.body, nullptr, false).value("name", "")}};
        _brands.push_back(brand);
        answer(res, 201, brand);
    });
    s.Get("/wp-json/marvu/v1/products/by-sku",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted(req, res) || !authorised(req, res)) {
                  return;
              }
              std::lock_guard lock(_mutex);
              const auto it = _skus.find(req.get_param_value("sku"));
              if (it == _skus.end()) {
                  answer(res, 404, {{"code", "not_found"}, {"message", "No product"}});
                  return;
              }
              answer(res, 200, _products[it->second]);
          });
    s.Post("/wp-json/marvu/v1/products",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted(req, res) || !authorised(req, res)) {
                   return;
               }
               Json product = Json::parse(req.body, nullptr, false);
               std::lock_guard lock(_mutex);
               const std::string id = std::to_string(_nextId++);
               product["id"] = std::stoi(id);
               _products[id] = product;
               if (product.contains("sku")) {
                   _skus[product["sku"].get<std::string>()] = id;
               }
               answer(res, 201, {{"id", std::stoi(id)}});
           });
    s.Put(R"(/wp-json/marvu/v1/products/(\w+))",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted(req, res) || !authorised(req, res)) {
                  return;
              }
              const std::string id = req.matches[1];
              std::lock_guard lock(_mutex);
              if (!_products.count(id)) {
                  answer(res, 404, {{"code", "not_found"}, {"message", "Invalid product id"}});
                  return;
              }
              Json product = Json::parse(req.body, nullptr, false);
              product["id"] = std::stoi(id);
              _products[id] = product;
              answer(res, 200, {{"id", std::stoi(id)}});
          });
    s.Post("/wp-json/marvu/v1/s3/presigned-url",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted(req, res) || !authorised(req, res)) {
                   return;
               }
               const Json body = Json::parse(req.body, nullptr, false);
               std::lock_guard lock(_mutex);
               const std::string key = std::to_string(_nextId++) + "-" + body.value("filename", "");
               const std::string base = _server->baseUrl().toStdString();
               answer(res, 200,
                      {{"upload_url", base + "/s3/upload/" + key + "?X-Amz-Signature=sig"},
                       {"file_url", base + "/files/" + key}});
           });
    s.Put(R"(/s3/upload/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted(req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        _objects[_server->baseUrl().toStdString() + "/files/" + std::string(req.matches[1])] = {
            req.get_header_value("Content-Type"), _lean ? std::string() : req.body};
        res.status = 200;
    });
}

} // namespace tessivane::test
