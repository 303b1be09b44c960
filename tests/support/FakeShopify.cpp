/*
 * Answers a Shopify shop's REST and GraphQL calls from memory: tokens, products with variants and
 * pictures, metafields, stock levels, staged uploads and orders. A pre-routing step names the API
 * version; a route then looks for an injected fault, checks the access token where one is needed,
 * and goes on to the shop's state. GraphQL documents are compared with three fixed operations, so
 * a wrong type or an extra field is refused. Server threads and the test share the state under
 * _mutex, and imagesFrom() and variantsFor() rely on their caller to hold it.
 */
#include "support/FakeShopify.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <regex>
#include <set>

namespace tessivane::test {

namespace {

// Any version's API root; the answer names the version served (see the pre-routing handler).
const std::string kRoot = "/admin/api/(?:[0-9]{4}-[0-9]{2}|unstable)";
// Plain text compared with the start of a path, whereas kRoot is a pattern for the router.
const std::string kVersionPrefix = "/admin/api/";

// A GraphQL operation the shop accepts. `signature` is a pattern searched for in the document,
// `fields` the exact set of words after its first brace, and `name` serves the error messages.
struct Operation {
    const char* name;
    const char* signature; // the variables and their types, as Shopify declares them
    std::set<std::string> fields;
};

// The set holds argument and variable names besides the selected fields, as wordsOf() does not
// tell them apart: "input" comes from the argument.
const Operation kStaged{
    "stagedUploadsCreate",
    R"(mutation\s+stagedUploadsCreate\s*\(\s*\$input\s*:\s*\[\s*StagedUploadInput\s*!\s*\]\s*!\s*\))",
    {"stagedUploadsCreate", "input", "stagedTargets", "url", "resourceUrl", "parameters", "name",
     "value", "userErrors", "field", "message"}};
// The mutation's own name is left open, but not its variables and types. "last" is an argument and
// "Video" the type of an inline fragment.
const Operation kMedia{
    "productUpdate",
    R"(mutation\s+\w+\s*\(\s*\$product\s*:\s*ProductUpdateInput\s*!\s*,\s*\$media\s*:\s*\[\s*CreateMediaInput\s*!\s*\]\s*!\s*\))",
    {"productUpdate", "product", "media", "id", "last", "nodes", "mediaContentType", "Video",
     "status", "originalSource", "url", "userErrors", "field", "message"}};

const Operation kVariants{
    "productVariants",
    R"(query\s+productVariantsBySku\s*\(\s*\$query\s*:\s*String\s*!\s*\))",
    {"productVariants", "first", "query", "edges", "node", "sku", "product", "id"}};

// The words of a document after its signature: every field it selects. The handlers run on the
// server's own threads, which must not take Qt's thread-local state (a regular expression's JIT
// stack): Qt cannot clean it up when such a thread ends on Windows.
std::set<std::string> wordsOf(const std::string& document) {
    std::set<std::string> words;
    // Compiled on first use. C++ guards the initialisation of a local static against concurrent
    // threads, and they can share the const pattern afterwards.
    static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    // The signatures contain no brace, so the first one starts the selections. A document without
    // any gives an empty set, which matches no operation.
    const size_t open = document.find('{');
    const std::string body = open == std::string::npos ? std::string() : document.substr(open);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), word);
         it != std::sregex_iterator(); ++it) {
        words.insert(it->str());
    }
    // Part of the "... on Video" syntax and not a field.
    words.erase("on");
    return words;
}

// Gives the first mismatch, or nothing if the document fits. The sets have to be equal, so a
// missing field is refused like an extra one, and a client that selects something new needs it
// added to the Operation here.
std::optional<std::string> problemOf(const Operation& op, const std::string& document) {
    if (!std::regex_search(document, std::regex(op.signature))) {
        return std::string("Variables or types of ") + op.name + " do not match the schema";
    }
    const std::set<std::string> words = wordsOf(document);
    if (words != op.fields) {
        return std::string("Selections of ") + op.name + " do not match the schema";
    }
    return std::nullopt;
}

} // namespace

