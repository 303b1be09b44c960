/*
 * Hands out the GraphQL texts compiled into the library as Qt resources. Each text is read on the
 * first request for it and kept in a function-local static, so later calls return the kept string.
 * When a read throws, that static stays uninitialized and the next call reads again.
 */
#include "connectors/ShopifyDocuments.h"

#include <QFile>

#include <stdexcept>

// Resources of a static library are registered by hand, from the global namespace.
static void registerShopifyResources() {
    Q_INIT_RESOURCE(shopify);
}

namespace tessivane {

namespace {

QString read(const char* path) {
    // Has to run before the open, as the ":/shopify/" paths do not resolve until then.
    registerShopifyResources();
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::logic_error(std::string("missing resource ") + path);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString shopifyDocument(ShopifyDocument document) {
    switch (document) {
    case ShopifyDocument::stagedUploads: {
        static const QString text = read(":/shopify/stagedUploadsCreate.graphql");
        return text;
    }
    case ShopifyDocument::variantsBySku: {
        static const QString text = read(":/shopify/productVariantsBySku.graphql");
        return text;
    }
    case ShopifyDocument::productUpdateMedia: {
        static const QString text = read(":/shopify/productUpdateMedia.graphql");
        return text;
    }
    }
    throw std::logic_error("unknown Shopify document");
}

} // namespace tessivane
