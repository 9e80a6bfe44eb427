/*
 * Reads XML text or a file into a tree of CXML nodes and searches it by element name. LoadFile
 * reads a bounded number of bytes, decodes them and passes the text to LoadText, which runs a
 * CXmlParser over it. The parser moves one position, m_Pos, through the text: Parse finds the
 * root's "<", then ParseElement fills the node and calls itself for child elements. A parent owns
 * its children through unique_ptr; the pointer back to the parent owns nothing.
 */
#include "app/XmlReader.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "settings/TextEncoding.h"

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Characters outside this list pass, so "ns:a-b" is read as one name with its prefix.
bool IsNameChar(wchar_t c)
{
    return c && !IsSpace(c) && c != L'/' && c != L'>' && c != L'=' && c != L'<' && c != L'"' && c != L'\'';
}

CString Trimmed(const std::wstring& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return CString(text.substr(begin, end - begin).c_str());
}

// UTF-8 (with or without its mark) when the bytes are that, else one character per
// byte, as older description files were written in a single-byte code page.
CString DecodeBytes(const std::string& bytes)
{
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const char* data = bytes.data() + skip;
    // The cast holds because LoadFile passes on at most kMaxInputChars * 4 bytes, which is
    // 4,194,304.
    const int count = static_cast<int>(bytes.size() - skip);
    if (IsUtf8Text(reinterpret_cast<const BYTE*>(data), count, true))
        return CString(dyvex::Utf8ToWide(data, count).c_str());
    std::wstring wide;
    // The step through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9 even
    // where char is signed.
    for (int i = 0; i < count; ++i)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
    return CString(wide.c_str());
}

} // namespace

// A recursive-descent reader over the whole text; depth is bounded, so the recursion is.
class CXmlParser {
public:
    explicit CXmlParser(const std::wstring& text) : m_Text(text) {}

    // The first element named rootName (any element when empty) at any depth.
    bool Parse(CXML& root, const CString& rootName)
    {
        // A tag that is not the wanted root is entered, not skipped with its content: looking for
        // b in "<a><b>", the loop passes the tag of a and stops at b. The root counts as depth 1
        // however deep it lies in the file.
        while (SkipToTag()) {
            if (SkipMarkup())
                continue;
            if (Peek(1) == L'/') { // a stray end tag before the root
                Skip(L'>');
                continue;
            }
            const size_t start = m_Pos;
            CString name = ReadName(m_Pos + 1);
            if (rootName.IsEmpty() || name == rootName) {
                m_Pos = start;
                return ParseElement(root, 1);
            }
            // Not the root: step into it, so that a named root is found at any depth.
            m_Pos = start + 1;
            Skip(L'>');
        }
        return false;
    }

    bool TooDeep() const { return m_TooDeep; }

private:
    // Gives a null character past the end, so the callers' look-ahead needs no length check of its
    // own.
    wchar_t Peek(size_t ahead = 0) const
    {
        return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : L'\0';
    }
    // Near the end the shorter rest compares unequal. m_Pos must not exceed the text's size,
    // because compare throws beyond it.
    bool StartsWith(const wchar_t* s) const { return m_Text.compare(m_Pos, wcslen(s), s) == 0; }
    // Moves past the next occurrence of c; to the end when there is none.
    void Skip(wchar_t c)
    {
        size_t at = m_Text.find(c, m_Pos);
        m_Pos = at == std::wstring::npos ? m_Text.size() : at + 1;
    }
    void SkipPast(const wchar_t* s)
    {
        size_t at = m_Text.find(s, m_Pos);
        m_Pos = at == std::wstring::npos ? m_Text.size() : at + wcslen(s);
    }
    bool SkipToTag()
    {
        size_t at = m_Text.find(L'<', m_Pos);
        m_Pos = at == std::wstring::npos ? m_Text.size() : at;
        return at != std::wstring::npos;
    }
    CString ReadName(size_t from) const
    {
        size_t end = from;
        while (end < m_Text.size() && IsNameChar(m_Text[end]))
            ++end;
        return CString(m_Text.substr(from, end - from).c_str());
    }

    // At a "<": comments, declarations, processing instructions and the document type
    // (with its internal subset) are passed over. CDATA is not markup.
    bool SkipMarkup()
    {
        if (StartsWith(L"<!--"))
            SkipPast(L"-->");
        else if (StartsWith(L"<?"))
            SkipPast(L"?>");
        else if (StartsWith(L"<!DOCTYPE")) {
            // A "[" before the first ">" opens an internal subset, whose declarations contain ">"
            // themselves. In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the position first goes past "]",
            // so the ">" found next is the one that closes the document type.
            size_t bracket = m_Text.find(L'[', m_Pos), close = m_Text.find(L'>', m_Pos);
            if (bracket != std::wstring::npos && bracket < close) {
                m_Pos = bracket;
                SkipPast(L"]");
            }
            Skip(L'>');
        } else if (StartsWith(L"<!") && !StartsWith(L"<![CDATA["))
            Skip(L'>');
        else
            return false;
        return true;
    }

