// The XML document object: a read-only DOM made in process through the class table
// (CoCreateInstance of CLSID_DOMDocument for IID_IXMLDOMDocument2).
//
// Reading is deliberately narrow, since the text may come from the network:
// - a document type declaration is skipped whole, so no entity it defines and no
//   external resource it names is ever used; an undeclared reference stays as written;
// - only the five predefined entities and character references are decoded, once;
// - the text may be at most 4 MiB;
// - text that is not well-formed gives VARIANT_FALSE and an empty document.
// Text nodes of white space only are dropped unless preserveWhiteSpace was set before
// loading. Names are taken as written; baseName is the part after the prefix.
//
// Nodes are snapshots of the document they came from: loading new text into the
// document leaves nodes already handed out reading the old tree.
#pragma once

#include <cstddef>

#include "platform/base/com/Dispatch.h"

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
} DOMNodeType;

struct IXMLDOMNamedNodeMap;

// The late-bound half of these interfaces knows no names (Dispatch.h): callers use the
// methods directly.
struct IXMLDOMNode : public IDispatch {
    // "#text", "#cdata-section", "#comment", "#document" for those nodes; the name as
    // written otherwise.
    STDMETHOD(get_nodeName)(BSTR* name) = 0;
    // The local name: the name after its prefix; empty for nodes without a name.
    STDMETHOD(get_baseName)(BSTR* nameString) = 0;
    STDMETHOD(get_nodeType)(DOMNodeType* type) = 0;
    // An element's or document's character data and that of all its descendants in
    // document order; an attribute's value; a text, comment or instruction's content.
    STDMETHOD(get_text)(BSTR* text) = 0;
    // Elements only; S_FALSE and null for other nodes.
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributeMap) = 0;
    // S_FALSE and null when there is none.
    STDMETHOD(get_firstChild)(IXMLDOMNode** childNode) = 0;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** nextSibling) = 0;
};
DYVEX_DECLARE_UUID(IXMLDOMNode, "{2933BF80-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMNamedNodeMap : public IDispatch {
    STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) = 0;
    STDMETHOD(get_length)(long* listLength) = 0;
};
DYVEX_DECLARE_UUID(IXMLDOMNamedNodeMap, "{2933BF83-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMElement : public IXMLDOMNode {};
DYVEX_DECLARE_UUID(IXMLDOMElement, "{2933BF86-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMDocument : public IXMLDOMNode {
    // S_FALSE and null for an empty document.
    STDMETHOD(get_documentElement)(IXMLDOMElement** documentElement) = 0;
    // Loading is always synchronous; the setting is accepted and kept.
    STDMETHOD(put_async)(VARIANT_BOOL isAsync) = 0;
    // External resources are never fetched; the setting is accepted and kept.
    STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) = 0;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL isPreserving) = 0;
    // S_OK and VARIANT_TRUE when the text was read; S_FALSE and VARIANT_FALSE when it
    // is not well-formed or too long, the document then being empty.
    STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
};
DYVEX_DECLARE_UUID(IXMLDOMDocument, "{2933BF81-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMDocument2 : public IXMLDOMDocument {};
DYVEX_DECLARE_UUID(IXMLDOMDocument2, "{2933BF95-7B36-11D2-B20E-00C04F983E60}");

#define IID_IXMLDOMNode __uuidof(IXMLDOMNode)
#define IID_IXMLDOMNamedNodeMap __uuidof(IXMLDOMNamedNodeMap)
#define IID_IXMLDOMElement __uuidof(IXMLDOMElement)
#define IID_IXMLDOMDocument __uuidof(IXMLDOMDocument)
#define IID_IXMLDOMDocument2 __uuidof(IXMLDOMDocument2)

// The version-independent document class.
DEFINE_GUID(CLSID_DOMDocument, 0xF6D90F11, 0x9C73, 0x11D3, 0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4);

namespace dyvex {
// The library puts the document class in the process's class table when it is loaded;
// calling RegisterXmlDocumentClass again does nothing more. The program calls it once
// at start, which also keeps the link to this library. Revoking takes the class out,
// for tests of callers that must cope without it.
void RegisterXmlDocumentClass();
void RevokeXmlDocumentClass();
// The most text loadXML accepts, in bytes of UTF-8.
constexpr std::size_t kXmlDocumentMaxBytes = 4u << 20;
} // namespace dyvex
