#include "ProgramResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initialiseCollections()
{
    Q_INIT_RESOURCE(Vornholm);
    Q_INIT_RESOURCE(TARNCommon);
}

namespace TARNCommon {

void registerProgramResources()
{
    initialiseCollections();
}

} // namespace TARNCommon
