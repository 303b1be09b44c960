#include "features/barcode/BarcodePrintPanel.h"

#include "core/FormatApiError.h"
#include "core/LocationBarcode.h"
#include "core/platform/ProcessRunner.h"
#include "features/barcode/BarcodePreviewCard.h"
#include "features/barcode/SavedPathBanner.h"
#include "providers/Registry.h"
#include "providers/SettingsProviders.h"
#include "services/BarcodePdfService.h"
#include "theme/BusyOverlay.h"
#include "theme/FlowLayout.h"
#include "theme/SnackBar.h"
#include "theme/WsPopup.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr qsizetype kRowsPerStep = 25;

QPushButton* toneButton(const char* tone, const char* name) {
    auto* button = new QPushButton();
    button->setObjectName(QLatin1String(name));
    button->setProperty("tone", tone);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* boldLabel() {
    auto* label = new QLabel();
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// Removes and deletes whatever `slot` shows.
void clearSlot(QWidget* slot) {
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QWidget* slotWidget() {
    auto* slot = new QWidget();
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return slot;
}

} // namespace

BarcodePrintPanel::BarcodePrintPanel(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _hint(new QLabel())
    , _bannerSlot(slotWidget())
    , _locationLabel(boldLabel())
    , _location(new QLineEdit())
    , _generate(toneButton("tonal", "generateLocation"))
    , _downloadLocationButton(toneButton("filled", "downloadLocation"))
    , _singleSlot(slotWidget())
    , _countLabel(boldLabel())
    , _count(new QLineEdit(QStringLiteral("100")))
    , _create(toneButton("filled", "create"))
    , _downloadAllButton(toneButton("tonal", "downloadAll"))
    , _batchCount(new QLabel())
    , _batchRows(slotWidget()) {
    _hint->setProperty("role", "hint");
    _hint->setWordWrap(true);
    _location->setObjectName(QStringLiteral("location"));
    _location->setFixedWidth(140);
    _count->setObjectName(QStringLiteral("count"));
    _count->setFixedWidth(100);
    _count->setInputMethodHints(Qt::ImhDigitsOnly);
    _batchCount->setObjectName(QStringLiteral("batchCount"));
    _batchCount->setProperty("role", "hint");

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(10);
    column->addWidget(_hint);
    column->addWidget(_bannerSlot);
    column->addWidget(_locationLabel);
    auto* locationRow = new FlowLayout();
    locationRow->addWidget(_location);
    locationRow->addWidget(_generate);
    locationRow->addWidget(_downloadLocationButton);
    column->addLayout(locationRow);
    column->addWidget(_singleSlot);
    auto* divider = new QFrame();
    divider->setObjectName(QStringLiteral("wsDivider"));
    column->addWidget(divider);
    column->addWidget(_countLabel);
    auto* countRow = new FlowLayout();
    countRow->addWidget(_count);
    countRow->addWidget(_create);
    countRow->addWidget(_downloadAllButton);
    column->addLayout(countRow);
    column->addWidget(_batchCount);
    column->addWidget(_batchRows);
    column->addStretch();

    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    _overlay = new BusyOverlay(this);

    connect(_location, &QLineEdit::returnPressed, this, [this] { _generateLocation(); });
    connect(_generate, &QPushButton::clicked, this, [this] { _generateLocation(); });
    connect(_downloadLocationButton, &QPushButton::clicked, this, [this] { _downloadLocation(); });
    connect(_create, &QPushButton::clicked, this, [this] { _createBatch(); });
    connect(_downloadAllButton, &QPushButton::clicked, this, [this] { _downloadAll(); });
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == l10nProvider.key) {
            _relabel();
        }
    });
    _relabel();
}

