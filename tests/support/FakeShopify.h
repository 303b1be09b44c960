#pragma once

#include "support/FakeOrders.h"
#include "support/FakeStore.h"

#include <map>
#include <string>
#include <vector>

namespace tessivane::test {

// A Shopify shop's Admin API (serve it over HTTPS: the connector always speaks https), of the
// versions it serves (a retired one is answered by the oldest it serves, and every answer names
// its version in "X-Shopify-API-Version"); its requests take the fixed token or one the client
// credentials grant ("POST /admin/oauth/access_token", a form with the app's ID and secret; a
// wrong one is refused with "invalid_client") issued for a day and not yet expired, and answer
// any other with 401:
// shop (primary location 56), access scopes, products with their variants and images (an
// attachment becomes a picture on the shop's CDN; an update's image list keeps the pictures it
// names by id, adds the others and deletes the rest), metafields, locations, inventory levels,
// GraphQL (staged uploads, a product's media added through productUpdate, product variants
// searched by "sku:") and the
// staged-upload target. The GraphQL endpoint checks every document against the operations the
// connector must send (operation, variables and their types, selected fields) and answers a
// wrong one with Shopify's "errors". Endpoints for `fault`: "GET /shop.json", "POST
// /products.json", "GET /products.json" (one product), "PUT /products.json" (every update),
// "PUT /variants.json", "GET /access_scopes.json", "POST /oauth/access_token", "POST
// /metafields.json", "GET /locations.json", "POST /inventory_levels/set.json", "POST
// /graphql.json", "POST /staged-upload", "GET /orders.json"; paths are those after the API root.
// Orders come by id, 250 a page at most, filtered by "updated_at_min" and "status=any", with the
// Link header's rel="next" page_info (a page after the first takes nothing else but "limit" and
// "fields"); their times are the shop's (UTC−5).
class FakeShopify : public FakeStore {
public:
    static constexpr const char* token = "shpat_test_token_1234";
    static constexpr const char* clientId = "3f1c0b5e7a9d4c2b8e6f0a1d2c3b4a59";
    static constexpr const char* clientSecret = "shpss_test_secret_5678abcd";

    explicit FakeShopify(const QString& certFolder);

    // The path of an endpoint ("/products.json") under the newest version served.
    std::string apiPath(const std::string& endpoint) const;
    // User errors in the answers of the two mutations.
    void setStagedUserErrors(bool on);
    void setMediaUserErrors(bool on);
    // The access scopes the token grants (all that publishing needs, at first).
    void setScopes(std::vector<std::string> scopes);
    // The API versions served, oldest first (2026-01 to 2026-10 at first).
    void setSupportedVersions(std::vector<std::string> versions);
    // Every token the grant issued expires now.
    void expireTokens();
    // How many times the grant was asked, and the tokens it issued.
    int tokenExchanges() const;
    std::vector<std::string> issuedTokens() const;

    std::map<std::string, Json> products() const;
    FakeOrders& orders() { return _orders; }
    // The product deleted in the shop's admin.
    void removeProduct(const std::string& id);
    // How many pictures arrived as attachments, over every create and update.
    int attachmentsReceived() const;
    std::vector<Json> metafields() const;
    std::vector<Json> inventoryLevels() const;
    // Staged uploads as received: the form fields and the file's name and size.
    std::vector<std::map<std::string, std::string>> stagedUploads() const;
    // GraphQL documents refused as not matching the operations the connector must send.
    int rejectedDocuments() const;

private:
    void route();
    bool authorised(const httplib::Request& req, httplib::Response& res) const;
    Json graphql(const Json& request);
    // A product's pictures after a create or update named `given` over `listed`.
    Json imagesFrom(int productId, const Json& listed, const Json& given);
    Json variantsFor(const std::string& query) const;
    void answerOrders(const httplib::Request& req, httplib::Response& res);

    std::map<std::string, Json> _products;
    FakeOrders _orders;
    std::vector<Json> _metafields;
    std::vector<Json> _levels;
    std::vector<std::map<std::string, std::string>> _staged;
    int _rejected = 0;
    int _attachments = 0;
    bool _stagedUserErrors = false;
    bool _mediaUserErrors = false;
    std::vector<std::string> _scopes{"write_products", "write_inventory", "read_locations",
                                     "read_orders"};
    int _nextId = 8000;
    std::vector<std::string> _versions{"2026-01", "2026-04", "2026-07", "2026-10"};
    // Issued tokens and when each expires (seconds since the epoch).
    std::map<std::string, long long> _issued;
    int _exchanges = 0;
};

} // namespace tessivane::test
