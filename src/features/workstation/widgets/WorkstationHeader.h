#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessivane {

class ElidedLabel;
class ScaleStatusController;
class StatusDot;

// The strip above the workstation: the scale's state (dot, port, last reading, packets), the
// busy text of a running publish or AI request with its progress bar, the program and its
// version, sign-out, and the seven-step workflow line.
class WorkstationHeader : public QWidget {
    Q_OBJECT
public:
    explicit WorkstationHeader(ScaleStatusController* scale, QWidget* parent = nullptr);

    // An empty text hides the busy line; no progress runs the bar without a fraction.
    void setBusy(const QString& text, std::optional<double> progress);
    // Redraws from the scale.
    void refresh();

    QString statusText() const;
    QString lastUpdateText() const;
    QString packetsText() const;
    QString busyText() const;
    // The bar's value in thousandths; -1 while it runs without a fraction, none when hidden.
    std::optional<int> progressValue() const;

signals:
    void signOutRequested();
    // "Sync now": the stores' sales, read now.
    void salesSyncRequested();

private:
    void _relabel();

    ScaleStatusController* _scale;
    QLabel* _deviceLabel;
    StatusDot* _dot;
    QLabel* _status;
    QLabel* _lastUpdate;
    QLabel* _packets;
    QLabel* _busyIcon;
    ElidedLabel* _busy;
    QLabel* _version;
    QPushButton* _signOut;
    QPushButton* _syncSales;
    QProgressBar* _bar;
    QLabel* _workflow;
};

} // namespace tessivane
