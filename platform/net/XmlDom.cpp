/*
 * Parses XML text into a pugixml tree and lets callers read it through COM DOM interfaces. A
 * Document starts empty, loadXML gives it a checked tree, and the navigation methods then wrap
 * nodes and attributes in small objects made on demand. Each wrapper shares ownership of the tree
 * it reads, so it stays usable after its document is released or loaded again. Documents are
 * created by a class factory that registers itself during static initialization and is withdrawn
 * by RevokeXmlDocumentClass.
 */
#include "platform/net/XmlDom.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/base/CodePage.h"
#include "platform/base/com/CoApi.h"

namespace {

// One parsed document. Wrappers reach it through a pointer to const, and loadXML swaps in a new
// Tree instead of editing this one, so handles into it never see their nodes change.
struct Tree {
    pugi::xml_document doc;
};
using TreePtr = std::shared_ptr<const Tree>;

// Hands the caller a new BSTR to free. The null check on out lives here, so the string getters
// need none of their own. Empty text still allocates a zero-length string, so a null result means
// only that memory ran out.
HRESULT PutString(BSTR* out, const std::wstring& text)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::wstring Wide(const char* utf8)
{
    return dyvex::Utf8ToWide(std::string(utf8 ? utf8 : ""));
}

// Drops everything up to the first colon: "xs:element" gives "element", "a:b:c" gives "b:c", and a
// name without a colon is kept whole.
std::wstring LocalName(const char* qualified)
{
    std::string_view name(qualified ? qualified : "");
    std::size_t colon = name.find(':');
    if (colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    return dyvex::Utf8ToWide(std::string(name));
}

// The character data below a node in document order, walked without recursion so the
// depth of the document cannot exhaust the stack.
std::string DescendantText(pugi::xml_node top)
{
    // For <a>x<b>y</b>z</a> the walk takes x, steps to b, goes down to y, climbs back to b, steps
    // to z and stops on reaching a, giving "xyz". Comments and processing instructions add
    // nothing.
    std::string text;
    pugi::xml_node cur = top.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata)
            text += cur.value();
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until a node has a next sibling. The test against top must come before the
        // sibling is used, or the walk would run on into text that follows top.
        while (cur && cur != top && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == top)
            break;
        cur = cur.next_sibling();
    }
    return text;
}

DOMNodeType TypeOf(pugi::xml_node n)
{
    switch (n.type()) {
    case pugi::node_element: return NODE_ELEMENT;
    case pugi::node_pcdata: return NODE_TEXT;
    case pugi::node_cdata: return NODE_CDATA_SECTION;
    case pugi::node_comment: return NODE_COMMENT;
    case pugi::node_pi:
    case pugi::node_declaration: return NODE_PROCESSING_INSTRUCTION;
    case pugi::node_document: return NODE_DOCUMENT;
    case pugi::node_doctype: return NODE_DOCUMENT_TYPE;
    default: return NODE_INVALID;
    }
}

// The reference count and the late-bound half shared by every object here.
template <class Interface>
class DomObject : public Interface {
public:
    // Virtual because Release deletes through this base, and the derived members, among them the
    // share of the tree, must be destroyed too.
    virtual ~DomObject() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local, since m_refs is gone once the object has deleted
        // itself.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    // No name resolves and Invoke finds no member, so callers have to use the interface methods
    // directly; late binding by name fails.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Starts at 1: whoever creates an object already owns a reference and passes it on or releases
    // it, without a further AddRef.
    std::atomic<ULONG> m_refs{1};
};

// What the node methods read: a node of the tree, or an attribute of one.
struct NodeRef {
    // The pugixml handles below are bare pointers into this tree and are valid only while it is
    // held.
    TreePtr tree;
    pugi::xml_node node;
    // Empty for a plain node. For an attribute, node still names the owning element, so readers
    // must test attribute first or they would report the element instead.
    pugi::xml_attribute attribute;
};

// Declared ahead because NodeMethods makes nodes, while Node itself derives from NodeMethods.
HRESULT HandOut(IXMLDOMNode* made, IXMLDOMNode** out);
IXMLDOMNode* MakeNode(NodeRef ref);

