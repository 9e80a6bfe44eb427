#include "folder/FolderUnifiedDiff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "compare/FileReport.h"
#include "controls/EntityItem.h"
#include "folder/FolderScan.h"
#include "platform/base/Paths.h"

namespace {

bool ReadBytes(const CString& path, std::string& bytes)
{
    const int fd = open(dyvex::PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return got == 0;
}

bool AppendBytes(const CString& path, const std::string& bytes)
{
    const int fd = open(dyvex::PathToNative(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    const bool closed = close(fd) == 0;
    return closed && done == bytes.size();
}

// A path as the name lines give it, quoted as the file compare's report quotes it.
std::string PatchName(const CString& path)
{
    return dyvex::PathToNative(QuotePathForPatch(path));
}

// Binary as the folder compare's text test sees it: no UTF-16 mark and a zero byte in
// the first block. A file that cannot be read is left to the writers, which say so.
bool IsBinaryFile(const CString& path)
{
    const int fd = open(dyvex::PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string head(32768, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = read(fd, head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    head.resize(got);
    if (head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF')))
        return false;
    return head.find('\0') != std::string::npos;
}

bool SameBytes(const CString& left, const CString& right)
{
    std::string a, b;
    return ReadBytes(left, a) && ReadBytes(right, b) && a == b;
}

} // namespace

std::vector<TFolderDiffPair> CollectUnifiedDiffPairs(const CEntityList& leftRoots, const CString& leftRoot,
                                                     const CString& rightRoot, bool includeSame)
{
    CEntityList picked;
    leftRoots.CollectDifferentFiles(picked);
    if (includeSame)
        leftRoots.CollectSameFiles(picked);
    std::vector<TFolderDiffPair> pairs;
    for (const CEntityItem* item : picked) {
        const TFileItemInfo* info = item->EffectivePayload();
        if (info == nullptr || info->isSymbolicLink ||
            (item->counterpart && item->counterpart->payload && item->counterpart->payload->isSymbolicLink))
            continue;
        const CEntityItem* real = item->payload ? item : item->counterpart;
        const CString relative = GetRelativeItemPath(real);
        if (relative.IsEmpty())
            continue;
        TFolderDiffPair pair;
        pair.leftPath = dyvex::JoinPath(leftRoot, relative);
        pair.rightPath = dyvex::JoinPath(rightRoot, relative);
        pair.leftExists = item->payload != nullptr;
        pair.rightExists = item->counterpart && item->counterpart->payload != nullptr;
        pairs.push_back(pair);
    }
    picked.RemoveAll();
    return pairs;
}

bool FormatOneSidedFileDiff(const TFolderDiffPair& pair, std::string& out)
{
    const bool added = !pair.leftExists;
    std::string bytes;
    if (!ReadBytes(added ? pair.rightPath : pair.leftPath, bytes))
        return false;
    // A new file is named where it goes in the left folder: the report is applied to
    // that folder with one strip count for every name, and the right folder may lie
    // at another depth.
    out = "--- " + (added ? std::string("/dev/null") : PatchName(pair.leftPath)) + "\n";
    out += "+++ " + (added ? PatchName(pair.leftPath) : std::string("/dev/null")) + "\n";
    if (bytes.empty())
        return true;
    int lines = 0;
    std::string body;
    const char sign = added ? '+' : '-';
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = bytes.size();
        body += sign;
        body.append(bytes, at, end - at);
        body += '\n';
        if (!ended)
            body += "\\ No newline at end of file\n";
        ++lines;
        at = end + 1;
    }
    std::string count;
    if (lines != 1)
        count.append(",").append(std::to_string(lines));
    out += added ? "@@ -0,0 +1" + count + " @@\n" : "@@ -1" + count + " +0,0 @@\n";
    out += body;
    return true;
}

bool WriteFolderUnifiedDiff(const std::vector<TFolderDiffPair>& pairs, const CString& reportPath,
                            const TFolderPairWriter& writePair)
{
    bool all = true;
    for (const TFolderDiffPair& pair : pairs) {
        // A binary pair cannot be rebuilt from a text diff, and read as text its change
        // may not show: it is named as differing, a line patch passes over.
        const bool binary = (pair.leftExists && IsBinaryFile(pair.leftPath)) ||
                            (pair.rightExists && IsBinaryFile(pair.rightPath));
        if (binary && !(pair.leftExists && pair.rightExists && SameBytes(pair.leftPath, pair.rightPath))) {
            const std::string line = "Binary files " +
                                     (pair.leftExists ? PatchName(pair.leftPath) : std::string("/dev/null")) + " and " +
                                     (pair.rightExists ? PatchName(pair.rightPath) : std::string("/dev/null")) +
                                     " differ\n";
            all = AppendBytes(reportPath, "\n" + line) && all;
            continue;
        }
        if (pair.leftExists && pair.rightExists) {
            // Named by its place in the left folder on both lines, as a file on one
            // side only is.
            const CUnifiedDiffRightName name(pair.rightPath, pair.leftPath);
            all = (writePair && writePair(pair)) && all;
            continue;
        }
        std::string text;
        all = FormatOneSidedFileDiff(pair, text) && AppendBytes(reportPath, "\n" + text) && all;
    }
    return all;
}
