// Rows written compactly for expectations: "left,right:kind", "_" for no line.
#pragma once

#include <string>

#include "diff/DiffItem.h"

// Joins the rows with single spaces, so an empty list gives an empty string and {1, -1, 2} gives
// "1,_:2"; a negative line number prints as the underscore.
inline std::string RowsText(const TDiffItemVector& rows)
{
    std::string text;
    for (const TDiffItem& row : rows) {
        if (!text.empty())
            text += ' ';
        text += row.left < 0 ? "_" : std::to_string(row.left);
        text += ',';
        text += row.right < 0 ? "_" : std::to_string(row.right);
        text += ':';
        text += std::to_string(row.kind);
    }
    return text;
}
