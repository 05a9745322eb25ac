/*
 * Registers ReadId with Qt through a static that runs once.
 */
#include "ReadIdMetaType.h"

#include "ReadId.h"

#include <QMetaType>

namespace Kalvex {

void registerReadIdMetaType()
{
    static const int type = qRegisterMetaType<ReadId>("Kalvex::ReadId");
    Q_UNUSED(type)
}

} // namespace Kalvex