    // At the "<" of a start tag.
    bool ParseElement(CXML& node, int depth)
    {
        // The root comes in as 1, so 64 nested levels are read and the 65th fails. That false
        // travels up through the recursion until LoadText drops the whole tree.
        if (depth > CXML::kMaxDepth) {
            m_TooDeep = true;
            return false;
        }
        node.Clear();
        node.m_Name = ReadName(m_Pos + 1);
        m_Pos += 1 + node.m_Name.GetLength();
        // Attributes, each value in double or single quotes; a value without quotes
        // ends the attributes and the rest of the tag is passed over.
        bool empty = false;
        for (;;) {
            while (IsSpace(Peek()))
                ++m_Pos;
            wchar_t c = Peek();
            if (!c)
                return true; // the file ends inside the tag: keep what was read
            if (c == L'>') {
                ++m_Pos;
                break;
            }
            if (c == L'/' && Peek(1) == L'>') {
                m_Pos += 2;
                empty = true;
                break;
            }
            CString name = ReadName(m_Pos);
            m_Pos += name.GetLength();
            while (IsSpace(Peek()))
                ++m_Pos;
            size_t valueStart = m_Pos + 1;
            while (valueStart < m_Text.size() && IsSpace(m_Text[valueStart]))
                ++valueStart;
            const wchar_t quote = valueStart < m_Text.size() ? m_Text[valueStart] : L'\0';
            if (name.IsEmpty() || Peek() != L'=' || (quote != L'"' && quote != L'\'')) {
                // Not an attribute we can read: the rest of the tag is passed over.
                SkipTagRest();
                // SkipTagRest stops just after ">", which puts the "/" of a self-closing tag two
                // places back. Without this test "<a b=1/>" would count as open and take its
                // following siblings as children.
                empty = m_Pos >= 2 && m_Text[m_Pos - 2] == L'/';
                break;
            }
            size_t close = m_Text.find(quote, valueStart + 1);
            if (close == std::wstring::npos)
                return true;
            node.AddAttribute(name,
                              CXML::DecodeEntities(m_Text.substr(valueStart + 1, close - valueStart - 1).c_str()));
            m_Pos = close + 1;
        }
        if (empty)
            return true;

        std::wstring text;
        for (;;) {
            size_t lt = m_Text.find(L'<', m_Pos);
            size_t end = lt == std::wstring::npos ? m_Text.size() : lt;
            text += CXML::DecodeEntities(m_Text.substr(m_Pos, end - m_Pos).c_str()).GetString();
            m_Pos = end;
            if (lt == std::wstring::npos)
                break; // the file ends inside the element: keep what was read
            if (StartsWith(L"<![CDATA[")) {
                size_t close = m_Text.find(L"]]>", m_Pos);
                size_t stop = close == std::wstring::npos ? m_Text.size() : close;
                // The opening mark is 9 characters long and holds no "]]>", so the end lies at
                // m_Pos + 9 or later and the count cannot fall below zero. The content is not
                // decoded: "&lt;" stays as written.
                text += m_Text.substr(m_Pos + 9, stop - m_Pos - 9);
                m_Pos = close == std::wstring::npos ? m_Text.size() : close + 3;
                continue;
            }
            if (SkipMarkup())
                continue;
            if (Peek(1) == L'/') {
                // Its own end tag, or a stray one, closes the element.
                Skip(L'>');
                break;
            }
            auto child = std::make_unique<CXML>();
            if (!ParseElement(*child, depth + 1))
                return false;
            // A child's text is also part of its parent's: "<a>x<b> y </b>z</a>" gives b the text
            // "y" and a the text "xyz". It must be read before the move below, which empties the
            // pointer.
            text += child->m_Text.GetString();
            node.AddChild(std::move(child));
        }
        node.m_Text = Trimmed(text);
        return true;
    }

