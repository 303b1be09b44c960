/*
 * Plays a marketplace over HTTP from maps in memory, so that a connector can sign in, look up,
 * create and update products and upload files. The constructor registers the handlers through
 * route(); each one asks faulted() first, then checks the seller's token where the endpoint needs
 * it, and then works on the maps. Handlers run on the server's threads while a test calls the
 * accessors, so the maps are guarded by _mutex and the accessors return copies. Products, brands
 * and upload keys take their numbers from one counter.
 */
#include "support/FakeMarketplace.h"

namespace tessivane::test {

namespace {

const std::string kSeller = "seller@shop.example";
const std::string kPassword = "pa55word!";

std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

} // namespace

FakeMarketplace::FakeMarketplace(const QString& certFolder, int port)
    : FakeStore(certFolder, port)
    , _capabilities(std::vector<std::string>{"seller", "read"}) {
    // The handlers capture `this`, so the object has to stay at its address while the server
    // answers.
    route();
}

// The sign-in answers the plain cookie, "cookie|" and the user name. A client has to encode it
// itself before it sends it back, and this gives the text expected then.
std::string FakeMarketplace::tokenFor(const std::string& username) {
    return base64("cookie|" + username);
}

// No value and an empty list differ: the first leaves "user" out of the sign-in answer, the second
// gives a user whose "capabilities" object is empty.
void FakeMarketplace::setCapabilities(std::optional<std::vector<std::string>> capabilities) {
    std::lock_guard lock(_mutex);
    _capabilities = std::move(capabilities);
}

void FakeMarketplace::addBrand(int id, const std::string& name) {
    std::lock_guard lock(_mutex);
    _brands.push_back({{"id", id}, {"name", name}});
}

// The id is the map's key as text, "100" for the first, and a number inside the product. Adding a
// SKU a second time points the look-up at the newer product, while the older one can still be
// reached by its id.
void FakeMarketplace::addProduct(const std::string& sku, Json product) {
    std::lock_guard lock(_mutex);
    const std::string id = std::to_string(_nextId++);
    product["id"] = std::stoi(id);
    product["sku"] = sku;
    _products[id] = product;
    _skus[sku] = id;
}

std::string FakeMarketplace::addObject(const std::string& key, const std::string& contentType,
                                       const std::string& bytes) {
    // The full address is the key, because "GET /files" builds the same text from baseUrl() and
    // the request's path.
    const std::string url = baseUrl().toStdString() + "/files/" + key;
    std::lock_guard lock(_mutex);
    _objects[url] = {contentType, bytes};
    return url;
}

void FakeMarketplace::removeProduct(const std::string& id) {
    std::lock_guard lock(_mutex);
    _products.erase(id);
    // Updates can leave several SKUs leading to one id, so the whole map is searched. erase()
    // returns the next entry, which keeps the iterator valid.
    for (auto it = _skus.begin(); it != _skus.end();) {
        it = it->second == id ? _skus.erase(it) : std::next(it);
    }
}

// An unknown id makes at() throw std::out_of_range. A product without "stock_quantity" counts as
// 0, so buying 2 leaves -2.
void FakeMarketplace::buy(const std::string& id, int pieces) {
    std::lock_guard lock(_mutex);
    Json& product = _products.at(id);
    product["stock_quantity"] = product.value("stock_quantity", 0) - pieces;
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

// On false the 401 is already written, so the calling handler has to return without answering
// again.
bool FakeMarketplace::authorised(const httplib::Request& req, httplib::Response& res) const {
    if (req.get_header_value("User-Cookie") == tokenFor(kSeller)) {
        return true;
    }
    answer(res, 401, {{"code", "rest_forbidden"}, {"message", "Sorry, you are not allowed"}});
    return false;
}

void FakeMarketplace::route() {
    auto& s = server();
    s.Post("/wp-json/api/flutter_user/generate_auth_cookie/", [this](const httplib::Request& req,
                                                                     httplib::Response& res) {
        if (faulted("POST /wp-json/api/flutter_user/generate_auth_cookie/", req, res)) {
            return;
        }
        // Parsing without exceptions turns malformed text into a discarded value. That is not an
        // object, so a broken body ends as a failed sign-in.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || body.value("username", "") != kSeller ||
            body.value("password", "") != kPassword) {
            // A refusal comes with status 200, so a client has to read "status" in the body to
            // notice it.
            answer(res, 200, {{"status", "error"}, {"error", "Invalid username or password"}});
            return;
        }
        Json reply{{"status", "ok"}, {"cookie", "cookie|" + kSeller}};
        std::lock_guard lock(_mutex);
        if (_capabilities) {
            Json capabilities = Json::object();
            // The names become members: "seller" and "read" give {"seller": true, "read": true}.
            for (const std::string& name : *_capabilities) {
                capabilities[name] = true;
            }
            reply["user"] = {{"id", 7}, {"capabilities", capabilities}};
        }
        answer(res, 200, reply);
    });
    s.Get("/wp-json/api/flutter_user/get_currentuserinfo",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("GET /wp-json/api/flutter_user/get_currentuserinfo", req, res)) {
                  return;
              }
              // The token arrives as a query parameter here, not in the header that authorised()
              // reads, and a wrong one is again answered with 200.
              if (req.get_param_value("token") != tokenFor(kSeller)) {
                  answer(res, 200, {{"status", "error"}, {"error", "invalid token"}});
                  return;
              }
              answer(res, 200, {{"status", "ok"}, {"user", {{"id", 7}}}});
          });
    // Makes the handler for each of the four catalogue lists. It holds a pointer to the member and
    // reads the list when a request comes, so a brand added later is served too. The lists ask for
    // no sign-in.
    const auto list = [this](const Json FakeMarketplace::*member) {
        return [this, member](const httplib::Request& req, httplib::Response& res) {
            if (!faulted("GET " + req.path, req, res)) {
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
        // The order of the two calls matters: both may write an answer, and authorised() must not
        // overwrite an injected fault with its 401.
        if (faulted("POST /wp-json/marvu/v1/brands", req, res) || !authorised(req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        const Json brand{{"id", _nextId++},
                         {"name", Json::parse(req.body, nullptr, false).value("name", "")}};
        _brands.push_back(brand);
        answer(res, 201, brand);
    });
    s.Get("/wp-json/marvu/v1/products/by-sku", [this](const httplib::Request& req,
                                                      httplib::Response& res) {
        if (faulted("GET /wp-json/marvu/v1/products/by-sku", req, res) || !authorised(req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        const auto it = _skus.find(req.get_param_value("sku"));
        if (it == _skus.end()) {
            answer(res, 404, {{"code", "not_found"}, {"message", "No product"}});
            return;
        }
        // A SKU entry leads to a stored product, since removeProduct() clears both maps under one
        // lock. The subscript therefore finds a product and does not insert an empty one.
        answer(res, 200, _products[it->second]);
    });
    s.Post("/wp-json/marvu/v1/products",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted("POST /wp-json/marvu/v1/products", req, res) || !authorised(req, res)) {
                   return;
               }
               Json product = Json::parse(req.body, nullptr, false);
               // A benchmark's marketplace keeps what the SKU look-up needs.
               const bool keep = !lean();
               std::lock_guard lock(_mutex);
               const std::string id = std::to_string(_nextId++);
               product["id"] = std::stoi(id);
               // A product sent without a SKU is stored as well, but "by-sku" cannot find it.
               if (product.contains("sku")) {
                   _skus[product["sku"].get<std::string>()] = id;
               }
               // In lean mode products() shows just these two members, whatever else the request
               // carried.
               _products[id] =
                   keep ? product : Json{{"id", product["id"]}, {"sku", product.value("sku", "")}};
               answer(res, 201, {{"id", std::stoi(id)}});
           });
    s.Put(R"(/wp-json/marvu/v1/products/(\w+))",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("PUT /wp-json/marvu/v1/products", req, res) || !authorised(req, res)) {
                  return;
              }
              const std::string id = req.matches[1];
              std::lock_guard lock(_mutex);
              if (!_products.count(id)) {
                  answer(res, 404, {{"code", "not_found"}, {"message", "Invalid product id"}});
                  return;
              }
              // An update changes the members it names (a stock of its own ends a listing).
              Json change = Json::parse(req.body, nullptr, false);
              // The id in the address decides; one in the body must not renumber the product under
              // its old key.
              change.erase("id");
              // The merge is shallow: {"stock_quantity": 0} leaves the name alone, but a nested
              // list or object is replaced whole.
              _products[id].update(change);
              if (change.contains("sku")) {
                  _skus[change["sku"].get<std::string>()] = id;
              }
              // The id was found among the map's keys, which are made from the integer counter, so
              // the conversion cannot fail.
              answer(res, 200, {{"id", std::stoi(id)}});
          });
    s.Post("/wp-json/marvu/v1/s3/presigned-url", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
        if (faulted("POST /wp-json/marvu/v1/s3/presigned-url", req, res) || !authorised(req, res)) {
            return;
        }
        const Json body = Json::parse(req.body, nullptr, false);
        std::lock_guard lock(_mutex);
        // The number in front keeps two uploads of one file name apart, as in "100-a.jpg" and
        // "101-a.jpg".
        const std::string key = std::to_string(_nextId++) + "-" + body.value("filename", "");
        const std::string base = baseUrl().toStdString();
        answer(res, 200,
               {{"upload_url", base + "/s3/upload/" + key + "?X-Amz-Signature=sig"},
                {"file_url", base + "/files/" + key}});
    });
    // Asks for no User-Cookie: with a presigned upload the address itself is the permission.
    s.Put(R"(/s3/upload/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("PUT /s3/upload", req, res)) {
            return;
        }
        const bool keep = !lean();
        std::lock_guard lock(_mutex);
        // Stored under the "file_url" handed out before, not under the upload address, so a later
        // "GET /files" finds it. In lean mode the content type stays and the body is empty.
        _objects[baseUrl().toStdString() + "/files/" + std::string(req.matches[1])] = {
            req.get_header_value("Content-Type"), keep ? req.body : std::string()};
        res.status = 200;
    });
    s.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("GET /files", req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        const auto it = _objects.find(baseUrl().toStdString() + req.path);
        if (it == _objects.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second.second, it->second.first);
    });
}

// The credentials repeat kSeller and kPassword as JSON. All of them have to change together, or
// the sign-in is refused.
StoreConnection FakeMarketplace::sellerStore(const QString& id, const QString& label) const {
    return {.id = id,
            .platform = StorePlatform::marvu,
            .label = label,
            .baseUrl = baseUrl(),
            .credentialsJson = R"({"username":"seller@shop.example","password":"pa55word!"})",
            .createdAt = 1};
}

} // namespace tessivane::test