FakeShopify::FakeShopify(const QString& certFolder)
    : FakeStore(certFolder) {
    route();
}

// The oldest version comes first and the newest last: unknown versions fall back on front(), and
// apiPath() takes back(). The list must not be empty.
void FakeShopify::setSupportedVersions(std::vector<std::string> versions) {
    std::lock_guard lock(_mutex);
    _versions = std::move(versions);
}

// The tokens stay in the map with a time long past, so authorised() refuses them while
// issuedTokens() still lists them. The fixed `token` keeps working.
void FakeShopify::expireTokens() {
    std::lock_guard lock(_mutex);
    for (auto& [issued, expiry] : _issued) {
        expiry = 0;
    }
}

int FakeShopify::tokenExchanges() const {
    std::lock_guard lock(_mutex);
    return _exchanges;
}

std::vector<std::string> FakeShopify::issuedTokens() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> tokens;
    for (const auto& [issued, expiry] : _issued) {
        tokens.push_back(issued);
    }
    return tokens;
}

std::string FakeShopify::apiPath(const std::string& endpoint) const {
    std::lock_guard lock(_mutex);
    return kVersionPrefix + _versions.back() + endpoint;
}

// These errors come under "userErrors" in an otherwise normal answer and do not count in
// rejectedDocuments().
void FakeShopify::setStagedUserErrors(bool on) {
    std::lock_guard lock(_mutex);
    _stagedUserErrors = on;
}

void FakeShopify::setScopes(std::vector<std::string> scopes) {
    std::lock_guard lock(_mutex);
    _scopes = std::move(scopes);
}

void FakeShopify::setMediaUserErrors(bool on) {
    std::lock_guard lock(_mutex);
    _mediaUserErrors = on;
}

std::map<std::string, FakeStore::Json> FakeShopify::products() const {
    std::lock_guard lock(_mutex);
    return _products;
}

void FakeShopify::removeProduct(const std::string& id) {
    std::lock_guard lock(_mutex);
    _products.erase(id);
}

int FakeShopify::attachmentsReceived() const {
    std::lock_guard lock(_mutex);
    return _attachments;
}

// Works out a product's pictures after a write. `listed` is what it has now, `given` what the
// request names, and the result follows the order of `given`. Listed pictures that `given` leaves
// out are gone. The caller holds _mutex, because ids and the attachment count are taken here.
FakeStore::Json FakeShopify::imagesFrom(int productId, const Json& listed, const Json& given) {
    Json images = Json::array();
    for (const Json& image : given) {
        Json kept;
        if (image.contains("id")) {
            for (const Json& old : listed) {
                if (old["id"] == image["id"]) {
                    kept = old;
                }
            }
            // An id the product does not list is passed over and takes up no position.
            if (kept.is_null()) {
                continue;
            }
        } else {
            const int id = _nextId++;
            std::string src = image.value("src", "");
            if (image.contains("attachment")) {
                ++_attachments;
                // The picture's bytes are not kept; an address stands for them. The id in it keeps
                // equal file names apart, as in "files/31/image.jpg" and "files/32/image.jpg".
                src = "https://cdn.shopify.example/s/files/" + std::to_string(id) + "/" +
                      image.value("filename", "image.jpg") + "?v=1";
            }
            kept = {{"id", id}, {"product_id", productId}, {"src", src}};
        }
        // Counted from the pictures kept so far, so there are no gaps: a listed id, an unknown id
        // and a new picture give positions 1 and 2.
        kept["position"] = images.size() + 1;
        images.push_back(kept);
    }
    return images;
}

