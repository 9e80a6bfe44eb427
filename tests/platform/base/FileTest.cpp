/*
 * Runs CFile against real files on disk: creating, reading, seeking, truncating, failing, querying
 * status, renaming and removing. Each test builds its own TempTree, lets CFile act on paths inside
 * it, then checks return values, exceptions or the tree itself. No state passes between tests.
 * Within a test the order matters, because later steps reopen or query what earlier ones left
 * behind.
 */
#include <gtest/gtest.h>

#include <utime.h>

#include "FileTestSupport.h"
#include "platform/base/File.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TempTree;

TEST(CFileTest, CreateWriteReadAndSeek)
{
    // Declared before the CFile objects, so it is destroyed after them and the folder is removed
    // last.
    TempTree tree;
    CFile out;
    ASSERT_TRUE(out.Open(tree.WPath("f.dat"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    out.Write("0123456789", 10);
    EXPECT_EQ(out.GetFilePath(), tree.WPath("f.dat"));
    EXPECT_EQ(out.GetFileName(), L"f.dat");
    EXPECT_EQ(out.GetFileTitle(), L"f");
    out.Close();
    // Close puts the handle back to hFileNull, which is how a closed object can be told from an
    // open one.
    EXPECT_EQ(out.m_hFile, CFile::hFileNull);

    CFile in;
    ASSERT_TRUE(in.Open(tree.WPath("f.dat"), CFile::modeReadWrite | CFile::shareDenyWrite));
    EXPECT_EQ(in.GetLength(), 10u);
    // Seek returns the new absolute position: 10 - 3 = 7. Three bytes then remain, so the 16-byte
    // read below returns 3, and the short count is not an error.
    EXPECT_EQ(in.Seek(-3, CFile::end), 7u);
    char buffer[16];
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    in.SeekToBegin();
    EXPECT_EQ(in.GetPosition(), 0u);
    in.SetLength(4);
    EXPECT_EQ(in.GetLength(), 4u);
    EXPECT_EQ(in.SeekToEnd(), 4u);
    in.Flush();
    in.Close();
    EXPECT_EQ(tree.Read("f.dat"), "0123");

    // modeNoTruncate keeps what is there; modeCreate alone empties it.
    CFile keep(tree.WPath("f.dat"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(keep.GetLength(), 4u);
    keep.Close();
    CFile empty(tree.WPath("f.dat"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(empty.GetLength(), 0u);
}

TEST(CFileTest, FailuresReportAndThrow)
{
    TempTree tree;
    CFile file;
    CFileException error;
    // With an error object supplied, Open returns FALSE and fills it in; the constructor used
    // further down throws for the same failure.
    EXPECT_FALSE(file.Open(tree.WPath("missing"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
    // Here the folder itself is missing, not just the last name, and that turns fileNotFound into
    // badPath.
    EXPECT_FALSE(file.Open(tree.WPath("none/x"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    // -1 means nothing was thrown, so a constructor that returned normally would fail the
    // comparison below.
    int cause = -1;
    try {
        CFile opened(tree.WPath("missing"), CFile::modeRead);
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::fileNotFound);

    tree.File("w", "x");
    CFile writeOnly;
    ASSERT_TRUE(writeOnly.Open(tree.WPath("w"), CFile::modeWrite));
    char buffer[4];
    cause = -1;
    try {
        writeOnly.Read(buffer, 4);
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    // Reading a write-only file has to throw, but the exact cause is left open.
    EXPECT_NE(cause, -1);

    cause = -1;
    try {
        CFile::Remove(tree.WPath("missing"));
    } catch (CFileException* e) {
        cause = e->m_cause;
        EXPECT_EQ(e->m_strFileName, tree.WPath("missing"));
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::fileNotFound);
}

TEST(CFileTest, StatusRemoveAndRename)
{
    TempTree tree;
    // Mode 0444 has no write bit, which is what GetStatus reports as readOnly.
    tree.File("doc", "hello", 0444);
    struct utimbuf times = {1600000000, 1600000000};
    ASSERT_EQ(utime(tree.Path("doc").c_str(), &times), 0);
    tree.Folder("dir");

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(tree.WPath("doc"), status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_mtime.GetTime(), 1600000000);
    EXPECT_EQ(status.m_attribute, CFile::readOnly);
    EXPECT_EQ(status.m_szFullName, tree.WPath("doc"));
    ASSERT_TRUE(CFile::GetStatus(tree.WPath("dir"), status));
    EXPECT_EQ(status.m_attribute, CFile::directory);
    EXPECT_FALSE(CFile::GetStatus(tree.WPath("missing"), status));

    tree.File("plain", "x");
    ASSERT_TRUE(CFile::GetStatus(tree.WPath("plain"), status));
    // A writable plain file reports normal, while the two earlier entries report their own
    // attribute without it.
    EXPECT_EQ(status.m_attribute, CFile::normal);

    CFile::Rename(tree.WPath("plain"), tree.WPath("renamed"));
    EXPECT_TRUE(tree.Exists("renamed"));
    CFile::Remove(tree.WPath("renamed"));
    EXPECT_FALSE(tree.Exists("renamed"));
}

} // namespace