class AttributeMap final : public DomObject<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(TreePtr tree, pugi::xml_node element) : m_tree(std::move(tree))
    {
        // Copies the handles into a vector so that get_item can index them directly; pugixml keeps
        // attributes as a linked list.
        for (pugi::xml_attribute a : element.attributes())
            m_attributes.push_back(a);
        m_element = element;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, __uuidof(IDispatch)) &&
            !IsEqualIID(riid, IID_IXMLDOMNamedNodeMap))
            return E_NOINTERFACE;
        *ppv = static_cast<IXMLDOMNamedNodeMap*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP get_item(long index, IXMLDOMNode** listItem) override
    {
        if (!listItem)
            return E_POINTER;
        *listItem = nullptr;
        // With two attributes, 0 and 1 are valid; -1 and 2 give S_FALSE and a null item.
        if (index < 0 || static_cast<std::size_t>(index) >= m_attributes.size())
            return S_FALSE;
        return HandOut(MakeNode({m_tree, m_element, m_attributes[static_cast<std::size_t>(index)]}), listItem);
    }
    STDMETHODIMP get_length(long* listLength) override
    {
        if (!listLength)
            return E_POINTER;
        *listLength = static_cast<long>(m_attributes.size());
        return S_OK;
    }

private:
    TreePtr m_tree;
    pugi::xml_node m_element;
    std::vector<pugi::xml_attribute> m_attributes;
};

// The node methods, over whatever NodeRef the derived class reads.
template <class Interface>
class NodeMethods : public DomObject<Interface> {
public:
    STDMETHODIMP get_nodeName(BSTR* name) override
    {
        NodeRef r = Ref();
        if (r.attribute)
            return PutString(name, Wide(r.attribute.name()));
        // Nodes without a name of their own get the fixed DOM names; elements keep their prefix
        // here, unlike in get_baseName.
        switch (r.node.type()) {
        case pugi::node_pcdata: return PutString(name, L"#text");
        case pugi::node_cdata: return PutString(name, L"#cdata-section");
        case pugi::node_comment: return PutString(name, L"#comment");
        case pugi::node_document: return PutString(name, L"#document");
        default: return PutString(name, Wide(r.node.name()));
        }
    }
    STDMETHODIMP get_baseName(BSTR* nameString) override
    {
        NodeRef r = Ref();
        if (r.attribute)
            return PutString(nameString, LocalName(r.attribute.name()));
        switch (r.node.type()) {
        case pugi::node_element: return PutString(nameString, LocalName(r.node.name()));
        case pugi::node_pi: return PutString(nameString, Wide(r.node.name()));
        // Text, comments and the document have no base name, so they answer with an empty string
        // and S_OK.
        default: return PutString(nameString, L"");
        }
    }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override
    {
        if (!type)
            return E_POINTER;
        NodeRef r = Ref();
        *type = r.attribute ? NODE_ATTRIBUTE : TypeOf(r.node);
        return S_OK;
    }
    STDMETHODIMP get_text(BSTR* text) override
    {
        NodeRef r = Ref();
        if (r.attribute)
            return PutString(text, Wide(r.attribute.value()));
        // Elements and documents hold no text themselves, so it is gathered from below them; text,
        // CDATA, comments and processing instructions return their own value.
        if (r.node.type() == pugi::node_element || r.node.type() == pugi::node_document)
            return PutString(text, dyvex::Utf8ToWide(DescendantText(r.node)));
        return PutString(text, Wide(r.node.value()));
    }
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributeMap) override
    {
        if (!attributeMap)
            return E_POINTER;
        *attributeMap = nullptr;
        NodeRef r = Ref();
        // S_FALSE with a null map means the node is not an element. An element without attributes
        // gets a map of length 0 and S_OK.
        if (r.attribute || r.node.type() != pugi::node_element)
            return S_FALSE;
        *attributeMap = new AttributeMap(r.tree, r.node);
        return S_OK;
    }
    STDMETHODIMP get_firstChild(IXMLDOMNode** childNode) override
    {
        if (!childNode)
            return E_POINTER;
        *childNode = nullptr;
        NodeRef r = Ref();
        if (r.attribute || !r.node.first_child())
            return S_FALSE;
        // A new wrapper is made on each call, so asking twice for the same child gives two
        // different pointers; they cannot be compared to tell whether nodes are the same.
        return HandOut(MakeNode({r.tree, r.node.first_child(), {}}), childNode);
    }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** nextSibling) override
    {
        if (!nextSibling)
            return E_POINTER;
        *nextSibling = nullptr;
        NodeRef r = Ref();
        if (r.attribute || !r.node.next_sibling())
            return S_FALSE;
        return HandOut(MakeNode({r.tree, r.node.next_sibling(), {}}), nextSibling);
    }