// Finds the products that have a variant with the SKU asked for. A query in another form leaves
// `sku` empty, which gives an empty list and no error. The caller holds _mutex.
FakeStore::Json FakeShopify::variantsFor(const std::string& query) const {
    // "sku:\"value\"" with the value's quotes and backslashes escaped.
    std::string sku;
    const std::string prefix = "sku:\"";
    // The length check keeps the opening quote from passing as the closing one too, when nothing
    // follows the prefix.
    if (query.rfind(prefix, 0) == 0 && query.size() > prefix.size() && query.back() == '"') {
        const std::string quoted = query.substr(prefix.size(), query.size() - prefix.size() - 1);
        for (size_t i = 0; i < quoted.size(); ++i) {
            // Drops a backslash and takes the character after it as it stands, so an escaped quote
            // becomes a plain one. A lone backslash at the end is kept.
            sku += quoted[i] == '\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
        }
    }
    Json edges = Json::array();
    for (const auto& [id, product] : _products) {
        for (const Json& variant : product.value("variants", Json::array())) {
            if (!sku.empty() && variant.value("sku", "") == sku) {
                edges.push_back(
                    {{"node",
                      {{"sku", sku}, {"product", {{"id", "gid://shopify/Product/" + id}}}}}});
            }
        }
    }
    return {{"data", {{"productVariants", {{"edges", edges}}}}}};
}

std::vector<FakeStore::Json> FakeShopify::metafields() const {
    std::lock_guard lock(_mutex);
    return _metafields;
}

std::vector<FakeStore::Json> FakeShopify::inventoryLevels() const {
    std::lock_guard lock(_mutex);
    return _levels;
}

std::vector<std::map<std::string, std::string>> FakeShopify::stagedUploads() const {
    std::lock_guard lock(_mutex);
    return _staged;
}

int FakeShopify::rejectedDocuments() const {
    std::lock_guard lock(_mutex);
    return _rejected;
}

// Accepts the fixed token or an issued one that has not run out. It takes _mutex itself, so
// handlers call it before they lock. On false the 401 is written and the handler must return.
bool FakeShopify::authorised(const httplib::Request& req, httplib::Response& res) const {
    const std::string given = req.get_header_value("X-Shopify-Access-Token");
    if (given == token) {
        return true;
    }
    {
        std::lock_guard lock(_mutex);
        const auto issued = _issued.find(given);
        if (issued != _issued.end() && issued->second > std::time(nullptr)) {
            return true;
        }
    }
    answer(res, 401,
           {{"errors", "[API] Invalid API key or access token (unrecognized login or "
                       "wrong password)"}});
    return false;
}

