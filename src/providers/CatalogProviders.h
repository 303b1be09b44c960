#pragma once

#include "providers/Provider.h"
#include "services/CatalogService.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tessivane {

class Registry;

// The catalogue service of the window, on the opened catalogue: the warnings of a store's
// answer go to the application log.
extern const AsyncProvider<std::shared_ptr<CatalogService>> catalogServiceProvider;

// The catalogue service's save and saveAndPublish on the registry's catalogue.
QCoro::Task<StoredProduct> saveDraft(Registry& registry, ProductDraft draft, SavePolicy policy);
QCoro::Task<PublishedProduct> saveAndPublishDraft(Registry& registry, ProductDraft draft,
                                                  SavePolicy policy, L10n l10n,
                                                  PublishOptions options = {});

// Hands `onChange` the ids of every change the catalogue service announces while `context`
// lives. A catalogue that cannot be opened is only a line of the developer log.
QCoro::Task<> followCatalog(QObject* context, Registry& registry,
                            std::function<void(const QStringList& productIds)> onChange);

} // namespace tessivane
