// Edits of a list of lines, for the seeded merge tests that build versions from a base.
#pragma once

#include <string>
#include <vector>

struct TLineEdit {
    int at, deleted;
    std::vector<std::string> inserted;
};

// The base with the edits made; the edits come in ascending order and do not overlap.
inline std::vector<std::string> ApplyLineEdits(const std::vector<std::string>& base, const std::vector<TLineEdit>& edits)
{
    std::vector<std::string> out;
    int next = 0;
    for (const TLineEdit& edit : edits) {
        out.insert(out.end(), base.begin() + next, base.begin() + edit.at);
        out.insert(out.end(), edit.inserted.begin(), edit.inserted.end());
        next = edit.at + edit.deleted;
    }
    out.insert(out.end(), base.begin() + next, base.end());
    return out;
}
