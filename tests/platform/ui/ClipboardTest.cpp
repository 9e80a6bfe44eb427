// Clipboard formats published as the MIME data other programs read, and read back.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstring>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;

namespace {

// Puts data on the clipboard with the Windows calls, then checks both the QMimeData that Qt holds
// for other programs and what the Windows calls read back. One test goes the other way and starts
// from data set through Qt. Writing means open, empty, set, close, and the MIME data is examined
// after the close. Blocks given to SetClipboardData belong to the clipboard from then on, so the
// tests do not free them, and the two read helpers copy the contents out and leave the handle
// alone.
HGLOBAL WideBlock(const wchar_t* text)
{
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(h), text, bytes);
    GlobalUnlock(h);
    return h;
}

// The CString copies up to the NUL while the block is locked, so the result stays valid after the
// unlock and after the clipboard closes.
CString ReadWide(HANDLE h)
{
    CString s(static_cast<LPCWSTR>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

DWORD ReadDword(HANDLE h)
{
    DWORD v = 0;
    std::memcpy(&v, GlobalLock(h), sizeof(v));
    GlobalUnlock(h);
    return v;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestHarness::Get(); }
    // The id is assigned at run time from the format's name, so it cannot be a constant.
    const UINT dropEffect = RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT);
};

TEST_F(ClipboardTest, TextRoundTripsAsUtf8AndAsAnsi)
{
    // The accented letter exists in the ANSI code page and the Chinese one does not, so the
    // CF_TEXT check covers both a converted and a replaced character.
    const wchar_t* text = L"h\u00e9llo \u4e2d\nline";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // one at a time
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(text)), nullptr);
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data("text/plain;charset=utf-8"), QString::fromWCharArray(text).toUtf8());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // CF_TEXT was not set; it is offered because it can be converted from the Unicode text.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), CString(text));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "h\xe9llo ?\nline");
    GlobalUnlock(ansi);
    // Enumeration starts from 0, takes the last format to find the next, and returns 0 at the end.
    // The format that was set comes before the converted one.
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    CloseClipboard();
}

TEST_F(ClipboardTest, FileListsCarryCutOrCopyForFileManagers)
{
    // The space and the accents check that paths are escaped in the file URLs and restored on
    // reading: "a b.txt" is published as "a%20b.txt".
    const std::vector<CString> paths = {L"/tmp/a b.txt", L"/tmp/\u00e9t\u00e9/c"};
    for (DWORD effect : {DWORD(DROPEFFECT_MOVE), DWORD(DROPEFFECT_COPY)}) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_HDROP, reinterpret_cast<HANDLE>(dyvex::BuildHDrop(paths, POINT{0, 0})));
        HGLOBAL e = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        std::memcpy(GlobalLock(e), &effect, sizeof(effect));
        GlobalUnlock(e);
        SetClipboardData(dropEffect, e);
        CloseClipboard();

        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(m->hasUrls());
        EXPECT_EQ(m->urls().value(0).toLocalFile(), QStringLiteral("/tmp/a b.txt"));
        const QByteArray gnome = m->data("x-special/gnome-copied-files");
        // The first line of this format tells a file manager what to do: a move effect gives
        // "cut", a copy effect "copy".
        EXPECT_TRUE(gnome.startsWith(effect == DROPEFFECT_MOVE ? "cut\nfile:///tmp/a%20b.txt" : "copy\nfile://"));

        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE drop = GetClipboardData(CF_HDROP);
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(dyvex::ReadHDrop(reinterpret_cast<HDROP>(drop)), paths);
        EXPECT_EQ(ReadDword(GetClipboardData(dropEffect)), effect);
        CloseClipboard();
    }
}

TEST_F(ClipboardTest, ForeignFileListsWithoutAMarkerAreACopy)
{
    auto* m = new QMimeData;
    m->setUrls({QUrl::fromLocalFile(QStringLiteral("/srv/x"))});
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(m);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(ReadDword(GetClipboardData(dropEffect)), static_cast<DWORD>(DROPEFFECT_COPY));
    UINT n = 0;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        ++n;
    EXPECT_EQ(n, 2u);  // the list and its effect
    CloseClipboard();
}

}  // namespace

namespace {

// A bitmap placed as CF_BITMAP reaches the desktop clipboard as an image and reads back
// as a bitmap with the same pixels; the clipboard owns and frees both handles.
TEST_F(ClipboardTest, BitmapsTravelAsImages)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 3, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 4, 3, RGB(10, 20, 30));
    // One pixel in the bottom right corner differs from the rest, so an image that came back
    // flipped or mirrored would fail.
    dc.SetPixel(3, 2, RGB(200, 0, 0));
    // The bitmap has to leave the device context before its handle is handed over.
    dc.SelectObject(old);

    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // Detach stops the CBitmap's destructor from deleting a handle that now belongs to the
    // clipboard.
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap.Detach()), nullptr);
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* published = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(published, nullptr);
    ASSERT_TRUE(published->hasImage());
    const QImage image = qvariant_cast<QImage>(published->imageData());
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(QColor(image.pixel(3, 2)), QColor(200, 0, 0));

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    HANDLE back = GetClipboardData(CF_BITMAP);
    ASSERT_NE(back, nullptr);
    CDC reader;
    reader.CreateCompatibleDC(nullptr);
    // The raw handle is selected without a CBitmap around it, so nothing here deletes the
    // clipboard's bitmap.
    HGDIOBJ was = ::SelectObject(reader.GetSafeHdc(), back);
    EXPECT_EQ(reader.GetPixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(reader.GetPixel(3, 2), RGB(200, 0, 0));
    ::SelectObject(reader.GetSafeHdc(), was);
    ASSERT_TRUE(CloseClipboard());
}

} // namespace
