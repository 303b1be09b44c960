#include "support/FakeWooCommerce.h"

#include <QByteArray>

namespace tessivane::test {

namespace {

std::string nameOf(const httplib::Request& req) {
    const std::string disposition = req.get_header_value("Content-Disposition");
    const auto start = disposition.find("filename=\"");
    return start == std::string::npos
               ? "upload"
               : disposition.substr(start + 10, disposition.rfind('"') - start - 10);
}

} // namespace

FakeWooCommerce::FakeWooCommerce(const QString& certFolder)
    : FakeStore(certFolder) {
    route();
}

void FakeWooCommerce::setProductsMedia(bool on) {
    std::lock_guard lock(_mutex);
    _productsMedia = on;
}

std::map<std::string, FakeStore::Json> FakeWooCommerce::products() const {
    std::lock_guard lock(_mutex);
    return _products;
}

std::map<std::string, std::pair<std::string, size_t>> FakeWooCommerce::media() const {
    std::lock_guard lock(_mutex);
    return _media;
}

bool FakeWooCommerce::keys(const httplib::Request& req, httplib::Response& res) const {
    if (req.get_param_value("consumer_key") == key &&
        req.get_param_value("consumer_secret") == secret) {
        return true;
    }
    answer(res, 401,
           {{"code", "woocommerce_rest_authentication_error"},
            {"message", "Invalid signature - provided signature does not match."},
            {"data", {{"status", 401}}}});
    return false;
}

bool FakeWooCommerce::applicationPassword(const httplib::Request& req) const {
    const std::string expected =
        "Basic " +
        QByteArray((std::string(wpUser) + ":" + appPassword).c_str()).toBase64().toStdString();
    return req.get_header_value("Authorization") == expected;
}

void FakeWooCommerce::route() {
    auto& s = server();
    s.Get("/wp-json/wc/v3/products", [this](const httplib::Request& req, httplib::Response& res) {
        if (!faulted("GET /products", req, res) && keys(req, res)) {
            answer(res, 200, Json::array());
        }
    });
    s.Post("/wp-json/wc/v3/products", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /products", req, res) || !keys(req, res)) {
            return;
        }
        Json product = Json::parse(req.body, nullptr, false);
        std::lock_guard lock(_mutex);
        const int id = _nextId++;
        product["id"] = id;
        _products[std::to_string(id)] = product;
        answer(res, 201, product);
    });
    s.Put(R"(/wp-json/wc/v3/products/(\d+))", [this](const httplib::Request& req,
                                                     httplib::Response& res) {
        if (faulted("PUT /products", req, res) || !keys(req, res)) {
            return;
        }
        const std::string id = req.matches[1];
        std::lock_guard lock(_mutex);
        if (!_products.count(id)) {
            answer(res, 404,
                   {{"code", "woocommerce_rest_product_invalid_id"}, {"message", "Invalid ID."}});
            return;
        }
        Json product = Json::parse(req.body, nullptr, false);
        product["id"] = std::stoi(id);
        _products[id] = product;
        answer(res, 200, product);
    });
    s.Post("/wp-json/wc/v3/products/media",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted("POST /products/media", req, res)) {
                   return;
               }
               std::lock_guard lock(_mutex);
               if (!_productsMedia) {
                   answer(res, 404,
                          {{"code", "rest_no_route"},
                           {"message", "No route was found matching the URL and request method."}});
                   return;
               }
               const int id = _nextId++;
               _media[nameOf(req)] = {req.get_header_value("Content-Type"), req.body.size()};
               answer(res, 201, {{"id", id}});
           });
    s.Post("/wp-json/wp/v2/media", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /wp/v2/media", req, res)) {
            return;
        }
        if (!applicationPassword(req)) {
            answer(res, 401,
                   {{"code", "rest_cannot_create"},
                    {"message", "Sorry, you are not allowed to create posts as this user."}});
            return;
        }
        const std::string name = nameOf(req);
        std::lock_guard lock(_mutex);
        const int id = _nextId++;
        _media[name] = {req.get_header_value("Content-Type"), req.body.size()};
        answer(res, 201,
               {{"id", id}, {"source_url", baseUrl().toStdString() + "/uploads/" + name}});
    });
    s.Get("/wp-json/wp/v2/users/me", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("GET /wp/v2/users/me", req, res)) {
            return;
        }
        if (applicationPassword(req)) {
            answer(res, 200, {{"id", 1}, {"name", wpUser}});
        } else {
            answer(
                res, 401,
                {{"code", "rest_not_logged_in"}, {"message", "You are not currently logged in."}});
        }
    });
}

} // namespace tessivane::test