// Chooses the operation, checks the document, then its variables, and builds the answer. A
// document or variable that does not fit gives top-level "errors" and raises _rejected; a refusal
// set up by the test gives "userErrors" inside "data".
FakeStore::Json FakeShopify::graphql(const Json& request) {
    const std::string document = request.value("query", "");
    const Json variables = request.value("variables", Json::object());
    const auto mentions = [&](const char* name) {
        return document.find(name) != std::string::npos;
    };
    // A document that names neither of the first two is held against the media update, so an
    // unknown operation is refused with that one's message.
    const Operation& op = mentions("stagedUploadsCreate") ? kStaged
                          : mentions("productVariants")   ? kVariants
                                                          : kMedia;
    std::optional<std::string> problem = problemOf(op, document);
    // `op` refers to one of the three constants, so comparing addresses tells which. The look-up
    // returns before the lock further down and therefore takes its own.
    if (!problem && &op == &kVariants) {
        std::lock_guard lock(_mutex);
        return variantsFor(variables.value("query", ""));
    }
    if (!problem && &op == &kStaged) {
        // Accepts exactly one video to be sent by POST. "fileSize" has to be a string, since
        // 64-bit numbers travel as text in this schema; a bare number is refused.
        const Json input = variables.value("input", Json());
        const bool complete =
            input.is_array() && input.size() == 1 && input[0].value("resource", "") == "VIDEO" &&
            input[0].value("httpMethod", "") == "POST" && input[0].contains("filename") &&
            input[0].contains("mimeType") && input[0]["fileSize"].is_string();
        if (!complete) {
            problem = "Variable $input of type [StagedUploadInput!]! was provided invalid value";
        }
    } else if (!problem) {
        const Json product = variables.value("product", Json::object());
        const std::string id = product.is_object() ? product.value("id", "") : "";
        if (id.rfind("gid://shopify/Product/", 0) != 0 || !variables["media"].is_array()) {
            problem = "Variable $product of type ProductUpdateInput! was provided invalid value";
        }
    }
    // The checks above looked at the request alone, apart from the SKU look-up; the counter, the
    // flags and _rejected below are shared.
    std::lock_guard lock(_mutex);
    if (problem) {
        ++_rejected;
        return {{"errors", Json::array({{{"message", *problem}}})}};
    }
    const std::string n = std::to_string(_nextId++);
    if (&op == &kStaged) {
        Json errors = _stagedUserErrors
                          ? Json::array({{{"field", {"input"}}, {"message", "File too large"}}})
                          : Json::array();
        // "url" leads back to this server's "/staged-upload", while "resourceUrl" is a name the
        // client passes on as the medium's source. One parameter has an empty name, which a client
        // building the upload form has to cope with. With user errors on there is no target at
        // all, so "userErrors" must be read first.
        Json targets =
            _stagedUserErrors
                ? Json::array()
                : Json::array(
                      {Json{{"url", baseUrl().toStdString() + "/staged-upload"},
                            {"resourceUrl", "https://shopify-staged-uploads.example/tmp/" + n},
                            {"parameters", Json::array({{{"name", "key"}, {"value", "tmp/" + n}},
                                                        {{"name", "policy"}, {"value", "pol"}},
                                                        {{"name", ""}, {"value", "dropped"}}})}}});
        return {{"data",
                 {{"stagedUploadsCreate", {{"stagedTargets", targets}, {"userErrors", errors}}}}}};
    }
    // The source comes back with "/original.mp4" added, so ".../tmp/40" is answered as
    // ".../tmp/40/original.mp4" and a test can tell which upload the video was made from.
    const std::string source = variables["media"][0].value("originalSource", "");
    if (_mediaUserErrors) {
        // The product is null here, so a client has to look at "userErrors" before it reaches for
        // the media.
        return {
            {"data",
             {{"productUpdate",
               {{"product", nullptr},
                {"userErrors", Json::array({{{"field", {"media"}}, {"message", "Invalid"}}})}}}}}};
    }
    // The product's newest medium, just made from the staged file.
    return {{"data",
             {{"productUpdate",
               {{"product",
                 {{"id", variables["product"].value("id", "")},
                  {"media",
                   {{"nodes",
                     Json::array({{{"id", "gid://shopify/Video/" + n},
                                   {"mediaContentType", "VIDEO"},
                                   {"status", "UPLOADED"},
                                   {"originalSource", {{"url", source + "/original.mp4"}}}}})}}}}},
                {"userErrors", Json::array()}}}}}};
}