protected:
    virtual NodeRef Ref() const = 0;
};

class Node final : public NodeMethods<IXMLDOMElement> {
public:
    explicit Node(NodeRef ref) : m_ref(std::move(ref)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // One class wraps every kind of node, so the element interface is granted only when the
        // wrapped node really is an element, not an attribute, text or comment.
        bool element = !m_ref.attribute && m_ref.node.type() == pugi::node_element;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, __uuidof(IDispatch)) &&
            !IsEqualIID(riid, IID_IXMLDOMNode) && !(element && IsEqualIID(riid, IID_IXMLDOMElement)))
            return E_NOINTERFACE;
        *ppv = static_cast<IXMLDOMElement*>(this);
        AddRef();
        return S_OK;
    }

protected:
    NodeRef Ref() const override { return m_ref; }

private:
    NodeRef m_ref;
};

IXMLDOMNode* MakeNode(NodeRef ref)
{
    return new Node(std::move(ref));
}

// Passes on the reference the new object was born with, so no AddRef is needed. Callers have
// already checked out for null.
HRESULT HandOut(IXMLDOMNode* made, IXMLDOMNode** out)
{
    *out = made;
    return S_OK;
}

// The checks pugixml leaves to its caller: one root element, nothing but white space
// beside it, and no attribute twice in one element. Walked without recursion.
bool WellFormed(const pugi::xml_document& doc)
{
    int roots = 0;
    for (pugi::xml_node top : doc.children()) {
        if (top.type() == pugi::node_element)
            ++roots;
        else if (top.type() == pugi::node_cdata)
            return false;
        else if (top.type() == pugi::node_pcdata &&
                 std::string_view(top.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
            return false;
    }
    // Parsing as a fragment accepts text with no root at all, so zero roots must be refused here
    // as well as two.
    if (roots != 1)
        return false;
    pugi::xml_node cur = doc.first_child();
    std::set<std::string_view> names;
    while (cur) {
        if (cur.type() == pugi::node_element && cur.first_attribute()) {
            // Names must be unique only within one element: <a x="1"><b x="2"/></a> passes, <a
            // x="1" x="2"/> fails. They are compared as written, prefix included.
            names.clear();
            for (pugi::xml_attribute a : cur.attributes())
                if (!names.insert(a.name()).second)
                    return false;
        }
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // After the last node the climb passes through the document itself, which has neither
        // sibling nor parent, so cur becomes null and the outer loop ends.
        while (cur && !cur.next_sibling())
            cur = cur.parent();
        if (cur)
            cur = cur.next_sibling();
    }
    return true;
}

class Document final : public NodeMethods<IXMLDOMDocument2> {
public:
    // Begins with an empty tree so that m_tree is never null; the methods use it unchecked, and
    // loadXML keeps that true.
    Document() : m_tree(std::make_shared<Tree>()) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, __uuidof(IDispatch)) &&
            !IsEqualIID(riid, IID_IXMLDOMNode) && !IsEqualIID(riid, IID_IXMLDOMDocument) &&
            !IsEqualIID(riid, IID_IXMLDOMDocument2))
            return E_NOINTERFACE;
        *ppv = static_cast<IXMLDOMDocument2*>(this);
        AddRef();
        return S_OK;
    }

    STDMETHODIMP get_documentElement(IXMLDOMElement** documentElement) override
    {
        if (!documentElement)
            return E_POINTER;
        *documentElement = nullptr;
        // Finds no root before the first successful load or after a failed one, and the caller
        // then gets S_FALSE and null.
        pugi::xml_node root = m_tree->doc.document_element();
        if (!root)
            return S_FALSE;
        *documentElement = new Node({m_tree, root, {}});
        return S_OK;
    }
    STDMETHODIMP put_async(VARIANT_BOOL isAsync) override
    {
        m_async = isAsync;
        return S_OK;
    }
    STDMETHODIMP put_resolveExternals(VARIANT_BOOL isResolving) override
    {
        m_resolveExternals = isResolving;
        return S_OK;
    }
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL isPreserving) override
    {
        // Any nonzero value turns this on. It is read by loadXML, so it affects the next load and
        // not a tree already parsed.
        m_preserveWhiteSpace = isPreserving != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) override
    {
        if (!isSuccessful)
            return E_POINTER;
        *isSuccessful = VARIANT_FALSE;
        // The old content is dropped before anything can fail, so a refused text leaves the
        // document empty rather than showing the previous one. Wrappers handed out earlier keep
        // the old tree.
        m_tree = std::make_shared<Tree>();
        UINT length = SysStringLen(bstrXML);
        // Every character takes at least one byte, so a longer text cannot fit.
        if (length > dyvex::kXmlDocumentMaxBytes)
            return S_FALSE;
        std::string text = dyvex::WideToUtf8(bstrXML, static_cast<int>(length));
        // The size must be checked again after conversion, because UTF-8 can take more bytes than
        // there were characters: ten euro signs become 30 bytes.
        if (text.size() > dyvex::kXmlDocumentMaxBytes)
            return S_FALSE;

        // No parse_doctype: the declaration is skipped whole, entity definitions and all.
        // As a fragment, text outside the root element is kept, so WellFormed sees it.
        unsigned options = pugi::parse_fragment | pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
                           pugi::parse_comments | pugi::parse_pi;
        // Without this flag pugixml drops text nodes made only of white space, so <a> <b>x</b></a>
        // reads as "x" and not " x".
        if (m_preserveWhiteSpace)
            options |= pugi::parse_ws_pcdata;
        // Parsed into a separate tree that replaces m_tree only after both checks pass, so a
        // half-parsed document is never visible. load_buffer copies its input, so text may go out
        // of scope afterwards.
        auto tree = std::make_shared<Tree>();
        pugi::xml_parse_result result = tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
        if (!result || !WellFormed(tree->doc))
            return S_FALSE;
        m_tree = std::move(tree);
        *isSuccessful = VARIANT_TRUE;
        return S_OK;
    }

