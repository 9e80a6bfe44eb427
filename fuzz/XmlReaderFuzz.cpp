// The XML document on arbitrary text (the bytes read as UTF-8). Loading either fails
// with an empty document or gives a tree every node of which can be read; the tree
// is walked without recursion, since the nesting is the input's.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/base/CodePage.h"
#include "platform/base/com/Bstr.h"
#include "platform/base/com/CoApi.h"
#include "platform/base/com/ComPtr.h"
#include "platform/net/XmlDom.h"

namespace {

// SysFreeString accepts null, so a string that its getter left unset can be passed here too.
void Free(BSTR text)
{
    SysFreeString(text);
}

// Only the node type and the attribute calls are checked. The results of the name, base name and
// text getters are ignored, as those calls are made to run the readers on each node.
void ReadNode(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    BSTR name = nullptr;
    BSTR base = nullptr;
    DOMNodeType type = NODE_INVALID;
    FuzzCheck(node->get_nodeType(&type) == S_OK, "a node has no type");
    node->get_nodeName(&name);
    node->get_baseName(&base);
    node->get_text(&text);
    Free(text);
    Free(name);
    Free(base);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (node->get_attributes(&attributes) == S_OK && attributes) {
        FuzzCheck(type == NODE_ELEMENT, "a node that is no element has attributes");
        long count = 0;
        attributes->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            FuzzCheck(attributes->get_item(i, &attribute) == S_OK && attribute, "an attribute cannot be read");
            BSTR value = nullptr;
            attribute->get_text(&value);
            Free(value);
        }
    }
}

} // namespace

DYVEX_FUZZ_TARGET(xml_reader)
{
    // The comma expression registers the class and yields true; being a static's initialiser it
    // runs once per process, before the first CoCreateInstance that depends on it.
    static const bool registered = (dyvex::RegisterXmlDocumentClass(), true);
    (void)registered;
    CComPtr<IXMLDOMDocument2> document;
    if (CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                         reinterpret_cast<void**>(&document)) != S_OK)
        return 0;
    // With async off, loadXML has finished when it returns, so the root can be read straight after
    // it.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    // The low bit of the first byte picks the white space mode, and that byte stays part of the
    // text: "<" (0x3C) gives false, a tab (0x09) gives true. The size test keeps an empty input
    // from being read.
    document->put_preserveWhiteSpace(size > 0 && (data[0] & 1) ? VARIANT_TRUE : VARIANT_FALSE);
    const std::wstring wide = dyvex::Utf8ToWide(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // Passing the length keeps characters after an embedded NUL in the string.
    CComBSTR text(static_cast<int>(wide.size()), wide.data());
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = document->loadXML(text, &ok);
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    // Comparing with S_OK matters: loadXML reports a parse failure as S_FALSE, which SUCCEEDED
    // would let through.
    if (hr != S_OK || ok != VARIANT_TRUE) {
        FuzzCheck(!root, "a document that failed to load has an element");
        return 0;
    }
    FuzzCheck(root != nullptr, "a loaded document has no element");

    std::vector<CComPtr<IXMLDOMNode>> pending;
    IXMLDOMNode* top = root;
    pending.emplace_back(top);
    while (!pending.empty()) {
        // The copy holds its own reference, so the node outlives the pop_back that drops the one
        // in the vector.
        CComPtr<IXMLDOMNode> node = pending.back();
        pending.pop_back();
        ReadNode(node);
        CComPtr<IXMLDOMNode> child;
        node->get_firstChild(&child);
        while (child) {
            pending.push_back(child);
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
    }
    return 0;
}
