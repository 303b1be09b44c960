#pragma once

#include "controllers/shared/EditConflictQuestion.h"
#include "data/PublishJob.h"
#include "services/ProductDraft.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane {

class Registry;
class ScaleService;
struct WeightReading;

// One product of the catalogue edited outside the workstation, without widgets: its draft,
// photos picked from files, the weight from a scale of its own, AI recognition and try-on,
// saving and publishing to the chosen stores through the catalogue service, and its listings
// (each store's state, ending one).
//
// A new product continues as the product it was saved as: saves keep the stored row's creation
// time, remote id and a published status, so saving and publishing again updates the same
// listing. An id that is not in the catalogue leaves the page without a product: nothing can
// be saved, added or published.
class ProductEditController : public QObject {
    Q_OBJECT
public:
    // `routeId`: the product of "/products/:id"; none for "/products/new".
    ProductEditController(Registry& registry, std::optional<QString> routeId,
                          QObject* parent = nullptr);
    ~ProductEditController() override;

    // Reads the route's product (nothing for a new one) and follows the catalogue from then on.
    QCoro::Task<> load();

    QString text(FormField field) const { return _draft.text(field); }
    void edit(FormField field, const QString& text) { _draft.setText(field, text); }

    const ProductDraft& draft() const { return _draft; }
    // Empty while the route's product is not (or not yet) found.
    const QString& productId() const { return _draft.id; }
    bool isNew() const { return !_routeId && !_saved; }
    bool notFound() const { return _notFound; }
    // Whether saving, photos and publishing are possible: a product to work on, nothing running.
    bool canEdit() const { return !_draft.id.isEmpty(); }
    bool canPublish() const { return canEdit() && !_draft.storeIds.isEmpty(); }
    double weight() const { return _draft.weight; }
    const QString& weightUnit() const { return _draft.weightUnit; }
    // The stores to publish to: at first those the product is live on, else its own.
    const QStringList& storeIds() const { return _draft.storeIds; }
    // The product's listings, newest change first.
    const QList<Listing>& listings() const { return _listings; }
    // The product's publish jobs (one per store at most), oldest first.
    const QList<PublishJob>& jobs() const { return _jobs; }
    ProductStatus status() const { return _draft.status; }
    const QList<LocalMedia>& media() const { return _draft.media; }
    bool busy() const { return _busy; }
    const QString& busyLabel() const { return _busyLabel; }

    void setStoreIds(const QStringList& storeIds);
    void setWeightUnit(const QString& unit);
    // Who is asked when a save meets an edit another desk saved meanwhile; without one such a
    // save is refused with a notice.
    void setConflictAsker(EditConflictAsker ask) { _askConflict = std::move(ask); }

    // The page's own scale.
    QStringList ports();
    // The port the drop-down shows: the chosen one, else the first listed.
    std::optional<QString> shownPort(const QStringList& ports) const;
    void choosePort(const QString& port);
    const std::optional<QString>& chosenPort() const { return _chosenPort; }
    void connectScale(const QString& port);
    void disconnectScale();
    bool scaleOpen() const;

    QCoro::Task<> saveLocal();
    QCoro::Task<> publish();
    // Takes the product off sale on that store (its listing becomes "ended").
    QCoro::Task<> endListing(QString storeId);
    // One piece sold here at the desk: with none left the product is sold and its listings are
    // ended through the queue. Says where it lay.
    QCoro::Task<> soldHere();
    // A job of the product goes out again now, or is taken off the queue.
    QCoro::Task<> retryJob(qint64 jobId);
    QCoro::Task<> cancelJob(qint64 jobId);
    // Copies the picked picture into the photos folder and adds it (stored with the next save).
    QCoro::Task<> addPhoto(QString path);
    QCoro::Task<> runAiRecognize();
    QCoro::Task<> runTryOn();

signals:
    // The program wrote texts (load, AI); widgets copy them in.
    void fieldsWritten();
    void stateChanged();
    void mediaChanged();
    void notice(const QString& text, bool isError);

private:
    // The draft may be written: a product to work on; otherwise the "not found" notice.
    bool _writable();
    // A number the operator typed does not read: says which and refuses the save.
    bool _refusedNumbers();
    void _setBusy(bool busy, const QString& label = {});
    void _onReading(const WeightReading& reading);
    // Another screen changed this product: the page takes its stored status and listings.
    QCoro::Task<> _catalogChanged(QStringList productIds);
    QCoro::Task<> _readListings();
    // Reads the product into the page.
    QCoro::Task<> _read(QString id);
    // A save met `theirs`: true when the operator keeps this page's edit (saved again over their
    // version); take theirs reads it into the page.
    QCoro::Task<bool> _overtaken(LocalProduct theirs);
    QString _t(const QString& key) const;

    Registry& _registry;
    std::optional<QString> _routeId;
    ProductDraft _draft;
    EditConflictAsker _askConflict;
    QList<Listing> _listings;
    QList<PublishJob> _jobs;
    bool _notFound = false;
    // Saved at least once from this page.
    bool _saved = false;
    bool _busy = false;
    QString _busyLabel;
    std::optional<QString> _chosenPort;
    std::shared_ptr<ScaleService> _scale;
    bool _scaleWasOpen = false;
};

} // namespace tessivane
