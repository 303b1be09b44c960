#pragma once

#include "data/StoreConnection.h"
#include "support/FakeStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::test {

// A MARVU marketplace: sign-in, the current-user check, catalogue lists, brands, products by
// SKU, create and update (an update changes the members it names), presigned uploads and the
// object store they point at. Endpoints for
// `fault`: "POST /wp-json/api/flutter_user/generate_auth_cookie/", "GET
// /wp-json/api/flutter_user/get_currentuserinfo", "GET|POST /wp-json/marvu/v1/brands", "GET
// /wp-json/marvu/v1/categories" (colors, sizes), "GET /wp-json/marvu/v1/products/by-sku",
// "POST /wp-json/marvu/v1/products", "PUT /wp-json/marvu/v1/products" (every update), "POST
// /wp-json/marvu/v1/s3/presigned-url", "PUT /s3/upload", "GET /files".
class FakeMarketplace : public FakeStore {
public:
    // The seller "seller@shop.example" with password "pa55word!" and the role "seller".
    explicit FakeMarketplace(const QString& certFolder = {}, int port = 0);

    // A MARVU store connection to this marketplace as that seller.
    StoreConnection sellerStore(const QString& id, const QString& label = "Market") const;
    // The token the connector holds after signing in (Base64 of the cookie).
    static std::string tokenFor(const std::string& username);

    // The capabilities in the sign-in answer; none leaves the "user" member out.
    void setCapabilities(std::optional<std::vector<std::string>> capabilities);

    // Products as stored (by id), objects uploaded (content type and bytes, by file URL),
    // brands as listed.
    std::map<std::string, Json> products() const;
    // The product deleted on the marketplace (its SKU is free again).
    void removeProduct(const std::string& id);
    // Pieces of the product bought on the marketplace: its stock goes down by them.
    void buy(const std::string& id, int pieces);
    std::map<std::string, std::pair<std::string, std::string>> objects() const;
    Json brands() const;

    // Catalogue lists and products known by SKU, set before the test runs.
    Json categories = Json::array();
    Json colors = Json::array();
    Json sizes = Json::array();
    void addBrand(int id, const std::string& name);
    void addProduct(const std::string& sku, Json product);
    // Puts a file into the object store ("GET /files/<key>" serves it) and returns its URL.
    std::string addObject(const std::string& key, const std::string& contentType,
                          const std::string& bytes);

private:
    void route();
    bool authorised(const httplib::Request& req, httplib::Response& res) const;

    std::optional<std::vector<std::string>> _capabilities;
    Json _brands = Json::array();
    std::map<std::string, Json> _products;
    std::map<std::string, std::string> _skus;
    std::map<std::string, std::pair<std::string, std::string>> _objects;
    int _nextId = 100;
};

} // namespace tessivane::test
