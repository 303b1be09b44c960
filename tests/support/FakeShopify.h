#pragma once

#include "support/FakeOrders.h"
#include "support/FakeStore.h"

#include <map>
#include <string>
#include <vector>

namespace tessivane::test {

// A Shopify shop's Admin API 2024-10 (serve it over HTTPS: the connector always speaks https):
// shop (primary location 56), access scopes, products with their variants and images (an
// attachment becomes a picture on the shop's CDN; an update's image list keeps the pictures it
// names by id, adds the others and deletes the rest), metafields, locations, inventory levels,
// GraphQL (staged uploads, product media, product variants searched by "sku:") and the
// staged-upload target. The GraphQL endpoint checks every document against the operations the
// connector must send (operation, variables and their types, selected fields) and answers a
// wrong one with Shopify's "errors". Endpoints for `fault`: "GET /shop.json", "POST
// /products.json", "GET /products.json" (one product), "PUT /products.json" (every update),
// "PUT /variants.json", "GET /access_scopes.json", "POST /metafields.json", "GET
// /locations.json", "POST /inventory_levels/set.json", "POST /graphql.json", "POST
// /staged-upload", "GET /orders.json"; paths are those after the API root. Orders come by id,
// 250 a page at most, filtered by "updated_at_min" and "status=any", with the Link header's
// rel="next" page_info (a page after the first takes nothing else but "limit" and "fields"); their
// times are the shop's (UTC−5).
class FakeShopify : public FakeStore {
public:
    static constexpr const char* token = "shpat_test_token_1234";

    explicit FakeShopify(const QString& certFolder);

    std::string apiRoot() const;
    // User errors in the answers of the two mutations.
    void setStagedUserErrors(bool on);
    void setMediaUserErrors(bool on);
    // The access scopes the token grants (all that publishing needs, at first).
    void setScopes(std::vector<std::string> scopes);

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
};

} // namespace tessivane::test
