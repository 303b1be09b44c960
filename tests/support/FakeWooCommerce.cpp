/*
 * Answers WooCommerce and WordPress REST requests from maps held in memory. The constructor calls
 * route(), whose handlers capture this; a handler first asks faulted() whether the test wants an
 * error, then checks the caller on the routes that do so, and only then touches the maps under
 * _mutex. The setters and getters here take the same mutex, so a test may call them while the
 * server is answering, whereas skuOwner(), listed() and addTermLocked() take no lock and need it
 * held by their caller. Products, pictures and terms draw their ids from one counter, _nextId, so
 * a new id is never one already given to another kind.
 */
#include "support/FakeWooCommerce.h"

#include <QByteArray>

#include <cctype>
#include <cstdlib>

namespace tessivane::test {

namespace {

// The site's own time zone, in which its local times are written.
constexpr int kSiteOffsetMinutes = -5 * 60;

// Cuts the file name out of the header; 10 is the length of filename=" with its quote. For
// attachment; filename="mug.jpg" the match starts at 12 and the last quote is at 29, which leaves
// 29 - 12 - 10 = 7 characters, "mug.jpg". Without a quoted file name the upload is called
// "upload".
std::string nameOf(const httplib::Request& req) {
    const std::string disposition = req.get_header_value("Content-Disposition");
    const auto start = disposition.find("filename=\"");
    return start == std::string::npos
               ? "upload"
               : disposition.substr(start + 10, disposition.rfind('"') - start - 10);
}

std::string lower(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, and a byte of a non-ASCII
        // letter is negative where char is signed, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Turns the image list a client sent into the list the product keeps. Needs _mutex held, as it may
// draw ids and write _mediaUrls.
FakeStore::Json FakeWooCommerce::listed(const Json& images) {
    Json result = Json::array();
    for (const Json& image : images) {
        if (image.contains("id")) {
            const int id = image["id"].get<int>();
            // The count() test keeps an unknown id from adding an empty entry to _mediaUrls; such
            // an id is kept in the product with an empty "src".
            result.push_back({{"id", id}, {"src", _mediaUrls.count(id) ? _mediaUrls[id] : ""}});
        } else {
            // A picture by its address is fetched again and becomes a new media item.
            const int id = _nextId++;
            _mediaUrls[id] = image.value("src", "");
            result.push_back({{"id", id}, {"src", _mediaUrls[id]}});
            ++_sideloaded;
        }
    }
    return result;
}

// The sign of the result tells the two outcomes apart: 503 is a term just made, -503 the term 503
// that was there already. This works because ids start at 500, so none is zero.
int FakeWooCommerce::addTermLocked(const std::string& kind, const std::string& name, int parent) {
    // WordPress keeps "&" as "&amp;" and finds an existing term by its sanitized name.
    const auto stored = [](std::string text) {
        // The search goes on from the "&" just written, so text escaped twice is undone as well:
        // "&amp;amp;" becomes "&amp;" and then "&". Each turn shortens the text by four
        // characters, so the loop ends.
        for (size_t at = text.find("&amp;"); at != std::string::npos; at = text.find("&amp;", at)) {
            text.replace(at, 5, "&");
        }
        return lower(text);
    };
    // A duplicate needs the same parent too: "Cups" at the top and "Cups" under category 500 are
    // two terms, while "cups" and "Cups" under one parent are the same.
    for (const Json& term : _terms[kind]) {
        if (stored(term["name"].get<std::string>()) == stored(name) &&
            term.value("parent", 0) == parent) {
            return -term["id"].get<int>();
        }
    }
    const int id = _nextId++;
    // The name is kept exactly as given; the decoded, lower-case form serves the comparison alone.
    Json term{{"id", id}, {"name", name}};
    // Tags get no "parent" member, so the lookups read it with 0 as the default.
    if (kind == "categories") {
        term["parent"] = parent;
    }
    _terms[kind].push_back(term);
    return id;
}

// Drops the sign, so adding a term twice gives the test the same id both times.
int FakeWooCommerce::addTerm(const std::string& kind, const std::string& name, int parent) {
    std::lock_guard lock(_mutex);
    return std::abs(addTermLocked(kind, name, parent));
}

int FakeWooCommerce::sideloadedImages() const {
    std::lock_guard lock(_mutex);
    return _sideloaded;
}

// Looks the kind up with find(), since operator[] would insert a missing one and cannot be used on
// a const map. A kind without terms gives an empty list.
std::vector<FakeStore::Json> FakeWooCommerce::terms(const std::string& kind) const {
    std::lock_guard lock(_mutex);
    const auto found = _terms.find(kind);
    return found == _terms.end() ? std::vector<Json>() : found->second;
}

// The routes are registered in the body, when the base class that provides server() and the
// members the handlers use are constructed.
FakeWooCommerce::FakeWooCommerce(const QString& certFolder, int port)
    : FakeStore(certFolder, port) {
    route();
}

void FakeWooCommerce::setProductsMedia(bool on) {
    std::lock_guard lock(_mutex);
    _productsMedia = on;
}

// Gives a copy made under the lock, so the test can go through it while requests change the
// original; later changes do not show in it.
std::map<std::string, FakeStore::Json> FakeWooCommerce::products() const {
    std::lock_guard lock(_mutex);
    return _products;
}

std::map<std::string, std::pair<std::string, size_t>> FakeWooCommerce::media() const {
    std::lock_guard lock(_mutex);
    return _media;
}

// Checks the key and secret, which are read from the query parameters, and then what the key may
// do. On false the 401 is already in res and the handler must return at once. It takes _mutex
// itself and releases it on return, so handlers call it before they lock.
bool FakeWooCommerce::keys(const httplib::Request& req, httplib::Response& res) const {
    if (req.get_param_value("consumer_key") != key ||
        req.get_param_value("consumer_secret") != secret) {
        answer(res, 401,
               {{"code", "woocommerce_rest_authentication_error"},
                {"message", "Invalid signature - provided signature does not match."},
                {"data", {{"status", 401}}}});
        return false;
    }
    // WooCommerce's own check of a key's permissions, before any route.
    std::lock_guard lock(_mutex);
    // A method other than GET and HEAD counts as writing. "read" therefore fails on POST and PUT,
    // "write" on GET, and "read_write" matches neither refusal below.
    const bool reading = req.method == "GET" || req.method == "HEAD";
    if (!reading && _permissions == "read") {
        answer(res, 401,
               {{"code", "woocommerce_rest_authentication_error"},
                {"message", "The API key provided does not have write permissions."},
                {"data", {{"status", 401}}}});
        return false;
    }
    if (reading && _permissions == "write") {
        answer(res, 401,
               {{"code", "woocommerce_rest_authentication_error"},
                {"message", "The API key provided does not have read permissions."},
                {"data", {{"status", 401}}}});
        return false;
    }
    return true;
}

void FakeWooCommerce::setKeyPermissions(const std::string& permissions) {
    std::lock_guard lock(_mutex);
    _permissions = permissions;
}

void FakeWooCommerce::setWeightUnit(const std::string& unit) {
    std::lock_guard lock(_mutex);
    _weightUnit = unit;
}

void FakeWooCommerce::setUploadLimit(size_t bytes) {
    std::lock_guard lock(_mutex);
    _uploadLimit = bytes;
}

void FakeWooCommerce::removeProduct(const std::string& id) {
    std::lock_guard lock(_mutex);
    _products.erase(id);
}

// An empty SKU belongs to nobody, so products without one do not collide. `except` lets an update
// send the product's own SKU again; a lookup or a new product passes "", which is no product's id.
std::optional<std::string> FakeWooCommerce::skuOwner(const std::string& sku,
                                                     const std::string& except) const {
    for (const auto& [id, product] : _products) {
        if (!sku.empty() && id != except && product.value("sku", "") == sku) {
            return id;
        }
    }
    return std::nullopt;
}

// The map's keys are strings, but clients get "resource_id" as a number like a product's "id",
// hence the conversion.
void FakeWooCommerce::refuseSku(httplib::Response& res, const std::string& owner,
                                const std::string& sku) {
    answer(res, 400,
           {{"code", "product_invalid_sku"},
            {"message", "Invalid or duplicated SKU."},
            {"data", {{"status", 400}, {"resource_id", std::stoi(owner)}, {"unique_sku", sku}}}});
}

// Compares the whole header with the expected Basic credentials, so the password has to arrive
// with its spaces as they are written in appPassword.
bool FakeWooCommerce::applicationPassword(const httplib::Request& req) const {
    const std::string expected =
        "Basic " +
        QByteArray((std::string(wpUser) + ":" + appPassword).c_str()).toBase64().toStdString();
    return req.get_header_value("Authorization") == expected;
}

void FakeWooCommerce::route() {
    auto& s = server();
    s.Get("/wp-json/wc/v3/products", [this](const httplib::Request& req, httplib::Response& res) {
        // The order of the two calls matters: a fault set for this endpoint is met even by a
        // request with a wrong key, and keys() is not run after it.
        if (faulted("GET /products", req, res) || !keys(req, res)) {
            return;
        }
        Json found = Json::array();
        std::lock_guard lock(_mutex);
        if (req.has_param("sku")) {
            // At most one product is listed. An unknown SKU, or a request without "sku", gets 200
            // with an empty array, not 404.
            if (const auto owner = skuOwner(req.get_param_value("sku"), "")) {
                found.push_back(_products[*owner]);
            }
        }
        answer(res, 200, found);
    });
    s.Get("/wp-json/wc/v3/orders", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("GET /orders", req, res) || !keys(req, res)) {
            return;
        }
        const int perPage =
            req.has_param("per_page") ? std::stoi(req.get_param_value("per_page")) : 10;
        const int page = req.has_param("page") ? std::stoi(req.get_param_value("page")) : 1;
        // Without "modified_after" the filter starts at 0, the epoch. A time that cannot be parsed
        // leaves this empty, which the check below turns into a 400.
        std::optional<long long> since = 0;
        if (req.has_param("modified_after")) {
            since = FakeOrders::parseUtc(req.get_param_value("modified_after"));
            // The text was parsed as if it were UTC, so a local time has to be moved by the site's
            // offset: -300 * -60 adds 18000 seconds, and 12:00 on the site becomes 17:00 UTC.
            if (since && req.get_param_value("dates_are_gmt") != "true") {
                *since += kSiteOffsetMinutes * -60LL;
            }
        }
        // These limits also protect the arithmetic below: page 0 would give a negative offset that
        // turns huge as size_t, and per_page 0 would divide by zero. A request that leaves out
        // "orderby" is refused too, as its value is then empty.
        if (perPage < 1 || perPage > 100 || page < 1 || !since ||
            req.get_param_value("orderby") != "id") {
            answer(res, 400, {{"code", "rest_invalid_param"}, {"message", "Invalid parameter(s)"}});
            return;
        }
        // Recorded after the check, so a refused request does not count as a page asked for.
        _orders.pageAsked(page);
        // Page 3 at 10 a page skips (3 - 1) * 10 = 20 orders. The total is needed beside the page
        // itself for the headers below.
        const auto [orders, total] = _orders.changedSince(
            *since, static_cast<size_t>((page - 1) * perPage), static_cast<size_t>(perPage));
        Json list = Json::array();
        for (const FakeOrders::Order& order : orders) {
            Json items = Json::array();
            int item = 1;
            for (const auto& [sku, quantity] : order.lines) {
                // Builds line ids from the order's: order 7 has 71, 72 and so on. They stay
                // distinct between orders as long as an order has no more than ten lines.
                items.push_back({{"id", order.id * 10 + item++},
                                 {"name", "Item " + sku},
                                 {"product_id", 0},
                                 {"quantity", quantity},
                                 {"sku", sku}});
            }
            list.push_back(
                {{"id", order.id},
                 {"number", order.number},
                 {"status", order.status},
                 {"date_modified", FakeOrders::isoTime(order.updated, kSiteOffsetMinutes)},
                 {"date_modified_gmt", FakeOrders::isoTime(order.updated)},
                 {"line_items", items}});
        }
        res.set_header("X-WP-Total", std::to_string(total));
        // Rounds up: 21 orders at 10 a page make (21 + 9) / 10 = 3 pages, and no orders make 0.
        res.set_header("X-WP-TotalPages", std::to_string((total + perPage - 1) / perPage));
        answer(res, 200, list);
    });
    // An empty batch changes nothing; only a key that may write gets this far.
    s.Post("/wp-json/wc/v3/products/batch",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (!faulted("POST /products/batch", req, res) && keys(req, res)) {
                   answer(res, 200, Json::object());
               }
           });
    s.Get("/wp-json/wc/v3/settings/products/woocommerce_weight_unit",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("GET /settings/products/woocommerce_weight_unit", req, res) ||
                  !keys(req, res)) {
                  return;
              }
              std::lock_guard lock(_mutex);
              answer(res, 200,
                     {{"id", "woocommerce_weight_unit"},
                      {"label", "Weight unit"},
                      {"type", "select"},
                      {"default", "kg"},
                      {"value", _weightUnit}});
          });
    s.Post("/wp-json/wc/v3/products", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /products", req, res) || !keys(req, res)) {
            return;
        }
        Json product = Json::parse(req.body, nullptr, false);
        std::lock_guard lock(_mutex);
        // The SKU is checked before anything changes, so a refused product uses up no id and
        // fetches no pictures.
        if (const auto owner = skuOwner(product.value("sku", ""), "")) {
            refuseSku(res, *owner, product.value("sku", ""));
            return;
        }
        // The product takes its id before its pictures do: on a fresh site a product with one
        // picture given by address becomes 500 and the picture 501.
        const int id = _nextId++;
        product["id"] = id;
        product["images"] = listed(product.value("images", Json::array()));
        _products[std::to_string(id)] = product;
        answer(res, 201, product);
    });
    s.Get(R"(/wp-json/wc/v3/products/(\d+))", [this](const httplib::Request& req,
                                                     httplib::Response& res) {
        if (faulted("GET /products/id", req, res) || !keys(req, res)) {
            return;
        }
        std::lock_guard lock(_mutex);
        const auto found = _products.find(req.matches[1]);
        if (found == _products.end()) {
            answer(res, 404,
                   {{"code", "woocommerce_rest_product_invalid_id"}, {"message", "Invalid ID."}});
        } else {
            answer(res, 200, found->second);
        }
    });
    // Like WooCommerce, an update changes the members it names and keeps the others.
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
        Json change = Json::parse(req.body, nullptr, false);
        // Passes the product's own id as the exception, so an update that repeats its current SKU
        // goes through.
        if (const auto owner = skuOwner(change.value("sku", ""), id)) {
            refuseSku(res, *owner, change.value("sku", ""));
            return;
        }
        // Converted only when the update names pictures; otherwise the product's present list
        // stays untouched and nothing is fetched again.
        if (change.contains("images")) {
            change["images"] = listed(change["images"]);
        }
        Json& product = _products[id];
        // Replaces whole top-level members without merging inside them: an update with one picture
        // leaves the product with that one, not with one more.
        product.update(change);
        // The body may carry an "id" of its own; the one from the path is put back so that it
        // keeps matching the map's key.
        product["id"] = std::stoi(id);
        answer(res, 200, product);
    });
    // The handlers run long after this loop has ended, so they capture a copy of `kind`.
    for (const std::string kind : {"categories", "tags"}) {
        s.Get("/wp-json/wc/v3/products/" + kind,
              [this, kind](const httplib::Request& req, httplib::Response& res) {
                  if (faulted("GET /products/" + kind, req, res) || !keys(req, res)) {
                      return;
                  }
                  // A missing "search" reads as empty text, which is found in any name, so the
                  // request then lists all terms that pass the parent filter. Names are searched
                  // as stored, without decoding "&amp;".
                  const std::string search = lower(req.get_param_value("search"));
                  const bool byParent = req.has_param("parent");
                  const int parent = byParent ? std::stoi(req.get_param_value("parent")) : 0;
                  Json found = Json::array();
                  std::lock_guard lock(_mutex);
                  for (const Json& term : _terms[kind]) {
                      const std::string name = lower(term["name"].get<std::string>());
                      if (name.find(search) != std::string::npos &&
                          (!byParent || term.value("parent", 0) == parent)) {
                          found.push_back(term);
                      }
                  }
                  answer(res, 200, found);
              });
        s.Post("/wp-json/wc/v3/products/" + kind, [this, kind](const httplib::Request& req,
                                                               httplib::Response& res) {
            if (faulted("POST /products/" + kind, req, res) || !keys(req, res)) {
                return;
            }
            const Json asked = Json::parse(req.body, nullptr, false);
            std::lock_guard lock(_mutex);
            // A negative result is the existing term's id with its sign turned; the error gives it
            // back as a positive "resource_id", from which a client can go on with that term.
            const int id = addTermLocked(kind, asked.value("name", ""), asked.value("parent", 0));
            if (id < 0) {
                answer(res, 400,
                       {{"code", "term_exists"},
                        {"message", "A term with the name provided already exists."},
                        {"data", {{"status", 400}, {"resource_id", -id}}}});
                return;
            }
            // The new term is the last one, because addTermLocked() appends it and the lock has
            // been held since.
            answer(res, 201, _terms[kind].back());
        });
    }
    s.Post("/wp-json/wc/v3/products/media",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted("POST /products/media", req, res)) {
                   return;
               }
               std::lock_guard lock(_mutex);
               // The flag is read at each request, so a test can switch the plug-in on or off
               // while the server runs.
               if (!_productsMedia) {
                   answer(res, 404,
                          {{"code", "rest_no_route"},
                           {"message", "No route was found matching the URL and request method."}});
                   return;
               }
               const int id = _nextId++;
               // No address is recorded in _mediaUrls, so a product that names this id gets an
               // empty "src". A second upload under the same name replaces the first one's record
               // but still gets a new id.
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
        // A file of exactly the limit is accepted, and a limit of 0 turns the check off. The
        // message shows whole kilobytes: 2097152 bytes read as 2048 KB.
        if (_uploadLimit > 0 && req.body.size() > _uploadLimit) {
            answer(res, 400,
                   {{"code", "rest_upload_file_too_big"},
                    {"message", "This file is too big. Files must be less than " +
                                    std::to_string(_uploadLimit / 1024) + " KB in size."},
                    {"data", {{"status", 400}}}});
            return;
        }
        const int id = _nextId++;
        _media[name] = {req.get_header_value("Content-Type"), req.body.size()};
        // Remembers the address by id, which is where listed() finds the "src" when a product
        // later names this picture.
        _mediaUrls[id] = baseUrl().toStdString() + "/uploads/" + name;
        answer(res, 201, {{"id", id}, {"source_url", _mediaUrls[id]}});
    });
    s.Get("/wp-json/wp/v2/users/me", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("GET /wp/v2/users/me", req, res)) {
            return;
        }
        // Needs no lock, as it compares the request with constants only.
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
