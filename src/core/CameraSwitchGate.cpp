#include "core/CameraSwitchGate.h"

namespace tessivane {

void CameraSwitchGate::_pass() {
    ++_serving;
    emit _turn.settled();
}

} // namespace tessivane
