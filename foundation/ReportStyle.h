#pragma once

namespace Kalvex {

// The style codes shared by report paragraphs and table cells, and the font each gives.
// Codes outside the list behave like ReportStyle::Normal.
struct ReportStyle
{
    enum Code {
        Normal = 0,          // 9 pt
        Bold = 1,            // 9 pt bold
        Underlined = 2,      // 9 pt underlined
        BoldUnderlined = 3,  // 9 pt bold and underlined
        Large = 4,           // 12 pt
        Small = 5,           // 6 pt in a paragraph, 9 pt in a table cell
        Smaller = 6          // 7 pt in a paragraph, 9 pt in a table cell
    };

    static int paragraphPointSize(int style);
    static int cellPointSize(int style);
    // CSS font weight: 800 for the bold codes, else 400.
    static int fontWeight(int style);
    static bool isUnderlined(int style);
};

} // namespace Kalvex
