/*
 * Takes the current product through checks and questions to a local save or the publishing queue,
 * and shows what the queue reports about it afterwards. run checks the draft, asks for
 * confirmation, settles a SKU conflict and then calls saveLocal when no store is chosen or _queue
 * otherwise. Both of these start over by themselves when a copy's number was taken or when the
 * operator keeps their own version over a newer one. The alert, the progress and the job to retry
 * live in one activity state, whose changes are signalled to the page.
 */
#include "controllers/workstation/SubmitFlow.h"

#include "controllers/workstation/SkuConflicts.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "data/EditConflict.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/QueueProviders.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace tessivane {

namespace {

// Weights closer to zero than this count as no weight, so rounding left in a floating-point value
// does not hide the warning.
constexpr double kWeightEpsilon = 0.000000001;

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString productName(const LocalProduct& product) {
    return product.title.isEmpty() ? product.sku : product.title;
}

} // namespace

QString SubmitFlow::_validationMessage(const QString& problem) const {
    // Three cases in this order: the photo has its own text, a code such as invalid_price keeps
    // its field, and all others share one message.
    if (problem == QLatin1String("missing_photo")) {
        return _t(QStringLiteral("ws.err_photo_required"));
    }
    // A number that does not read is named with its field; anything missing is listed whole.
    if (problem.startsWith(QLatin1String("invalid_"))) {
        return formatApiError(problem, _registry.read(l10nProvider));
    }
    return _t(QStringLiteral("ws.validation_required_fields"));
}

SubmitFlow::SubmitFlow(Registry& registry, CurrentProduct& current, SkuConflicts& conflicts)
    : WorkstationPart(registry, current)
    , _conflicts(conflicts) {
    // Follows the queue from construction on; _onQueueEvent ignores products that _queue has not
    // entered in _following.
    startTask(this, registry,
              followQueue(this, registry, [this](const QueueEvent& e) { _onQueueEvent(e); }));
}

void SubmitFlow::setBusy(bool busy, const QString& text, std::optional<double> progress) {
    _activity.busy = busy;
    _activity.busyText = text;
    _activity.progress = progress;
    if (busy) {
        _activity.alert.reset();
    }
    emit stateChanged();
}

void SubmitFlow::showAlert(const QString& message, bool isError) {
    _activity.alert = message;
    _activity.alertIsError = isError;
    // A new message drops the job of the previous one, so a retry cannot send a job whose failure
    // is no longer shown. A caller with a job to offer sets it after this call.
    _activity.retryJobId.reset();
    emit stateChanged();
}

void SubmitFlow::dismissAlert() {
    _activity.alert.reset();
    _activity.retryJobId.reset();
    emit stateChanged();
}

void SubmitFlow::retryAlert() {
    if (!_activity.retryJobId) {
        return;
    }
    // Copied first, because dismissAlert clears the field.
    const qint64 id = *_activity.retryJobId;
    dismissAlert();
    startTask(this, _registry, retryJobs(_registry, {id}));
}

void SubmitFlow::_onQueueEvent(const QueueEvent& event) {
    if (!_following.contains(event.productId)) {
        return;
    }
    const QString text = queueEventText(event, _registry.read(l10nProvider));
    if (event.kind != QueueEvent::Kind::failed && event.kind != QueueEvent::Kind::paused) {
        _showStep(text);
        return;
    }
    showAlert(text, true);
    // Set after showAlert, which clears it; the second signal lets the page see the alert together
    // with its job.
    _activity.retryJobId = event.jobId;
    emit stateChanged();
}

void SubmitFlow::_showStep(const QString& text) {
    // A failure stays in sight until the operator closed it or sent it again.
    if (!_activity.retryJobId) {
        showAlert(text, false);
    }
}

QCoro::Task<bool> SubmitFlow::_ask(WorkstationDialog dialog) {
    // Without a dialog handler the answer is no, so nothing is confirmed that nobody saw.
    if (!_dialogs) {
        co_return false;
    }
    auto asking = _dialogs(std::move(dialog));
    co_return co_await asking;
}

