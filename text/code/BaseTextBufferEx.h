// The common base of the compare buffers: a text buffer tied to its compare document
// and to the tree of code sections parsed from its text.
#pragma once

#include <memory>
#include <optional>

#include "parse/CodeObject.h"
#include "parse/CodeParser.h"
#include "parse/LanguageRecord.h"
#include "text/BaseTextBuffer.h"

class CBaseMergeDoc;

class CBaseTextBufferEx : public CBaseTextBuffer {
public:
    // The document is not owned and may be null (a buffer used on its own).
    explicit CBaseTextBufferEx(CBaseMergeDoc* document);
    ~CBaseTextBufferEx() override;

    CBaseMergeDoc* GetDocument() const { return m_pDocument; }
    void SetLanguageRecord(const TLanguageRecord* record) { m_pLanguage = record; }
    const TLanguageRecord* GetLanguageRecord() const { return m_pLanguage; }

    // --- Tree ------------------------------------------------------------------------
    CCodeObject* GetRootObject() const { return m_pRoot; }
    // Deletes the whole tree.
    void DeleteCodeRoot();
    // Takes ownership; a root held before is deleted.
    void SetRootObject(CCodeObject* root);

    // Builds the tree of the whole buffer. A failure is told to the user and leaves the
    // buffer without a root; nothing escapes. An empty buffer has no root and succeeds.
    virtual bool ParseCodeStructure();
    // Parses the text lines [first, last] into objects with absolute positions.
    virtual bool ParseLineRange(int firstLine, int lastLine, TCodeObjectVector& objects,
                                const TLanguageRecord* record);

    // The parse options to use instead of reading the settings: a parse on a worker
    // takes a copy made on the user-interface thread, since the settings are not
    // shared between threads.
    void SetParseOptions(const TCodeParseOptions& options) { m_parseOptions = options; }
    void ClearParseOptions() { m_parseOptions.reset(); }

    // The buffer's text lines as the tree reads them.
    const ICodeLineSource& GetLineSource() const { return m_lineSource; }

private:
    class CLineSource : public ICodeLineSource {
    public:
        explicit CLineSource(const CBaseTextBufferEx& buffer) : m_buffer(buffer) {}
        LPCWSTR GetLineText(int line) const override;
        int GetLineLength(int line) const override;

    private:
        const CBaseTextBufferEx& m_buffer;
    };

    CBaseMergeDoc* m_pDocument;
    const TLanguageRecord* m_pLanguage = nullptr;
    CCodeObject* m_pRoot = nullptr; // owned
    std::optional<TCodeParseOptions> m_parseOptions;
    CLineSource m_lineSource{*this};
};

// The worker-thread entry of a buffer's parse: the parameter is the buffer. Always 0;
// the outcome shows in the buffer's tree.
UINT ParseBufferThreadProc(LPVOID buffer);

// The message of a parse failure that carries no text of its own.
inline constexpr const wchar_t* PARSE_UNKNOWN_ERROR_TEXT = L"Unknown Error while parsing file content!";