protected:
    NodeRef Ref() const override { return {m_tree, m_tree->doc, {}}; }

private:
    TreePtr m_tree;
    VARIANT_BOOL m_async = VARIANT_TRUE;
    VARIANT_BOOL m_resolveExternals = VARIANT_FALSE;
    bool m_preserveWhiteSpace = false;
};

class DocumentFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        // No AddRef is needed: the factory is a static object whose counts are constants, and
        // Release never deletes it.
        return S_OK;
    }
    // The factory lives as long as the library.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* document = new Document;
        HRESULT hr = document->QueryInterface(riid, ppv);
        // Drops the creation reference. On success the one added by QueryInterface remains for the
        // caller; if the interface was refused, the count reaches 0 and the document is deleted.
        document->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

DocumentFactory g_factory;
std::mutex g_registrationLock;
DWORD g_cookie = 0;

// Must stay below g_factory, g_registrationLock and g_cookie: objects in one source file are
// initialized in order of definition, and this constructor uses all three.
const struct RegisterAtLoad {
    RegisterAtLoad() { dyvex::RegisterXmlDocumentClass(); }
} g_registerAtLoad;

} // namespace

namespace dyvex {

void RegisterXmlDocumentClass()
{
    std::lock_guard<std::mutex> guard(g_registrationLock);
    // A cookie of 0 means not registered, so calling again while registered does nothing.
    if (g_cookie == 0)
        CoRegisterClassObject(CLSID_DOMDocument, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_cookie);
}

void RevokeXmlDocumentClass()
{
    std::lock_guard<std::mutex> guard(g_registrationLock);
    if (g_cookie != 0)
        CoRevokeClassObject(g_cookie);
    // Clearing the cookie lets a later RegisterXmlDocumentClass register the factory again, and
    // makes a second revoke harmless.
    g_cookie = 0;
}

} // namespace dyvex
