#pragma once

#include <QString>

namespace TARNCommon {

// The signed-in administrator's e-mail address; empty until a login returns one. Offered as
// the default address wherever the program e-mails something to the administrator.
extern QString currentAdminEmailAddress;

} // namespace TARNCommon
