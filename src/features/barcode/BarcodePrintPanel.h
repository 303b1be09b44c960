#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessivane {

class BarcodePrintController;
class BusyOverlay;
class Registry;

// The "Print location barcodes" popup: the location label of a shelf code or a numbered batch,
// previewed and saved as label PDFs into the export folder. Its behaviour is the controller's.
class BarcodePrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit BarcodePrintPanel(Registry& registry, QWidget* parent = nullptr);

    BarcodePrintController& controller() const { return *_controller; }
    // Preview rows shown so far; large batches fill in over a few event-loop turns.
    qsizetype shownRows() const { return _rowButtons.size(); }

private:
    void _setBusy(bool busy);
    void _relabel();
    void _showBanner();
    void _showSingle();
    void _showBatch();
    // Adds the preview rows of the batch from `from` on, unless a newer batch replaced it.
    void _addBatchRows(qsizetype from, quint64 generation);

    Registry& _registry;
    BarcodePrintController* _controller;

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
