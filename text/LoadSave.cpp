// Loading a compared file into a buffer and saving it back.
#include <algorithm>
#include <string>

#include "platform/base/FileApi.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"
#include "text/BaseTextBuffer.h"
#include "text/TextBufferServices.h"
#include "text/TextFile.h"

namespace {

constexpr UINT kLoadBlockBytes = 0x100000;
const wchar_t kBinaryPlaceholder[] =
    L"Error: Currently, Dyvex doesn't support the file type, you can filter it in Folder View.";

// The message of a save that the system refused. The usual texts stay where they say
// what happened (the folder refused us, or another program holds the file); for every
// other error the user is told what the system said, such as a full disk or a missing
// folder.
CString SaveFailureMessage(DWORD error, bool opening)
{
    if (opening && error == ERROR_ACCESS_DENIED)
        return L"Cannot save file to the target folder, please check user permission.";
    const CString reason = dyvex::DescribeSaveError(error);
    if (reason.IsEmpty()) {
        return opening ? CString(L"Cannot save file to the target folder, please check user permission.")
                       : CString(L"Cannot save the file 3, please check if the file is used by other application or not.");
    }
    return (opening ? CString(L"Cannot save file to the target folder: ") : CString(L"Cannot save the file: ")) +
           reason + L".";
}

} // namespace

bool CBaseTextBuffer::LoadFromFile(LPCWSTR path, TLineEndStyle style)
{
    return LoadInBlocks(path, style);
}

bool CBaseTextBuffer::LoadInBlocks(LPCWSTR path, TLineEndStyle style)
{
    // Whatever the outcome, nothing of an earlier file stays behind.
    m_lines.clear();
    m_screenLines.clear();
    m_bLineEndsConsistent = true;
    m_nFirstInconsistentLine = -1;
    m_bHasCutLines = false;
    m_bBinary = false;

    const DWORD attributes = path && *path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    CTextFile file;
    if (!file.Open(path, kTextFileRead))
        return false;

    if (file.GetFileSize() == 0) {
        UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
        m_bReadOnly = readOnly;
        m_bModified = false;
        return true;
    }
    if (file.GetEncoding() == kEncodingBinary) {
        InsertLine(kBinaryPlaceholder, -1, -1, false);
        m_bBinary = true;
        m_bReadOnly = true;
        m_bModified = false;
        return true;
    }

    const UINT blockBytes = static_cast<UINT>(std::min<std::uint64_t>(file.GetFileSize(), kLoadBlockBytes));
    const wchar_t* block = nullptr;
    int blockChars = file.ReadBlock(&block, blockBytes);
    if (blockChars == 0 && GetBomLength(file.GetEncoding()) > 0 &&
        file.GetFileSize() == static_cast<std::uint64_t>(GetBomLength(file.GetEncoding()))) {
        // Nothing but a byte-order mark: an empty text, which saves back as its mark.
        m_nEncoding = file.GetEncoding();
        UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
        m_bReadOnly = readOnly;
        m_bModified = false;
        return true;
    }
    if (blockChars == 0) {
        CString message;
        message.Format(L"Cannot read file %s.", path);
        dyvex::AppMessageBox(message, MB_OK);
        return false;
    }

    const TTextBufferOptions options = GetTextBufferOptions();
    const int maxLineLength = std::max(options.maxLineLength, 1);
    // Room for lines of 16 bytes on average: growing the vector moves every record
    // made so far, while room never written costs address space, not memory.
    m_lines.reserve(static_cast<std::size_t>(file.GetFileSize() / 16 + 16));

    // The style comes from the first line end of the file, wherever it lies: a sample
    // of the first block would miss it when the first line is longer than the block,
    // and saving an unedited file must give back the bytes it was read from. Until it
    // is found nothing but ordinary characters have been read, so deciding late
    // changes no line already made.
    bool decided = style != kLineEndAuto;
    bool pendingCr = false; // an undecided CR whose successor is not read yet
    if (decided)
        DetectLineEnds(nullptr, 0, style);
    std::wstring_view lineEnd(GetLineEndString(m_nLineEndStyle));

    std::wstring line;
    line.reserve(256);
    std::size_t matched = 0; // characters of the line-end string matched so far
    auto endLine = [&](std::size_t keep, bool noLineEnd) {
        InsertLine(line.data(), static_cast<int>(keep), -1, noLineEnd);
        line.clear();
        matched = 0;
    };
    auto take = [&](wchar_t c) {
        if (c == lineEnd[matched]) {
            line += c;
            if (++matched == lineEnd.size())
                endLine(line.size() - matched, false);
        } else if (matched > 0 || c == L'\r' || c == L'\n') {
            // A line end of another style. The matched part ends the line; a CR or
            // LF is consumed as part of that line end, and any other character
            // starts the next line.
            // The line ending here is the first whose end differs: it is the
            // line the question names, not the one after it.
            if (m_bLineEndsConsistent) {
                m_nFirstInconsistentLine = GetTextLineCount();
                m_bLineEndsConsistent = false;
            }
            endLine(line.size() - matched, false);
            if (c != L'\r' && c != L'\n')
                line += c;
        } else {
            line += c;
        }
        // Cut a long line, but never between the characters of a line end: a CR
        // cut off from its LF would come back as CR CR LF.
        if (matched == 0 && static_cast<int>(line.size()) >= maxLineLength) {
            endLine(line.size(), true);
            m_bHasCutLines = true;
        }
    };
    auto decide = [&](TLineEndStyle found) {
        DetectLineEnds(nullptr, 0, found);
        lineEnd = GetLineEndString(m_nLineEndStyle);
        decided = true;
    };
    while (blockChars > 0) {
        // The characters the block holds, 0 characters of the file included: they are
        // text like any other.
        for (int n = 0; n < blockChars; ++n) {
            // Between line ends every character but CR and LF is simply added to the
            // line: a run of them goes in at once, stopping short of the length where
            // a long line is cut, which the character-wise path below then handles.
            if (decided && matched == 0 && (lineEnd[0] == L'\r' || lineEnd[0] == L'\n')) {
                const int room = maxLineLength - 1 - static_cast<int>(line.size());
                const int limit = room > 0 ? std::min(blockChars, n + room) : n;
                int stop = n;
                while (stop < limit && block[stop] != L'\r' && block[stop] != L'\n')
                    ++stop;
                line.append(block + n, static_cast<std::size_t>(stop - n));
                n = stop;
                if (n == blockChars)
                    break;
            }
            const wchar_t c = block[n];
            if (!decided) {
                if (pendingCr) {
                    decide(c == L'\n' ? kLineEndDos : kLineEndMac);
                    take(L'\r');
                } else if (c == L'\r') {
                    pendingCr = true;
                    continue;
                } else if (c == L'\n') {
                    decide(kLineEndUnix);
                }
            }
            take(c);
        }
        blockChars = file.ReadBlock(&block, blockBytes);
    }
    if (!decided) {
        // A CR as the very last character is a line end of its own; a file without
        // any line end takes the default style.
        decide(pendingCr ? kLineEndMac : kLineEndAuto);
        if (pendingCr)
            take(L'\r');
    }
    endLine(line.size(), false);

    if (options.showLineEndWarning && !m_bLineEndsConsistent && m_nFirstInconsistentLine >= 0) {
        if (ILineEndWarning* warning = GetLineEndWarning()) {
            TLineEndStyle chosen = m_nLineEndStyle;
            // The user counts the lines of the file, where a cut line is still one.
            const int fileLine = TextLineToFileLine(m_nFirstInconsistentLine) + 1;
            if (warning->AskToNormalize(path, fileLine, m_nLineEndStyle, chosen) == 1) {
                m_nLineEndStyle = chosen;
                SetModified(true);
            }
        }
    }

    m_nEncoding = file.GetEncoding();
    UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
    m_bReadOnly = readOnly;
    m_bModified = false;
    m_screenLines.clear();
    return true;
}