    // Past the tag's closing ">", minding quoted runs.
    void SkipTagRest()
    {
        // A ">" inside quotes does not end the tag: in <a b=1 c="x>y"> the last ">" does.
        wchar_t quote = 0;
        while (m_Pos < m_Text.size()) {
            wchar_t c = m_Text[m_Pos++];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == L'"' || c == L'\'') {
                quote = c;
            } else if (c == L'>') {
                return;
            }
        }
    }

    // Held by reference, so the text must outlive the parser, as the local copy in LoadText does.
    const std::wstring& m_Text;
    size_t m_Pos = 0;
    bool m_TooDeep = false;
};

CXML::~CXML()
{
    Clear();
}

bool CXML::LoadText(const CString& text, LPCWSTR rootName)
{
    Clear();
    m_Name = rootName ? rootName : L"";
    if (static_cast<size_t>(text.GetLength()) > kMaxInputChars)
        return false;
    std::wstring whole(text.GetString(), text.GetLength());
    CXmlParser parser(whole);
    // The wanted name is passed as a reference to this node's own m_Name, which ParseElement
    // overwrites. Parse must therefore finish comparing before it calls ParseElement and not use
    // rootName afterwards.
    if (parser.Parse(*this, m_Name))
        return true;
    Clear();
    return false;
}

bool CXML::LoadFile(LPCWSTR path, LPCWSTR rootName)
{
    Clear();
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    // Asks for one byte more than the limit: a file that fills all 4,194,305 bytes is known to be
    // too large and is refused, not cut.
    bytes.resize(kMaxInputChars * 4 + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxInputChars * 4)
        return false;
    return LoadText(DecodeBytes(bytes), rootName);
}

bool CXML::FindText(LPCWSTR name, CString& out, const CXML* start) const
{
    if (!name) {
        out.Empty();
        return false;
    }
    if (!start) {
        out.Empty();
        start = this;
    } else if (start->m_Name == name) {
        out = start->m_Text;
        return true;
    }
    // A child comes before its own descendants, and these before its next sibling: in
    // "<a><b><c>1</c></b><c>2</c></a>" a search for c gives 1. A match without text still returns
    // true, with out empty.
    for (const auto& child : start->m_Children) {
        if (child->m_Name == name) {
            out = child->m_Text;
            return true;
        }
        if (FindText(name, out, child.get()))
            return true;
    }
    return false;
}

void CXML::AddChild(std::unique_ptr<CXML> child)
{
    if (!child)
        return;
    if (child->m_Name.IsEmpty())
        child->m_Name = L"Unknown";
    child->m_pParent = this;
    m_Children.push_back(std::move(child));
}

std::unique_ptr<CXML> CXML::RemoveChild(CXML* child)
{
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it)
        if (it->get() == child) {
            // Ownership is taken before the erase, which would otherwise destroy the node.
            std::unique_ptr<CXML> taken = std::move(*it);
            m_Children.erase(it);
            taken->m_pParent = nullptr;
            return taken;
        }
    return nullptr;
}

void CXML::AddAttribute(const CString& name, const CString& value)
{
    auto it = m_Attributes.begin();
    // Stops at the same name or at the first greater one, which is where a new name belongs: with
    // a and c stored, b goes in before c.
    for (; it != m_Attributes.end(); ++it) {
        int order = it->first.Compare(name);
        if (order == 0) {
            it->second = value;
            return;
        }
        if (order > 0)
            break;
    }
    m_Attributes.insert(it, {name, value});
}

bool CXML::GetAttribute(LPCWSTR name, CString& value) const
{
    for (const auto& [key, v] : m_Attributes)
        if (key == name) {
            value = v;
            return true;
        }
    return false;
}

// The name and the parent pointer are kept: LoadText and ParseElement set the name after this
// call, and a cleared child still belongs to its parent.
void CXML::Clear()
{
    m_Attributes.clear();
    while (!m_Children.empty())
        m_Children.pop_back();
    m_Text.Empty();
}

CString CXML::DecodeEntities(const CString& text)
{
    static const struct {
        const wchar_t* reference;
        wchar_t character;
    } kReferences[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&apos;", L'\''}, {L"&quot;", L'"'}};
    if (text.Find(L'&') < 0)
        return text;
    std::wstring out;
    const wchar_t* p = text.GetString();
    // The position moves past a replaced reference and what it gave is not read again, so
    // "&amp;lt;" becomes "&lt;" and not "<". An "&" that starts none of the five is copied like
    // other characters.
    while (*p) {
        bool replaced = false;
        if (*p == L'&')
            for (const auto& r : kReferences) {
                size_t length = wcslen(r.reference);
                if (wcsncmp(p, r.reference, length) == 0) {
                    out += r.character;
                    p += length;
                    replaced = true;
                    break;
                }
            }
        if (!replaced)
            out += *p++;
    }
    return CString(out.c_str());
}
