#pragma once

#include "support/FakeStore.h"

#include <map>
#include <string>
#include <vector>

namespace tessivane::test {

// A WordPress site with WooCommerce that behaves like a stock one: the consumer key and
// secret open the wc/v3 routes only, "wc/v3/products/media" does not exist, and the media
// library takes a WordPress user's application password. Endpoints for `fault`: "GET
// /products", "POST /products", "PUT /products" (every update), "POST /products/media",
// "POST /wp/v2/media", "GET /wp/v2/users/me"; paths are those after "/wp-json".
class FakeWooCommerce : public FakeStore {
public:
    static constexpr const char* key = "ck_test_0123456789";
    static constexpr const char* secret = "cs_test_9876543210";
    static constexpr const char* wpUser = "shopkeeper";
    static constexpr const char* appPassword = "abcd efgh ijkl mnop";

    explicit FakeWooCommerce(const QString& certFolder = {});

    // A site with a plug-in that serves "wc/v3/products/media".
    void setProductsMedia(bool on);

    std::map<std::string, Json> products() const;
    // The media library's uploads: name → (content type, size).
    std::map<std::string, std::pair<std::string, size_t>> media() const;

private:
    void route();
    bool keys(const httplib::Request& req, httplib::Response& res) const;
    bool applicationPassword(const httplib::Request& req) const;

    std::map<std::string, Json> _products;
    std::map<std::string, std::pair<std::string, size_t>> _media;
    bool _productsMedia = false;
    int _nextId = 500;
};

} // namespace tessivane::test