bool CBaseTextBuffer::SaveToFile(LPCWSTR path, TLineEndStyle style, bool markSaved)
{
    if (!path || !*path) {
        dyvex::AppMessageBox(L"The file name is invalid, please reset it.", MB_OK);
        return false;
    }
    // The placeholder line of a file that is no text must never replace that file.
    if (m_bBinary)
        return false;

    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (!m_bReadOnly) {
            dyvex::AppMessageBox(L"Cannot save the file 2, please check if the file is used by other application or not.",
                          MB_OK);
            return false;
        }
        if (dyvex::AppMessageBox(L"The file is read-only, do you want to overwrite it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }

    // The new text goes to a file beside the target and replaces it only once it is
    // complete on disk, keeping the target's permissions (read-only stays read-only).
    CTextFile file;
    if (!file.Open(path, kTextFileWrite)) {
        dyvex::AppMessageBox(SaveFailureMessage(file.GetError(), true), MB_OK);
        return false;
    }
    file.WriteBom(m_nEncoding);
    file.SetEncoding(kEncodingUtf16LE);
    const std::wstring_view lineEnd(GetLineEndString(style));
    const int count = GetTextLineCount();
    for (int i = 0; i < count; ++i) {
        const CLineInfo& line = m_lines[static_cast<std::size_t>(i)];
        if (line.GetLength() > 0)
            file.Write(line.GetText(), line.GetLength());
        if (!(line.m_dwFlags & kLineNoLineEnd) && i + 1 < count)
            file.Write(lineEnd.data(), static_cast<int>(lineEnd.size()));
    }
    if (!file.Close()) {
        dyvex::AppMessageBox(SaveFailureMessage(file.GetError(), false), MB_OK);
        return false;
    }

    if (markSaved) {
        SetModified(false);
        for (CLineInfo& line : m_lines) {
            if (line.m_dwFlags & kLineChanged)
                line.MarkSaved();
        }
        m_nSavedUndoPosition = m_nUndoPosition;
    }
    return true;
}
