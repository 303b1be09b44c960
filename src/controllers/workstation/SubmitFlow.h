#pragma once

#include "controllers/shared/EditConflictQuestion.h"
#include "controllers/workstation/WorkstationPart.h"
#include "core/AppError.h"

#include <QCoroTask>
#include <QSet>

#include <functional>
#include <optional>

namespace tessivane {

class SkuConflicts;
struct QueueEvent;

// A question or notice of the submit flow; the answer is true only for `ok`.
struct WorkstationDialog {
    enum class Kind { warning, summary, validation };
    Kind kind = Kind::validation;
    QString title;
    QString message;
    // Empty for a notice with one button.
    QString cancel;
    QString ok;
};
using WorkstationDialogs = std::function<QCoro::Task<bool>(WorkstationDialog dialog)>;

// What the header and the result box show of the work in progress: submitting and the AI
// fill share it.
struct WorkstationActivity {
    bool busy = false;
    QString busyText;
    std::optional<double> progress;
    std::optional<QString> alert;
    bool alertIsError = false;
    // The publish job the alert is about, when Retry can send it again.
    std::optional<qint64> retryJobId;
};

// The workstation's submit: validation, the warnings and the summary, the SKU action, and the
// save that queues the product for its stores; the form is free again at once. The result box
// then follows the queue's steps for the products submitted here: a failure stays in sight
// (with Retry) until the operator closes it or sends it again.
class SubmitFlow : public WorkstationPart {
    Q_OBJECT
public:
    SubmitFlow(Registry& registry, CurrentProduct& current, SkuConflicts& conflicts);

    void setDialogs(WorkstationDialogs dialogs) { _dialogs = std::move(dialogs); }
    // Who is asked when a save meets an edit another desk saved meanwhile; without one such a
    // save fails with its message.
    void setConflictAsker(EditConflictAsker ask) { _askConflict = std::move(ask); }
    const WorkstationActivity& activity() const { return _activity; }
    // From the first step of a submit to its end.
    bool running() const { return _running; }
    void setBusy(bool busy, const QString& text, std::optional<double> progress);
    void showAlert(const QString& message, bool isError);
    void dismissAlert();
    // Sends the job of the alert again.
    void retryAlert();

    // Submit the current product: queued for the chosen stores (with its videos when
    // `includeVideo`), or only into the catalogue when none is chosen; `currency` is named in
    // the summary.
    QCoro::Task<> run(bool includeVideo, QString currency);
    // Resolves the SKU action, then writes the product and its media; whether it was written.
    QCoro::Task<bool> saveLocal();

signals:
    // The product was saved or published: the form starts afresh.
    void submitted();
    // The scan field should get the keyboard focus when the focus fell to nothing.
    void scanFocusWanted();
    // The operator took the other desk's edit of this product: the form shows it instead.
    void theirsTaken(const QString& productId);

private:
    QCoro::Task<bool> _ask(WorkstationDialog dialog);
    QCoro::Task<bool> _confirmWarnings();
    QCoro::Task<bool> _confirmSummary(QString currency);
    QCoro::Task<> _showValidationAlert(QString message);
    // What the operator reads for a code of the publish rule.
    QString _validationMessage(const QString& problem) const;
    // The chosen stores by name, in the operator's order.
    QStringList _storeLabels() const;
    QCoro::Task<> _queue(bool includeVideo);
    // A save met `theirs`: true when the operator keeps the form's edit (saved again over
    // their version).
    QCoro::Task<bool> _overtaken(LocalProduct theirs);
    // The save was refused because another desk saved the SKU this form's copy was numbered
    // (a few times at most in a row): true when the copy should take the next number.
    bool _copyNumberTaken(const AppError& error);
    // The submit failed: the log and the result box say why.
    void _failed(const QString& reason);
    void _onQueueEvent(const QueueEvent& event);
    // A step of a publish in the result box, unless a failure stands there.
    void _showStep(const QString& text);

    SkuConflicts& _conflicts;
    WorkstationDialogs _dialogs;
    EditConflictAsker _askConflict;
    WorkstationActivity _activity;
    bool _running = false;
    // How many times in a row a copy took the next number.
    int _renumbered = 0;
    static constexpr int copyRenumbers = 5;
    // The products submitted here whose listings the result box follows.
    QSet<QString> _following;
};

} // namespace tessivane
