/*
 * Defines the report interface's destructor, its only non-pure virtual function.
 */
#include "ReportFormatter.h"

namespace Kalvex {

ReportFormatter::~ReportFormatter() = default;

} // namespace Kalvex
