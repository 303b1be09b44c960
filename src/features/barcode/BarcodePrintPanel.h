#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessivane {

class BusyOverlay;
class Registry;

// The "Print location barcodes" popup: the location label of a shelf code or a numbered batch,
// previewed and saved as label PDFs into the export folder.
class BarcodePrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit BarcodePrintPanel(Registry& registry, QWidget* parent = nullptr);

    const std::optional<QString>& singleValue() const { return _singleValue; }
    const QStringList& batch() const { return _batch; }
    bool busy() const { return _busy; }
    const std::optional<QString>& savedPath() const { return _savedPath; }
    // Preview rows shown so far; large batches fill in over a few event-loop turns.
    qsizetype shownRows() const { return _rowButtons.size(); }

    // The panel's operations (message keys are answered as operator text).
    std::optional<QString> _validateLocation() const;
    void _generateLocation();
    QCoro::Task<> _downloadLocation();
    void _createBatch();
    QCoro::Task<> _downloadAll();
    QCoro::Task<> _downloadOne(QString value);
    void _onSaved(const QString& path);
    void _toast(const QString& message, bool error = false);
    QCoro::Task<> _revealPath(QString path);
    void _copyPath(const QString& path);

private:
    // Saves `values` under `fileName`; on success sets the single value when one is given.
    QCoro::Task<> _save(QString fileName, QStringList values, std::optional<QString> single);
    void _setBusy(bool busy);
    void _relabel();
    void _showBanner();
    void _showSingle();
    void _showBatch();
    // Adds the preview rows of the batch from `from` on, unless a newer batch replaced it.
    void _addBatchRows(qsizetype from, quint64 generation);

    Registry& _registry;
    std::optional<QString> _singleValue;
    QStringList _batch;
    bool _busy = false;
    std::optional<QString> _savedPath;

    QLabel* _hint;
    QWidget* _bannerSlot;
    QLabel* _locationLabel;
    QLineEdit* _location;
    QPushButton* _generate;
    QPushButton* _downloadLocationButton;
    QWidget* _singleSlot;
    QLabel* _countLabel;
    QLineEdit* _count;
    QPushButton* _create;
    QPushButton* _downloadAllButton;
    QLabel* _batchCount;
    QWidget* _batchRows;
    QList<QPushButton*> _rowButtons;
    quint64 _batchGeneration = 0;
    BusyOverlay* _overlay;
};

// Opens the panel in the standard popup; completes when the popup closes.
QCoro::Task<> showBarcodePrintPopup(QWidget* context, Registry& registry);

} // namespace tessivane
