// Generated C++-like file pairs of 100 000 lines made of functions, for the section
// matching benchmark and for timing GNU diff on the same inputs; and the code-object
// trees the C/C++ parser would build for them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DiffInputs.h"
#include "diff/LineSource.h"
#include "parse/CodeDomain.h"
#include "parse/CodeObject.h"

namespace diffbench {

// One function: its name and its body lines; a file is a run of functions with the
// lines between them.
struct TFunction {
    std::wstring name;
    std::vector<std::wstring> body;
    std::vector<std::wstring> before; // global lines in front of it
};

struct TSectionFile {
    std::vector<TFunction> functions;
    std::vector<std::wstring> lines;
    // First and last line of each function, and the line of its "{".
    std::vector<int> first, last, brace;

    void Build()
    {
        lines.clear();
        first.clear();
        last.clear();
        brace.clear();
        for (const TFunction& f : functions) {
            lines.insert(lines.end(), f.before.begin(), f.before.end());
            first.push_back(static_cast<int>(lines.size()));
            lines.push_back(L"int " + f.name + L"(int a, int b)");
            brace.push_back(static_cast<int>(lines.size()));
            lines.push_back(L"{");
            lines.insert(lines.end(), f.body.begin(), f.body.end());
            lines.push_back(L"}");
            last.push_back(static_cast<int>(lines.size()) - 1);
        }
    }
};

struct TSectionPair {
    TSectionFile left;
    TSectionFile right;
};

inline std::wstring BodyLine(CRandom& rng, TScenario scenario)
{
    if (scenario == TScenario::Duplicates) {
        const int roll = rng.Below(100);
        if (roll < 30)
            return L"";
        if (roll < 40)
            return L"    {";
        if (roll < 50)
            return L"    }";
    }
    return CodeLine(rng);
}

inline TFunction MakeFunction(CRandom& rng, TScenario scenario, int serial)
{
    TFunction f;
    f.name = L"f" + std::to_wstring(serial) + L"_" + std::to_wstring(rng.Below(100000));
    const int count = 4 + rng.Below(8);
    for (int i = 0; i < count; ++i)
        f.body.push_back(BodyLine(rng, scenario));
    f.before.push_back(L"");
    if (scenario == TScenario::Duplicates && rng.Below(3) == 0)
        f.before.push_back(L"// ----");
    return f;
}

// About 100 000 lines of functions; the right side with few scattered edits, with many
// edited, renamed, removed and added functions, or with bodies full of duplicate lines.
inline TSectionPair MakeSectionPair(TScenario scenario, int lines = 100000)
{
    CRandom rng(7654321 + static_cast<int>(scenario));
    TSectionPair pair;
    int total = 0;
    for (int serial = 0; total < lines; ++serial) {
        pair.left.functions.push_back(MakeFunction(rng, scenario, serial));
        total += static_cast<int>(pair.left.functions.back().body.size() + pair.left.functions.back().before.size()) + 3;
    }
    // Per mille of functions that get an edit.
    const int rate = scenario == TScenario::Scattered ? 5 : scenario == TScenario::Many ? 150 : 60;
    int serial = static_cast<int>(pair.left.functions.size());
    for (const TFunction& f : pair.left.functions) {
        if (rng.Below(1000) >= rate) {
            pair.right.functions.push_back(f);
            continue;
        }
        TFunction edited = f;
        switch (rng.Below(5)) {
        case 0: // removed
            continue;
        case 1: // a new function in front
            pair.right.functions.push_back(MakeFunction(rng, scenario, serial++));
            break;
        case 2: // renamed
            edited.name += L"_renamed";
            break;
        default: { // body lines changed, inserted or deleted
            const int edits = 1 + rng.Below(3);
            for (int e = 0; e < edits && !edited.body.empty(); ++e) {
                const size_t at = static_cast<size_t>(rng.Below(static_cast<int>(edited.body.size())));
                switch (rng.Below(3)) {
                case 0: edited.body[at] = BodyLine(rng, scenario); break;
                case 1: edited.body.insert(edited.body.begin() + static_cast<long>(at), BodyLine(rng, scenario)); break;
                default: edited.body.erase(edited.body.begin() + static_cast<long>(at));
                }
            }
        }
        }
        pair.right.functions.push_back(std::move(edited));
    }
    pair.left.Build();
    pair.right.Build();
    return pair;
}

class CStringLineSource : public ILineSource {
public:
    explicit CStringLineSource(const std::vector<std::wstring>& lines) : m_Lines(lines) {}
    int GetTextLineCount(bool) const override { return static_cast<int>(m_Lines.size()); }
    LPCWSTR GetLineText(int line) const override
    {
        return line >= 0 && line < static_cast<int>(m_Lines.size()) ? m_Lines[static_cast<size_t>(line)].c_str() : L"";
    }
    int GetLineLength(int line) const override
    {
        return line >= 0 && line < static_cast<int>(m_Lines.size())
                   ? static_cast<int>(m_Lines[static_cast<size_t>(line)].size())
                   : 0;
    }

private:
    const std::vector<std::wstring>& m_Lines;
};

// The root object of the file with one section per function, hashed and keyed as the
// parser leaves them.
inline std::unique_ptr<CCodeObject> BuildTree(const TSectionFile& file, const ILineSource& source)
{
    const int count = static_cast<int>(file.lines.size());
    auto root = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, std::max(count - 1, 0)), 0);
    root->SetName(CODE_ROOT_NAME);
    for (size_t i = 0; i < file.functions.size(); ++i) {
        auto* f = new CCodeDomain(CPoint(0, file.first[i]), CPoint(1, file.last[i]), 0, LANG_CPP);
        f->SetStartPosition(CPoint(0, file.brace[i]), false);
        f->SetName(CString((L"int " + file.functions[i].name + L"(int a, int b)").c_str()));
        f->SetSyntaxKind(SK_FUNCTION);
        root->AddChild(f);
    }
    root->AttachChildren(root->GetChildren(), true, true, true);
    root->ComputeChildKeys(root->GetChildren(), 0, source);
    return root;
}

} // namespace diffbench