void BarcodePrintPanel::_relabel() {
    const L10n l10n = _registry.read(l10nProvider);
    _hint->setText(l10n.t(QStringLiteral("barcode.hint")));
    _locationLabel->setText(l10n.t(QStringLiteral("barcode.location_label")));
    _location->setPlaceholderText(l10n.t(QStringLiteral("barcode.location_ph")));
    _generate->setText(l10n.t(QStringLiteral("barcode.generate_location")));
    _downloadLocationButton->setText(l10n.t(QStringLiteral("barcode.download_location")));
    _countLabel->setText(l10n.t(QStringLiteral("barcode.count_label")));
    _count->setPlaceholderText(l10n.t(QStringLiteral("barcode.count_ph")));
    _create->setText(l10n.t(QStringLiteral("barcode.create")));
    _downloadAllButton->setText(l10n.t(QStringLiteral("barcode.download_all")));
    _showBanner();
    _showBatch();
}

std::optional<QString> BarcodePrintPanel::_validateLocation() const {
    const auto problem = LocationBarcode::locationProblem(_location->text());
    if (!problem) {
        return std::nullopt;
    }
    return _registry.read(l10nProvider).t(*problem);
}

void BarcodePrintPanel::_generateLocation() {
    if (const auto problem = _validateLocation()) {
        _toast(*problem, true);
        return;
    }
    _singleValue = LocationBarcode::locationValue(_location->text());
    _batch.clear();
    _showSingle();
    _showBatch();
}

QCoro::Task<> BarcodePrintPanel::_downloadLocation() {
    if (const auto problem = _validateLocation()) {
        _toast(*problem, true);
        co_return;
    }
    const QString value = LocationBarcode::locationValue(_location->text());
    auto saving = _save(QStringLiteral("location_barcode_") + value, {value}, value);
    co_await saving;
}

void BarcodePrintPanel::_createBatch() {
    if (const auto problem = _validateLocation()) {
        _toast(*problem, true);
        return;
    }
    const int count = LocationBarcode::parseCount(_count->text());
    if (const auto problem = LocationBarcode::countProblem(count)) {
        _toast(_registry.read(l10nProvider).t(*problem), true);
        return;
    }
    _batch = LocationBarcode::batchValues(_location->text(), count);
    _singleValue.reset();
    _showSingle();
    _showBatch();
}

QCoro::Task<> BarcodePrintPanel::_downloadAll() {
    if (_batch.isEmpty()) {
        co_return;
    }
    // The field as it reads now names the file, even if the batch was made for another code.
    const QString code = _location->text().trimmed().toUpper();
    auto saving = _save(QStringLiteral("barcodes_") + code, _batch, std::nullopt);
    co_await saving;
}

QCoro::Task<> BarcodePrintPanel::_downloadOne(QString value) {
    auto saving = _save(QStringLiteral("barcode_") + value, {value}, std::nullopt);
    co_await saving;
}

QCoro::Task<> BarcodePrintPanel::_save(QString fileName, QStringList values,
                                       std::optional<QString> single) {
    QPointer<BarcodePrintPanel> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    _setBusy(true);
    try {
        auto saving = BarcodePdfService::savePdf(fileName, values);
        const QString path = co_await saving;
        if (self) {
            if (single) {
                _singleValue = single;
                _showSingle();
            }
            _onSaved(path);
        }
    } catch (const std::exception& error) {
        if (self) {
            _toast(l10n.t(QStringLiteral("barcode.save_fail")) + QStringLiteral(": ") +
                       formatApiError(error, l10n),
                   true);
        }
    }
    if (self) {
        _setBusy(false);
    }
}

void BarcodePrintPanel::_onSaved(const QString& path) {
    _savedPath = path;
    _showBanner();
}

void BarcodePrintPanel::_toast(const QString& message, bool error) {
    showSnackBar(this, message, error);
}

QCoro::Task<> BarcodePrintPanel::_revealPath(QString path) {
    QPointer<BarcodePrintPanel> self(this);
    const L10n l10n = _registry.read(l10nProvider);
#ifdef Q_OS_WIN
    auto running =
        runProcess(QStringLiteral("explorer"),
                   {QStringLiteral("/select,"), path.replace(QLatin1Char('/'), QLatin1Char('\\'))});
    const ProcessResult result = co_await running;
    if (!result.started && self) {
        _toast(formatApiError(result.error, l10n), true);
    }
#else
    // Elsewhere the folder opens in the desktop's file manager.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && self) {
        _toast(formatApiError(QStringLiteral("cannot open ") + folder, l10n), true);
    }
    co_return;
