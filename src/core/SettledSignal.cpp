#include "core/SettledSignal.h"
