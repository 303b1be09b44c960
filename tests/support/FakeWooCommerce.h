#pragma once

#include "support/FakeOrders.h"
#include "support/FakeStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::test {

// A WordPress site with WooCommerce that behaves like a stock one: the consumer key and
// secret open the wc/v3 routes only (a key made with "Read" permission is refused every write,
// as WooCommerce does before any route), "wc/v3/products/media" does not exist, and the media
// library takes a WordPress user's application password up to its upload limit; "products?sku="
// finds a product by SKU, a SKU another product holds is refused with "product_invalid_sku" and
// that product's "resource_id", updates change only the members they name, a product's images
// are kept as {"id", "src"}, and the weight unit is a setting ("kg" at first). Endpoints for
// `fault`: "GET /products", "GET /products/id", "POST /products", "PUT /products" (every
// update), "POST /products/batch", "GET /settings/products/woocommerce_weight_unit", "GET
// /products/categories", "POST /products/categories", the same for "tags", "POST
// /products/media", "POST /wp/v2/media", "GET /wp/v2/users/me"; paths are those after
// "/wp-json". Orders ("GET /orders") come by id, 100 a page at most, filtered by
// "modified_after" (read as GMT with "dates_are_gmt=true", as the site's local time otherwise),
// with "X-WP-Total" and "X-WP-TotalPages"; their local times are the site's (UTC−5).
class FakeWooCommerce : public FakeStore {
public:
    static constexpr const char* key = "ck_test_0123456789";
    static constexpr const char* secret = "cs_test_9876543210";
    static constexpr const char* wpUser = "shopkeeper";
    static constexpr const char* appPassword = "abcd efgh ijkl mnop";

    // Over HTTP (on `port`, 0 for any free one), or HTTPS with the certificate of `certFolder`.
    explicit FakeWooCommerce(const QString& certFolder = {}, int port = 0);

    // A site with a plug-in that serves "wc/v3/products/media".
    void setProductsMedia(bool on);
    // The key's permissions as WooCommerce names them: "read", "write" or "read_write".
    void setKeyPermissions(const std::string& permissions);
    // The site's weight unit as WooCommerce names it: "kg", "g", "lbs" or "oz".
    void setWeightUnit(const std::string& unit);
    // The largest file the media library takes (0: any).
    void setUploadLimit(size_t bytes);
    // The product deleted in the site's admin.
    void removeProduct(const std::string& id);

    std::map<std::string, Json> products() const;
    FakeOrders& orders() { return _orders; }
    // A category (with its parent's id, 0 at the top) or a tag ("categories", "tags") the site
    // has; gives its id.
    int addTerm(const std::string& kind, const std::string& name, int parent = 0);
    std::vector<Json> terms(const std::string& kind) const;
    // Pictures a product named by address, which the site fetched again.
    int sideloadedImages() const;
    // The media library's uploads: name → (content type, size).
    std::map<std::string, std::pair<std::string, size_t>> media() const;

private:
    void route();
    bool keys(const httplib::Request& req, httplib::Response& res) const;
    bool applicationPassword(const httplib::Request& req) const;

    // A product's image list as the site keeps it: {"id", "src"} each.
    Json listed(const Json& images);
    // The product other than `except` that holds `sku`.
    std::optional<std::string> skuOwner(const std::string& sku, const std::string& except) const;
    static void refuseSku(httplib::Response& res, const std::string& owner, const std::string& sku);
    // The new term's id, or minus the id of the one that exists.
    int addTermLocked(const std::string& kind, const std::string& name, int parent);

    std::map<std::string, Json> _products;
    FakeOrders _orders;
    std::map<std::string, std::vector<Json>> _terms;
    std::map<int, std::string> _mediaUrls;
    int _sideloaded = 0;
    std::map<std::string, std::pair<std::string, size_t>> _media;
    bool _productsMedia = false;
    std::string _permissions = "read_write";
    std::string _weightUnit = "kg";
    size_t _uploadLimit = 0;
    int _nextId = 500;
};

} // namespace tessivane::test
