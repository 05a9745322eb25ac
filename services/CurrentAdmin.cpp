#include "CurrentAdmin.h"

namespace TARNCommon {

QString currentAdminEmailAddress;

} // namespace TARNCommon
