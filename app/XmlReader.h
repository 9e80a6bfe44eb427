// The small XML element tree the update check reads the product-description file
// into. It is a reader only, built for files from the network: the input is bounded in
// size and nesting, entity references of the five predefined kinds are decoded, and a
// value is never cut short. Comments, declarations, processing instructions and the
// document type are skipped; CDATA sections are text.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/String.h"

class CXML {
public:
    // Larger input is refused whole rather than read in part.
    static constexpr size_t kMaxInputChars = 1u << 20;
    static constexpr int kMaxDepth = 64;

    CXML() = default;
    ~CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    // Replaces this node by the root element: the one named rootName (the first in
    // document order), or the document element when rootName is null or empty.
    // False, with the node cleared, when the text holds no such element, is too large
    // or nests too deeply; a file that ends inside an element keeps what was read.
    bool LoadText(const CString& text, LPCWSTR rootName = nullptr);
    // The same from a file, decoded by its detected encoding.
    bool LoadFile(LPCWSTR path, LPCWSTR rootName = nullptr);

    // Depth first in document order: without start the children of this node, with it
    // start itself first and then its children. out is emptied first without start.
    bool FindText(LPCWSTR name, CString& out, const CXML* start = nullptr) const;

    const CString& GetName() const { return m_Name; }
    const CString& GetText() const { return m_Text; }
    void SetName(const CString& name) { m_Name = name; }
    CXML* GetParent() const { return m_pParent; }
    size_t ChildCount() const { return m_Children.size(); }
    CXML* Child(size_t index) const { return m_Children[index].get(); }

    // Appends a node (named "Unknown" when it has no name) and takes ownership.
    void AddChild(std::unique_ptr<CXML> child);
    // Takes a child out; null when it is not one of this node's children.
    std::unique_ptr<CXML> RemoveChild(CXML* child);

    // Attributes are unique by name and kept sorted by ordinal comparison of names;
    // adding a name that is there replaces its value.
    void AddAttribute(const CString& name, const CString& value);
    const std::vector<std::pair<CString, CString>>& Attributes() const { return m_Attributes; }
    bool GetAttribute(LPCWSTR name, CString& value) const;

    void Clear();

    // The five predefined references in one pass: what a reference yields never
    // starts another one. Other references stay as written.
    static CString DecodeEntities(const CString& text);

private:
    friend class CXmlParser;
    CString m_Name;
    CString m_Text;
    CXML* m_pParent = nullptr;
    std::vector<std::unique_ptr<CXML>> m_Children;
    std::vector<std::pair<CString, CString>> m_Attributes;
};