QCoro::Task<> SubmitFlow::_showValidationAlert(QString message) {
    const QPointer<SubmitFlow> self(this);
    _log(message, true);
    auto asking = _ask({.kind = WorkstationDialog::Kind::validation,
                        .title = _t(QStringLiteral("ws.validation_title")),
                        .message = message,
                        .cancel = QString(),
                        .ok = _t(QStringLiteral("ws.validation_ok"))});
    co_await asking;
    if (self) {
        emit scanFocusWanted();
    }
}

QCoro::Task<bool> SubmitFlow::_confirmWarnings() {
    const QPointer<SubmitFlow> self(this);
    const bool noWeight = std::abs(_current.draft.weight) < kWeightEpsilon;
    const bool noLocation = _current.draft.trimmed(FormField::location).isEmpty();
    if (!noWeight && !noLocation) {
        co_return true;
    }
    // Both gaps are put into one question: weight 0 with location "B3" asks about the weight
    // alone, weight 0 without a location about both.
    const QString key = noWeight && noLocation ? QStringLiteral("ws.warn_weight_location")
                        : noWeight             ? QStringLiteral("ws.warn_weight_zero")
                                               : QStringLiteral("ws.warn_location_empty");
    auto asking = _ask({.kind = WorkstationDialog::Kind::warning,
                        .title = _t(QStringLiteral("ws.warn_title")),
                        .message = _t(key),
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.warn_continue"))});
    const bool answer = co_await asking;
    if (!answer && self) {
        emit scanFocusWanted();
    }
    co_return answer;
}

QStringList SubmitFlow::_storeLabels() const {
    QStringList stores;
    if (const auto known = _registry.state(storesProvider); known.hasValue()) {
        for (const QString& id : _current.draft.storeIds) {
            const auto store = std::find_if(known.value->begin(), known.value->end(),
                                            [&](const StoreConnection& s) { return s.id == id; });
            stores << (store != known.value->end() ? store->label : id);
        }
    }
    return stores;
}

QCoro::Task<bool> SubmitFlow::_confirmSummary(QString currency) {
    const QString key = !_conflicts.conflict() ? QStringLiteral("ws.confirm_create")
                        : _conflicts.action() == SkuExistAction::update
                            ? QStringLiteral("ws.confirm_update")
                            : QStringLiteral("ws.confirm_copy");
    const ProductDraft& draft = _current.draft;
    // The numbers as the store will receive them; the rule let only readable ones this far.
    const LocalProduct sent = draft.toProduct(0);
    // Where it goes: the chosen stores by name, or that it stays on this computer.
    const QStringList stores = _storeLabels();
    const QString message =
        _t(key,
           {{QStringLiteral("name"), orDash(sent.title)},
            {QStringLiteral("sku"), orDash(sent.sku)},
            {QStringLiteral("location"), orDash(sent.locationCode)},
            {QStringLiteral("price"), twoDecimals(sent.price)},
            {QStringLiteral("currency"), currency},
            {QStringLiteral("msrp"), twoDecimals(sent.msrp)},
            {QStringLiteral("stock"), QString::number(sent.stock)},
            {QStringLiteral("stores"), stores.isEmpty() ? _t(QStringLiteral("ws.store_none_chosen"))
                                                        : stores.join(QStringLiteral(", "))}});
    auto asking = _ask({.kind = WorkstationDialog::Kind::summary,
                        .title = _t(QStringLiteral("ws.confirm_title")),
                        .message = message,
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.confirm_ok"))});
    co_return co_await asking;
}

QCoro::Task<> SubmitFlow::run(bool includeVideo, QString currency) {
    const QPointer<SubmitFlow> self(this);
    // busy belongs to setBusy and _running to this method; either one turns a second submission
    // away.
    if (_activity.busy || _running) {
        co_return;
    }
    // From here to the end the page is busy: nothing else acts on this product.
    _running = true;
    // A SKU check finishing later would load its match into the draft between the questions and
    // the save.
    _conflicts.overtake();
    emit stateChanged();
    // Runs on every way out, exceptions included, so the page does not stay locked; the pointer
    // covers a flow destroyed meanwhile.
    const auto ended = qScopeGuard([self] {
        if (self) {
            self->_running = false;
            emit self->stateChanged();
        }
    });
    if (const auto problem = _current.draft.publishProblem()) {
        auto showing = _showValidationAlert(_validationMessage(*problem));
        co_await showing;
        co_return;
    }
    auto warning = _confirmWarnings();
    const bool goOn = co_await warning;
    if (!self) {
        co_return;
    }
    bool confirmed = false;
    // A refused warning skips the summary and ends in the same cancelled branch as a refused
    // summary.
    if (goOn) {
        auto summary = _confirmSummary(currency);
        confirmed = co_await summary;
    }
    if (!self) {
        co_return;
    }
    if (!confirmed) {
        _log(_t(QStringLiteral("ws.publish_cancelled")), false);
        co_return;
    }
    // Settled only after both confirmations: a cancelled run leaves the draft's ids, its SKU and
    // the held conflict as they were.
    auto resolving = _conflicts.resolveBeforePersist();
    co_await resolving;
    if (!self) {
        co_return;
    }
    if (_current.draft.storeIds.isEmpty()) {
        auto saving = saveLocal();
        const bool saved = co_await saving;
        if (!self || !saved) {
            co_return;
        }
        const QString text = _t(QStringLiteral("ws.saved_local_only"));
        _log(text, false);
        _showStep(text);
        emit submitted();
        co_return;
    }
    // The wish for a video counts only if the draft has one; otherwise the product goes out
    // without it and the log says so.
    const bool withVideo = includeVideo && !_current.draft.videos().isEmpty();
    if (includeVideo && !withVideo) {
        _log(_t(QStringLiteral("log.video_unchecked_empty")), false);
    }
    // After a copy was made this finds no conflict and returns; for an update it assigns the same
    // values again.
    auto resolvingAgain = _conflicts.resolveBeforePersist();
    co_await resolvingAgain;
    if (!self) {
        co_return;
    }
    auto queueing = _queue(withVideo);
    co_await queueing;
}

QCoro::Task<bool> SubmitFlow::saveLocal() {
    const QPointer<SubmitFlow> self(this);
    Registry& registry = _registry;
    auto resolving = _conflicts.resolveBeforePersist();
    co_await resolving;
    if (!self) {
        co_return false;
    }
    // The handlers below only note the outcome, because C++ allows no co_await inside a catch
    // block; the questions and the retries follow after it.
    std::optional<StoredProduct> stored;
    std::optional<LocalProduct> theirs;
    bool renumber = false;
    try {
        auto saving = saveDraft(registry, _current.draft, SavePolicy::replaceWithDraft);
        stored = co_await saving;
    } catch (const EditConflict& conflict) {
        theirs = conflict.theirs();
    } catch (const AppError& error) {
        renumber = _copyNumberTaken(error);
        if (!renumber) {
            throw;
        }
    }
    if (!self) {
        co_return false;
    }
    if (renumber) {
        auto numbering = _conflicts.renumberCopy();
        co_await numbering;
        if (!self) {
            co_return false;
        }
        // Starts over with the new number in the draft; _copyNumberTaken limits how often this can
        // happen in a row.
        auto again = saveLocal();
        co_return co_await again;
    }
    // This save met no taken number, so the next one has its full count of tries.
    _renumbered = 0;
    if (theirs) {
        auto asking = _overtaken(*theirs);
        const bool keepMine = co_await asking;
        if (!keepMine || !self) {
            co_return false;
        }
        // _overtaken has put the newer version into the draft: with draft 3 and stored 5 the retry
        // starts from 5, and resolveBeforePersist keeps it, taking the larger of 5 and the match's
        // 3.
        auto again = saveLocal();
        co_return co_await again;
    }
    // The stored time and version go back into the draft, so that a further save of this form
    // builds on what was just written.
    _current.draft.createdAt = stored->product.createdAt;
    _current.draft.version = stored->product.version;
    _log(_t(QStringLiteral("log.saved_local"),
            {{QStringLiteral("name"), productName(stored->product)}}),
         false);
    co_return true;
}

void SubmitFlow::_failed(const QString& reason) {
    const QString text = _t(QStringLiteral("ws.alert_fail")) + QStringLiteral(": ") + reason;
    _log(text, true);
    showAlert(text, true);
}

bool SubmitFlow::_copyNumberTaken(const AppError& error) {
    // A retry needs all three: the code sku_taken, a SKU still equal to the numbered one, and
    // tries left. If copyRenumbers were 3, three refusals would return true and the fourth would
    // reset the counter and return false, which ends the loop.
    if (error.code() != QLatin1String("sku_taken") || !_conflicts.holdsNumberedCopy() ||
        _renumbered == copyRenumbers) {
        _renumbered = 0;
        return false;
    }
    ++_renumbered;
    return true;
}

QCoro::Task<bool> SubmitFlow::_overtaken(LocalProduct theirs) {
    const QPointer<SubmitFlow> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    if (!_askConflict) {
        // Nobody can be asked, so the conflict goes on to the caller as an exception.
        throw EditConflict(theirs);
    }
    auto asking = _askConflict(editConflictQuestion(_current.draft, theirs, l10n));
    const EditConflictAnswer answer = co_await asking;
    if (!self) {
        co_return false;
    }
    const QString name = productName(theirs);
    if (answer == EditConflictAnswer::keepMine) {
        // Taking over their version number lets the next save replace their changes with this
        // draft.
        _current.draft.version = theirs.version;
        _log(_t(QStringLiteral("log.conflict_kept"), {{QStringLiteral("name"), name}}), false);
        co_return true;
    }
    if (answer == EditConflictAnswer::takeTheirs) {
        _log(_t(QStringLiteral("log.conflict_taken"), {{QStringLiteral("name"), name}}), false);
        emit theirsTaken(theirs.id);
    }
    // Reached for taking theirs and for any other answer; in both cases the caller does not save
    // again.
    co_return false;
}

QCoro::Task<> SubmitFlow::_queue(bool includeVideo) {
    const QPointer<SubmitFlow> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    // A copy, as the form's draft can change during the save; each retry copies it afresh, with
    // the new SKU or version.
    const ProductDraft draft = _current.draft;
    const QStringList stores = _storeLabels();
    std::optional<LocalProduct> theirs;
    bool renumber = false;
    try {
        auto saving = saveAndQueueDraft(registry, draft, SavePolicy::replaceWithDraft,
                                        {.storeIds = draft.storeIds, .includeVideo = includeVideo});
        const QueuedProduct queued = co_await saving;
        if (!self) {
            co_return;
        }
        _current.draft.createdAt = queued.product.createdAt;
        _current.draft.version = queued.product.version;
        _following.insert(queued.product.id);
        _log(_t(QStringLiteral("log.saved_local"),
                {{QStringLiteral("name"), productName(queued.product)}}),
             false);
        const QString text = _t(QStringLiteral("ws.queued"),
                                {{QStringLiteral("name"), productName(queued.product)},
                                 {QStringLiteral("stores"), stores.join(QStringLiteral(", "))}});
        _log(text, false);
        _showStep(text);
        emit submitted();
    } catch (const EditConflict& conflict) {
        theirs = conflict.theirs();
    } catch (const AppError& error) {
        renumber = _copyNumberTaken(error);
        // Other errors of the save end here as an alert, unlike in saveLocal, which passes them
        // on.
        if (!renumber && self) {
            _failed(formatApiError(std::current_exception(), l10n));
        }
    } catch (...) {
        if (self) {
            _failed(formatApiError(std::current_exception(), l10n));
        }
    }
    if (renumber && self) {
        auto numbering = _conflicts.renumberCopy();
        co_await numbering;
        if (self) {
            // Goes back to saving only; the operator's confirmations from run still hold.
            auto again = _queue(includeVideo);
            co_await again;
        }
        co_return;
    }
    if (theirs && self) {
        auto asking = _overtaken(*theirs);
        const bool keepMine = co_await asking;
        if (keepMine && self) {
            auto again = _queue(includeVideo);
            co_await again;
        }
    }
}

} // namespace tessivane
