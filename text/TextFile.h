// CTextFile: one text file read or written in any of the program's encodings. Reading
// detects the encoding from the first 0x80000 bytes (where they are all 7-bit, from the
// text read after them), skips the byte-order mark and hands out the text converted to
// wide characters, block by block or line by line.
// Writing converts wide text to the file's encoding; a file written in full (mode 4)
// only replaces the target when it is closed successfully, so a failed write never
// leaves a damaged file behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinTypes.h"
#include "settings/TextEncoding.h"

typedef int TTextFileMode;
enum : int {
    kTextFileRead = 2,    // "rb": encoding detected, byte-order mark skipped
    kTextFileReadRaw = 3, // "rb": encoding 6, bytes handed out unconverted
    kTextFileWrite = 4,   // the file is replaced when closed
    kTextFileAppend = 5,  // "ab+": no byte-order mark
};

// The block size ReadLine reads with.
constexpr UINT kTextFileLineBlockBytes = 102400;

class CTextFile {
public:
    CTextFile();
    ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Closes what was open first. False for an empty path, a missing file in the read
    // modes, or a file that cannot be opened. Any other mode value reads (mode 2).
    bool Open(LPCWSTR path, TTextFileMode mode);
    // In mode 4 this is when the new file replaces the target: false when that, or any
    // write before it, failed (the target is then as it was). In mode 5 false when a
    // write failed or the file could not be flushed.
    bool Close();
    // Mode 4: drops what was written and leaves the target alone. Otherwise Close.
    void Abort();

    bool IsOpen() const { return m_stream != nullptr || m_writer != nullptr; }
    // No file open, or the stream reached its end (and no bytes of a character cut by
    // the last block are still waiting).
    bool IsEof() const;
    // At the end and ReadLine has handed out all the text.
    bool IsPastHalfBlock() const;
    std::uint64_t GetFileSize() const { return m_fileSize; }
    const CString& GetPath() const { return m_path; }
    TTextFileMode GetMode() const { return m_mode; }
    // Reading: the file's encoding. Writing: the encoding of the text handed in. When
    // the first 0x80000 bytes are all 7-bit and more follow, the reader starts as ANSI
    // and the text read decides: the first bytes beyond 7 bits that form UTF-8 make it
    // UTF-8 without mark, and the file stays so while every later byte does too. The
    // encoding is therefore final once the whole file was read.
    TEncodingType GetEncoding() const { return m_readAgain ? kEncodingAnsi : m_encoding; }
    // True when text already handed out was decoded as UTF-8 and a later byte showed
    // that the file is not UTF-8 after all: its encoding is ANSI, and ReadAgain gives its
    // whole text in that encoding. Until then the reading goes on as UTF-8, whose bytes
    // that are not UTF-8 still come back as themselves (see ReadBlock).
    bool NeedsReadAgain() const { return m_readAgain; }
    // Back to the first byte, reading with the encoding the file turned out to have.
    void ReadAgain();
    TEncodingType GetFileEncoding() const { return m_outputEncoding; }

    // Reads up to byteCount bytes from the current position and converts them: the
    // block holds whole characters only (a character cut by the block's end is kept for
    // the next block) followed by a 0, and stays valid until the next ReadBlock, Seek
    // or the destructor. Returns the number of characters in it, which may include 0
    // characters of the file; 0 at the end of the file or on a read failure. Bytes
    // that are not valid UTF-8 come back as U+DC80 to U+DCFF, which the writer turns
    // back into the same bytes, so such a file is not changed by a load and save.
    int ReadBlock(const wchar_t** block, UINT byteCount);
    // ReadBlock into the caller's characters: out has room for byteCount + 8 of them
    // and receives no terminator. The same characters as ReadBlock, without a copy.
    int ReadBlockTo(wchar_t* out, UINT byteCount);
    // Copies characters up to the delimiter or a 0 character (both consumed, not
    // stored) into buffer, terminated; a line longer than size - 1 comes back in
    // pieces. A last line without delimiter is returned with true. False when nothing
    // is left.
    bool ReadLine(wchar_t* buffer, int size, wchar_t delimiter);

