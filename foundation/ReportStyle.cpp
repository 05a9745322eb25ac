/*
 * Maps integer style codes to font size, weight and underline; each function tests only its
 * special codes, so code 7 gives 9 pt, weight 400, no underline.
 */
#include "ReportStyle.h"

namespace Kalvex {

int ReportStyle::paragraphPointSize(int style)
{
    switch (style) {
    case Large:
        return 12;
    case Small:
        return 6;
    case Smaller:
        return 7;
    default:
        return 9;
    }
}

int ReportStyle::cellPointSize(int style)
{
    return style == Large ? 12 : 9;
}

int ReportStyle::fontWeight(int style)
{
    return (style == Bold || style == BoldUnderlined) ? 800 : 400;
}

bool ReportStyle::isUnderlined(int style)
{
    return style == Underlined || style == BoldUnderlined;
}

} // namespace Kalvex
