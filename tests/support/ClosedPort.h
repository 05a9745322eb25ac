#pragma once

#include <QtGlobal>

// A port on the loopback address where nothing listens, so that a call to it is refused: one
// that was free a moment ago.
quint16 closedLoopbackPort();
