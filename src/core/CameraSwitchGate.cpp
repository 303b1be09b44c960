/*
 * Passes the turn on; the gate stays busy during a handover, so newcomers still queue.
 */
#include "core/CameraSwitchGate.h"

namespace tessivane {

void CameraSwitchGate::_pass() {
    if (_waiting.empty()) {
        _busy = false;
        return;
    }
    const std::shared_ptr<SettledSignal> next = _waiting.front();
    _waiting.pop_front();
    emit next->settled();
}

} // namespace tessivane