// Gives one page of the orders changed since a time. The first request names the time and the
// status; later ones bring just the page_info from the Link header, which holds both the offset
// and the time.
void FakeShopify::answerOrders(const httplib::Request& req, httplib::Response& res) {
    constexpr int kShopOffsetMinutes = -5 * 60;
    // Without a limit a page has 50 orders, as in Shopify.
    const int limit = req.has_param("limit") ? std::stoi(req.get_param_value("limit")) : 50;
    long long since = 0;
    size_t offset = 0;
    if (req.has_param("page_info")) {
        // A later page carries its filter in its page_info; only the size and the fields may
        // come with it.
        for (const auto& [name, value] : req.params) {
            if (name != "page_info" && name != "limit" && name != "fields") {
                answer(res, 400, {{"errors", {{name, "cannot be passed with page_info"}}}});
                return;
            }
        }
        // "o50s1700000000" means: skip 50 of the orders changed since second 1700000000. Both
        // numbers have to be read, hence the 2.
        if (std::sscanf(req.get_param_value("page_info").c_str(), "o%zus%lld", &offset, &since) !=
            2) {
            answer(res, 400, {{"errors", {{"page_info", "Invalid value."}}}});
            return;
        }
    } else {
        // A missing time means from the beginning, while an unreadable one leaves no value and is
        // refused. "status=any" is required because Shopify lists open orders by default, which
        // would hide the cancelled ones.
        const std::optional<long long> from =
            req.has_param("updated_at_min")
                ? FakeOrders::parseUtc(req.get_param_value("updated_at_min"))
                : std::optional<long long>(0);
        if (!from || req.get_param_value("status") != "any") {
            answer(res, 400, {{"errors", {{"updated_at_min", "is invalid"}}}});
            return;
        }
        since = *from;
    }
    // Has to come before the division below, which a limit of 0 would break. 250 is Shopify's
    // largest page.
    if (limit < 1 || limit > 250) {
        answer(res, 400, {{"errors", {{"limit", "is invalid"}}}});
        return;
    }
    // Offset 100 with limit 50 is page 3. The hook runs before the orders are read, so what it
    // changes already shows in this page.
    _orders.pageAsked(static_cast<int>(offset / static_cast<size_t>(limit)) + 1);
    const auto [orders, total] = _orders.changedSince(since, offset, static_cast<size_t>(limit));
    // The suffix states the same five hours as kShopOffsetMinutes; if one changes, the other has
    // to follow, or the times no longer name the right moment.
    const auto shopTime = [&](long long seconds) {
        return FakeOrders::isoTime(seconds, kShopOffsetMinutes) + "-05:00";
    };
    Json list = Json::array();
    for (const FakeOrders::Order& order : orders) {
        Json items = Json::array();
        int item = 1;
        for (const auto& [sku, quantity] : order.lines) {
            // Order 7001 has the items 70011, 70012 and so on, so orders of up to ten lines share
            // no item id.
            items.push_back({{"id", order.id * 10 + item++},
                             {"sku", sku},
                             {"title", "Item " + sku},
                             {"quantity", quantity}});
        }
        // A cancelled order is reported as "refunded" too, so "cancelled_at" is what sets it apart
        // from a refund. The time of the last change serves as the time of cancelling.
        const bool cancelled = order.status == "cancelled";
        list.push_back({{"id", order.id},
                        {"name", "#" + order.number},
                        {"updated_at", shopTime(order.updated)},
                        {"cancelled_at", cancelled ? Json(shopTime(order.updated)) : Json()},
                        {"financial_status", order.status == "pending"                 ? "pending"
                                             : order.status == "refunded" || cancelled ? "refunded"
                                                                                       : "paid"},
                        {"line_items", items}});
    }
    // The header is sent while orders remain: 50 skipped and 50 sent of 120 lead on to "o100". The
    // last page goes without it, which ends a client's loop.
    if (offset + orders.size() < total) {
        res.set_header("Link", "<https://" + req.get_header_value("Host") + kRoot +
                                   "/orders.json?limit=" + std::to_string(limit) + "&page_info=o" +
                                   std::to_string(offset + orders.size()) + "s" +
                                   std::to_string(since) + ">; rel=\"next\"");
    }
    answer(res, 200, {{"orders", list}});
}

