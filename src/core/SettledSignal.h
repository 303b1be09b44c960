#pragma once

#include <QObject>

namespace tessivane {

// Emitted when a shared asynchronous result settles (value or error).
class SettledSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

} // namespace tessivane
