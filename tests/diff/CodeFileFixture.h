// Files for the section-matching tests: line records that the statement parsers and
// the code parsers read, offered as a line source, and a root object over them whose
// sections come from the real C/C++ parser or are built by hand.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "diff/LineSource.h"
#include "parse/CodeDomain.h"
#include "parse/CodeObject.h"
#include "parse/CodeParser.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"

class CLineRecordSource : public ILineSource {
public:
    explicit CLineRecordSource(const std::vector<std::wstring>& texts) : lines(texts.size())
    {
        for (size_t i = 0; i < texts.size(); ++i)
            lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    }
    explicit CLineRecordSource(std::vector<CLineInfo> records) : lines(std::move(records)) {}
    int GetTextLineCount(bool) const override { return static_cast<int>(lines.size()); }
    LPCWSTR GetLineText(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].GetText() : L"";
    }
    int GetLineLength(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].GetLength() : 0;
    }
    int GetLineClass(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].m_nLineMark : 0;
    }
    int GetMatchingBraceLine(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size())
                   ? lines[static_cast<size_t>(line)].m_nMatchingBraceLine
                   : -1;
    }
    bool IsThreeWaySource() const override { return bThreeWay; }
    const std::vector<CLineInfo>* GetLineStore() const override { return &lines; }

    std::vector<CLineInfo> lines;
    bool bThreeWay = false;
};

// One side of a compare: its lines and the root object whose children are its sections.
struct TCodeFile {
    CLineRecordSource source;
    std::unique_ptr<CCodeObject> root;

    explicit TCodeFile(const std::vector<std::wstring>& texts) : source(texts) { MakeRoot(); }
    // Lines already read into records, taken over as they are.
    struct TRecords {
        std::vector<CLineInfo> lines;
    };
    explicit TCodeFile(TRecords records) : source(std::move(records.lines)) { MakeRoot(); }

    void MakeRoot()
    {
        const int count = static_cast<int>(source.lines.size());
        root = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, std::max(count - 1, 0)), 0);
        root->SetName(CODE_ROOT_NAME);
    }

    // A function section over [first, last] whose body starts at bodyLine, as the parser
    // would make it; Finish attaches the sections.
    CCodeDomain* AddFunction(int first, int last, int bodyLine, const wchar_t* name)
    {
        auto* f = new CCodeDomain(CPoint(0, first), CPoint(1, last), 0, LANG_CPP);
        f->SetStartPosition(CPoint(0, bodyLine), false);
        f->SetName(name);
        f->SetSyntaxKind(SK_FUNCTION);
        root->AddChild(f);
        return f;
    }

    // The sections the C/C++ parser finds, as the root's children.
    void ParseCpp(CFakeLanguageLookup& lookup)
    {
        // As a buffer's parse does: the root keeps the hashes of all its lines, made on
        // a worker while the lines are parsed, and the sections and the blocks between
        // them take theirs from it.
        std::thread hashing([this] { root->ComputeHashes(source); });
        TCodeObjectVector tree;
        auto parser = CreateCodeParser(lookup.FindFileType(LANG_CPP), source.lines, 0, source.GetTextLineCount(true) - 1);
        parser->Parse(tree, LS_NORMAL);
        hashing.join();
        for (CCodeObject* object : tree) {
            // A file without sections comes back as one whole-range object.
            if (object->GetKind() == COK_NAMED_SECTION)
                root->AddChild(object);
            else
                delete object;
        }
        Finish();
    }

    void Finish()
    {
        root->AttachChildren(root->GetChildren(), true, true, true);
        root->ComputeChildKeys(root->GetChildren(), 0, source);
    }
};