void FakeShopify::route() {
    auto& s = server();
    // Like Shopify, a version it no longer serves is answered by the oldest it does, and every
    // answer of the API names the version that served it.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The token exchange, the scope list and the staged upload lie outside this prefix and get
        // no version header.
        if (req.path.rfind(kVersionPrefix, 0) == 0) {
            const std::string asked = req.path.substr(kVersionPrefix.size(), 7);
            std::lock_guard lock(_mutex);
            const bool served =
                std::find(_versions.begin(), _versions.end(), asked) != _versions.end();
            res.set_header("X-Shopify-API-Version", served ? asked : _versions.front());
        }
        // Lets the request go on to its route with the header already set.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The client credentials grant: an installed app's ID and secret give a token for a day.
    s.Post("/admin/oauth/access_token", [this](const httplib::Request& req,
                                               httplib::Response& res) {
        if (faulted("POST /oauth/access_token", req, res)) {
            return;
        }
        // Compares the beginning, so a charset after the type does no harm.
        const bool form =
            req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
        std::lock_guard lock(_mutex);
        // Counted before the checks, so a refused exchange counts as well; one replaced by a fault
        // does not.
        ++_exchanges;
        if (!form || req.get_param_value("grant_type") != "client_credentials") {
            answer(res, 400,
                   {{"error", "unsupported_grant_type"},
                    {"error_description", "The grant type is not supported."}});
            return;
        }
        if (req.get_param_value("client_id") != clientId ||
            req.get_param_value("client_secret") != clientSecret) {
            answer(res, 400,
                   {{"error", "invalid_client"},
                    {"error_description", "Client authentication failed due to "
                                          "unknown client, no client authentication "
                                          "included, or unsupported authentication "
                                          "method."}});
            return;
        }
        const std::string issued = "shpat_cc_" + std::to_string(_nextId++) + "_0f9e8d7c";
        // The same lifetime as "expires_in" below, one second short of a day, so client and shop
        // agree on when the token ends.
        _issued[issued] = std::time(nullptr) + 86399;
        std::string scopes;
        for (const std::string& scope : _scopes) {
            scopes += (scopes.empty() ? "" : ",") + scope;
        }
        answer(res, 200, {{"access_token", issued}, {"scope", scopes}, {"expires_in", 86399}});
    });
    s.Get(kRoot + "/orders.json", [this](const httplib::Request& req, httplib::Response& res) {
        if (!faulted("GET /orders.json", req, res) && authorised(req, res)) {
            answerOrders(req, res);
        }
    });
    s.Get(kRoot + "/shop.json", [this](const httplib::Request& req, httplib::Response& res) {
        if (!faulted("GET /shop.json", req, res) && authorised(req, res)) {
            // The main location is 56, the second entry of "/locations.json". A client that takes
            // the first entry of that list gets 55 instead.
            answer(res, 200,
                   {{"shop", {{"id", 1}, {"name", "Test shop"}, {"primary_location_id", 56}}}});
        }
    });
    s.Get("/admin/oauth/access_scopes.json",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("GET /access_scopes.json", req, res) || !authorised(req, res)) {
                  return;
              }
              Json handles = Json::array();
              std::lock_guard lock(_mutex);
              // Read at the time of the request, so setScopes() also affects tokens issued
              // earlier.
              for (const std::string& scope : _scopes) {
                  handles.push_back({{"handle", scope}});
              }
              answer(res, 200, {{"access_scopes", handles}});
          });
    s.Put(kRoot + R"(/variants/([^/]+)\.json)",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("PUT /variants.json", req, res) || !authorised(req, res)) {
                  return;
              }
              // Ids are numbers in the stored JSON, and text from the address would not compare
              // equal to them.
              const long long id = std::stoll(req.matches[1]);
              const Json change = Json::parse(req.body, nullptr, false)["variant"];
              std::lock_guard lock(_mutex);
              // The address names the variant and not its product, so the products are searched in
              // turn.
              for (auto& [productId, product] : _products) {
                  for (Json& variant : product["variants"]) {
                      if (variant["id"] == id) {
                          variant.update(change);
                          answer(res, 200, {{"variant", variant}});
                          return;
                      }
                  }
              }
              answer(res, 404, {{"errors", "Not Found"}});
          });
    s.Post(kRoot + "/products.json", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /products.json", req, res) || !authorised(req, res)) {
            return;
        }
        Json product = Json::parse(req.body, nullptr, false)["product"];
        std::lock_guard lock(_mutex);
        // Product, variant and stock item draw on one counter, so an id of one kind sent in place
        // of another does not match by chance.
        const int id = _nextId++;
        product["id"] = id;
        for (Json& variant : product["variants"]) {
            variant["id"] = _nextId++;
            variant["inventory_item_id"] = _nextId++;
        }
        // A new product has no pictures to keep, so an image named by id is dropped here.
        product["images"] = imagesFrom(id, Json::array(), product.value("images", Json::array()));
        _products[std::to_string(id)] = product;
        answer(res, 201, {{"product", product}});
    });
    s.Get(kRoot + R"(/products/([^/]+)\.json)",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("GET /products.json", req, res) || !authorised(req, res)) {
                  return;
              }
              std::lock_guard lock(_mutex);
              const auto found = _products.find(req.matches[1]);
              if (found == _products.end()) {
                  answer(res, 404, {{"errors", "Not Found"}});
              } else {
                  answer(res, 200, {{"product", found->second}});
              }
          });
    // Like Shopify, an update changes the members it names; an "images" list is the listing's
    // pictures from then on: those named by id stay, attachments and addresses are new ones,
    // the others are deleted.
    s.Put(kRoot + R"(/products/([^/]+)\.json)",
          [this](const httplib::Request& req, httplib::Response& res) {
              if (faulted("PUT /products.json", req, res) || !authorised(req, res)) {
                  return;
              }
              const std::string id = req.matches[1];
              std::lock_guard lock(_mutex);
              if (!_products.count(id)) {
                  answer(res, 404, {{"errors", "Not Found"}});
                  return;
              }
              Json change = Json::parse(req.body, nullptr, false)["product"];
              Json& product = _products[id];
              if (change.contains("images")) {
                  // Done before update(), which would otherwise put the request's raw list in
                  // place of the pictures. Without "images" in the request they stay as they are.
                  change["images"] = imagesFrom(std::stoi(id), product["images"], change["images"]);
              }
              // The stored id has to go on matching the map's key.
              change.erase("id");
              product.update(change);
              answer(res, 200, {{"product", product}});
          });
    s.Post(kRoot + R"(/products/([^/]+)/metafields\.json)",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted("POST /metafields.json", req, res) || !authorised(req, res)) {
                   return;
               }
               Json metafield = Json::parse(req.body, nullptr, false)["metafield"];
               // Records which product the address named, as text; the product itself is not
               // looked up.
               metafield["owner_id"] = std::string(req.matches[1]);
               std::lock_guard lock(_mutex);
               _metafields.push_back(metafield);
               answer(res, 201, {{"metafield", metafield}});
           });
    s.Get(kRoot + "/locations.json", [this](const httplib::Request& req, httplib::Response& res) {
        if (!faulted("GET /locations.json", req, res) && authorised(req, res)) {
            answer(res, 200,
                   {{"locations", Json::array({{{"id", 55}, {"name", "Shop"}}, {{"id", 56}}})}});
        }
    });
    s.Post(kRoot + "/inventory_levels/set.json",
           [this](const httplib::Request& req, httplib::Response& res) {
               if (faulted("POST /inventory_levels/set.json", req, res) || !authorised(req, res)) {
                   return;
               }
               const Json level = Json::parse(req.body, nullptr, false);
               std::lock_guard lock(_mutex);
               // Each call is added to the end, so setting one item twice leaves two entries in
               // the order they came.
               _levels.push_back(level);
               answer(res, 200, {{"inventory_level", level}});
           });
    s.Post(kRoot + "/graphql.json", [this](const httplib::Request& req, httplib::Response& res) {
        if (!faulted("POST /graphql.json", req, res) && authorised(req, res)) {
            // Schema errors are sent with status 200 as well, so a client has to read "errors" in
            // the body.
            answer(res, 200, graphql(Json::parse(req.body, nullptr, false)));
        }
    });
    s.Post("/staged-upload", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /staged-upload", req, res)) {
            return;
        }
        std::map<std::string, std::string> upload;
        for (const auto& [name, field] : req.files) {
            // A plain field keeps its text. A file is reduced to its name and size, such as
            // "clip.mp4:2048", which is enough to check that it arrived whole.
            upload[name] = field.filename.empty()
                               ? field.content
                               : field.filename + ":" + std::to_string(field.content.size());
        }
        std::lock_guard lock(_mutex);
        _staged.push_back(upload);
        res.status = 201;
    });
}

} // namespace tessivane::test