#endif
}

void BarcodePrintPanel::_copyPath(const QString& path) {
    QGuiApplication::clipboard()->setText(path);
    _toast(_registry.read(l10nProvider).t(QStringLiteral("barcode.path_copied")));
}

void BarcodePrintPanel::_setBusy(bool busy) {
    _busy = busy;
    for (QPushButton* button : {_generate, _downloadLocationButton, _create, _downloadAllButton}) {
        button->setEnabled(!busy);
    }
    for (QPushButton* button : std::as_const(_rowButtons)) {
        button->setEnabled(!busy);
    }
    _overlay->setBusy(busy);
}

void BarcodePrintPanel::_showBanner() {
    clearSlot(_bannerSlot);
    _bannerSlot->setVisible(_savedPath.has_value());
    if (!_savedPath) {
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    const QString path = *_savedPath;
    _bannerSlot->layout()->addWidget(new _SavedPathBanner(
        {.title = l10n.t(QStringLiteral("barcode.saved_to")),
         .path = path,
         .copyLabel = l10n.t(QStringLiteral("barcode.copy_path")),
         .revealLabel = l10n.t(QStringLiteral("barcode.reveal"))},
        [this, path] { _copyPath(path); }, [this, path] { _revealPath(path); },
        [this] {
            _savedPath.reset();
            _showBanner();
        }));
}

void BarcodePrintPanel::_showSingle() {
    clearSlot(_singleSlot);
    _singleSlot->setVisible(_singleValue.has_value());
    if (_singleValue) {
        static_cast<QVBoxLayout*>(_singleSlot->layout())
            ->addWidget(new _BarcodePreviewCard(*_singleValue, false), 0, Qt::AlignLeft);
    }
}

void BarcodePrintPanel::_showBatch() {
    ++_batchGeneration;
    clearSlot(_batchRows);
    _rowButtons.clear();
    const bool any = !_batch.isEmpty();
    _downloadAllButton->setVisible(any);
    _batchCount->setVisible(any);
    _batchRows->setVisible(any);
    if (!any) {
        return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    _batchCount->setText(l10n.t(QStringLiteral("barcode.batch_count"),
                                {{QStringLiteral("n"), QString::number(_batch.size())}}));
    _addBatchRows(0, _batchGeneration);
}

void BarcodePrintPanel::_addBatchRows(qsizetype from, quint64 generation) {
    if (generation != _batchGeneration) {
        return;
    }
    const QString downloadLabel =
        _registry.read(l10nProvider).t(QStringLiteral("barcode.download"));
    const qsizetype end = std::min(_batch.size(), from + kRowsPerStep);
    for (qsizetype i = from; i < end; ++i) {
        const QString value = _batch[i];
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new _BarcodePreviewCard(value, true), 1);
        QPushButton* download = toneButton("outlined", "downloadOne");
        download->setText(downloadLabel);
        download->setEnabled(!_busy);
        connect(download, &QPushButton::clicked, this, [this, value] { _downloadOne(value); });
        layout->addWidget(download);
        _rowButtons.append(download);
        _batchRows->layout()->addWidget(row);
    }
    // Large batches are shown a step at a time so the window keeps answering meanwhile.
    if (end < _batch.size()) {
        QTimer::singleShot(0, this, [this, end, generation] { _addBatchRows(end, generation); });
    }
}

QCoro::Task<> showBarcodePrintPopup(QWidget* context, Registry& registry) {
    auto showing =
        showWsPopup(context,
                    {.title = registry.read(l10nProvider).t(QStringLiteral("barcode.title")),
                     .icon = QStringLiteral("\u25A9"),
                     .maxWidth = 720},
                    new BarcodePrintPanel(registry));
    co_await showing;
}

} // namespace tessivane