    // Mode 4 only: the encoding written from now on, with its byte-order mark.
    bool WriteBom(TEncodingType encoding);
    // Mode 4 only: records the encoding of the text handed in (always wide text here).
    void SetEncoding(TEncodingType encoding);
    // The encoding written, without a byte-order mark; set it before opening to append.
    void SetFileEncoding(TEncodingType encoding) { m_outputEncoding = encoding; }
    // Writes count characters, converted to the file's encoding. False when the file is
    // not open for writing, the text is empty, or the system reports a failure.
    bool Write(const wchar_t* text, int count);
    bool WriteString(LPCWSTR text);
    // Whether any write failed since the file was opened.
    bool HasWriteError() const { return m_writeError; }
    // The system's error of the first failure of the last Open, Write or Close (0 when
    // none failed), so a caller can say why a save failed.
    DWORD GetError() const { return m_error; }

    // The byte position of the stream (0 when no file is open); in mode 4 the bytes
    // written so far.
    std::uint64_t GetPosition() const;
    // Moves a read stream to offset from SEEK_SET, SEEK_CUR or SEEK_END and returns the
    // new position; the next read starts afresh there. Files being written do not move.
    std::uint64_t Seek(std::int64_t offset, int origin);
    // Back to the first byte, before any byte-order mark.
    void SeekToBegin();

private:
    void ResetReadState();
    // The encoding of the stream just opened for reading, from its first bytes.
    TEncodingType SampleEncoding();
    // While the sample left the encoding open: the encoding a block of read bytes is
    // decoded with, from its bytes beyond 7 bits.
    void SettleOpenEncoding(const BYTE* bytes, std::size_t count, bool final);
    // Room for count bytes in m_raw; the carried bytes stay.
    void ReserveRaw(std::size_t count);
    bool FlushOutput();
    void DecodeBlock(const BYTE* bytes, std::size_t count, bool final);
    // Converts into out, which has room for count + 1 characters; returns how many were
    // made and keeps the bytes of a cut character for the next read.
    std::size_t DecodeInto(const BYTE* bytes, std::size_t count, bool final, wchar_t* out);
    // Reads and converts the next block into the characters out gives (null: m_block).
    std::size_t ReadAndDecode(wchar_t* out, UINT byteCount, bool& failed);

    TEncodingType m_encoding = kEncodingUtf16LE;
    TEncodingType m_outputEncoding = kEncodingUtf16LE;
    TTextFileMode m_mode = kTextFileReadRaw;
    std::uint64_t m_fileSize = 0;
    CString m_path;
    FILE* m_stream = nullptr;
    std::unique_ptr<dyvex::AtomicFileWriter> m_writer;
    std::uint64_t m_written = 0;
    bool m_writeError = false;
    DWORD m_error = 0;
    int m_pendingOddByte = -1; // the odd last byte of a UTF-16 file, written at Close
    std::string m_output; // converted text not yet handed to the system

    // Reading. Positions count characters of converted text from the start.
    std::uint64_t m_readPosition = 0;
    std::uint64_t m_blockBase = 0;
    std::size_t m_blockSize = 0;         // characters in m_block, without its final 0
    std::vector<wchar_t> m_block;
    std::unique_ptr<BYTE[]> m_raw;       // bytes read, after the carried ones
    std::size_t m_rawCapacity = 0;
    std::size_t m_carried = 0;           // bytes of a cut character kept from the last read
    bool m_encodingOpen = false;         // the sample was 7-bit and the file goes on
    bool m_utf8HandedOut = false;        // text beyond 7 bits was decoded as UTF-8
    bool m_readAgain = false;            // see NeedsReadAgain
};

// The size of the file in bytes, 0 when its status cannot be read.
std::uint64_t GetFileLength(LPCWSTR path);
// 3 for UTF-8 with mark, 2 for UTF-16 in either order, 0 otherwise.
int GetBomLength(TEncodingType encoding);
// Swaps the two bytes of each 16-bit unit in place; returns unitCount.
int SwapBytePairs(BYTE* bytes, int unitCount);
