/*
 * Loads XML through the COM document class and checks the tree that comes out. Load creates a
 * document, sets its options, parses the text and hands the root element to Walk, which turns the
 * tree into one string for comparison. Other tests use the interfaces directly, for the size
 * limit, deep nesting and the lifetime of nodes. The class must be registered when a document is
 * created, so the test that revokes it registers it again.
 */
#include "platform/net/XmlDom.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/com/CoApi.h"
#include "platform/base/com/ComPtr.h"

namespace {

// Takes over the string and frees it, so the caller must not use it afterwards. A null BSTR gives
// an empty string.
std::string Text(BSTR b)
{
    std::string s = dyvex::WideToUtf8(std::wstring(b ? b : L"", SysStringLen(b)));
    SysFreeString(b);
    return s;
}

std::string NameOf(IXMLDOMNode* n)
{
    BSTR name = nullptr;
    n->get_nodeName(&name);
    return Text(name);
}

// One node as "name/base{attributes}[text](children)"; other nodes as "name=text".
std::string Walk(IXMLDOMNode* node)
{
    // An element a with one empty child b gives "a/a[](b/b[])". The function calls itself for each
    // child, so its stack use grows with the depth of the tree.
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    BSTR text = nullptr;
    node->get_text(&text);
    if (type != NODE_ELEMENT)
        return NameOf(node) + "=" + Text(text);

    BSTR base = nullptr;
    node->get_baseName(&base);
    std::string out = NameOf(node) + "/" + Text(base);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    EXPECT_EQ(node->get_attributes(&attributes), S_OK);
    long count = 0;
    attributes->get_length(&count);
    if (count > 0) {
        out += "{";
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> a;
            attributes->get_item(i, &a);
            DOMNodeType at = NODE_INVALID;
            a->get_nodeType(&at);
            EXPECT_EQ(at, NODE_ATTRIBUTE);
            BSTR ab = nullptr, av = nullptr;
            a->get_baseName(&ab);
            a->get_text(&av);
            out += i ? "," : "";
            out += NameOf(a) + "/" + Text(ab) + "=" + Text(av);
        }
        out += "}";
    }
    out += '[';
    out += Text(text);
    out += ']';
    CComPtr<IXMLDOMNode> child;
    // S_OK means that there is a child; without one the parentheses are left out.
    if (node->get_firstChild(&child) == S_OK) {
        out += "(";
        bool first = true;
        while (child) {
            out += first ? "" : " ";
            out += Walk(child);
            first = false;
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        out += ")";
    }
    return out;
}

CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    return doc;
}

// Loads the text and walks its document element; "refused" when loading fails.
std::string Load(const std::wstring& xml, bool preserveWhiteSpace = false)
{
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    if (!doc)
        return "no document";
    // With asynchronous loading off, the document is complete when loadXML returns.
    doc->put_async(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    doc->put_preserveWhiteSpace(preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE);
    CComBSTR text(static_cast<int>(xml.size()), xml.data());
    // Starts as true, so a refusal proves that loadXML wrote false here.
    VARIANT_BOOL ok = VARIANT_TRUE;
    HRESULT hr = doc->loadXML(text, &ok);
    // A refusal comes with S_FALSE, which FAILED would not catch, and the document then has no
    // root element.
    if (ok == VARIANT_FALSE) {
        EXPECT_EQ(hr, S_FALSE);
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(doc->get_documentElement(&root), S_FALSE);
        EXPECT_EQ(root, nullptr);
        return "refused";
    }
    EXPECT_EQ(hr, S_OK);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(doc->get_documentElement(&root), S_OK);
    return Walk(root);
}

} // namespace

TEST(XmlDom, SnippetsWalkAsExpected)
{
    // The walk begins at the root element, so the declaration and the comment before it in the
    // first case do not show. Decoding once means that "&amp;lt;" becomes "&lt;" and is not
    // decoded further, while "&#65;" and "&#x42;" become A and B.
    struct Case {
        const wchar_t* xml;
        const char* walk;
    } cases[] = {
        // Prolog, comments and namespaces: baseName is the local name.
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n"
         L"<p:root xmlns:p=\"urn:x\" p:a=\"1\" b='2'><p:child>v</p:child><!--c--><?pi data?></p:root>",
         "p:root/root{xmlns:p/p=urn:x,p:a/a=1,b/b=2}[v](p:child/child[v](#text=v) #comment=c pi=data)"},
        // White space between elements is dropped; text is every descendant's, in order.
        {L"<PAD>\n  <Program_Info>\n    <Program_Version>2.21.2.1</Program_Version>\n"
         L"    <Program_Name>Dyvex</Program_Name>\n  </Program_Info>\n  <Empty> </Empty>\n</PAD>",
         "PAD/PAD[2.21.2.1Dyvex](Program_Info/Program_Info[2.21.2.1Dyvex](Program_Version/Program_Version[2.21.2.1]"
         "(#text=2.21.2.1) Program_Name/Program_Name[Dyvex](#text=Dyvex)) Empty/Empty[])"},
        // CDATA is character data taken as written.
        {L"<a><![CDATA[<x>&amp;]]> tail</a>", "a/a[<x>&amp; tail](#cdata-section=<x>&amp; #text= tail)"},
        // The predefined and character references are decoded once.
        {L"<a t=\"&lt;&amp;amp;\">&#65;&#x42;&amp;lt;&quot;&apos;&gt;</a>",
         "a/a{t/t=<&amp;}[AB&lt;\"'>](#text=AB&lt;\"'>)"},
        // A document type is skipped whole: neither its external nor its internal
        // entities are used, and their references stay as written.
        {L"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY y \"boom\">]><a>&x;&y;</a>",
         "a/a[&x;&y;](#text=&x;&y;)"},
        {L"<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a>ok</a>", "a/a[ok](#text=ok)"},
        // Not well-formed.
        {L"<a><b></a>", "refused"},
        {L"<a>", "refused"},
        {L"", "refused"},
        {L"just text", "refused"},
        {L"<a/><b/>", "refused"},
        {L"<a x='1' x='2'/>", "refused"},
        {L"<a></a>trailing", "refused"},
        {L"<a b=1/>", "refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.xml), c.walk) << dyvex::WideToUtf8(std::wstring(c.xml));
}

TEST(XmlDom, PreservingWhiteSpaceKeepsBlankTextNodes)
{
    // Each blank is a text node of its own. In "#text=  b/b[]" the first space is the node's text
    // and the second the separator that Walk puts between children. The two spaces in the brackets
    // are the texts of both nodes, joined.
    EXPECT_EQ(Load(L"<a> <b/> </a>", true), "a/a[  ](#text=  b/b[] #text= )");
    EXPECT_EQ(Load(L"<a> <b/> </a>", false), "a/a[](b/b[])");
    // White space around the root element is no text of the document.
    EXPECT_EQ(Load(L"<?xml version=\"1.0\"?>\n<a/>\n", true), "a/a[]");
}

TEST(XmlDom, InputIsCappedAtFourMebibytes)
{
    // The tags take 3 + 4 = 7 bytes and each x takes one, so the text is exactly at the limit,
    // which is still accepted.
    std::wstring fits = L"<a>" + std::wstring(dyvex::kXmlDocumentMaxBytes - 7, L'x') + L"</a>";
    ASSERT_EQ(dyvex::WideToUtf8(fits).size(), dyvex::kXmlDocumentMaxBytes);
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComBSTR text(static_cast<int>(fits.size()), fits.data());
    EXPECT_EQ(doc->loadXML(text, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);

    // One more character, counted in UTF-8 bytes: "é" takes two.
    std::wstring over = L"<a>é" + std::wstring(dyvex::kXmlDocumentMaxBytes - 8, L'x') + L"</a>";
    // 3 bytes for the opening tag, 2 for the é, the limit less 8 for the x's and 4 for the closing
    // tag make the limit plus 1. Counted in characters, the text would be just at the limit.
    CComBSTR big(static_cast<int>(over.size()), over.data());
    EXPECT_EQ(doc->loadXML(big, &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(XmlDom, DeepNestingNeedsNoDeepStack)
{
    // Parsing, collecting the text and releasing the tree all meet 200000 levels, where one nested
    // call per level could use up the stack. Walk nests its calls that way, so it is not used
    // here.
    const int depth = 200000;
    std::wstring xml;
    for (int i = 0; i < depth; ++i)
        xml += L"<d>";
    xml += L"core";
    for (int i = 0; i < depth; ++i)
        xml += L"</d>";
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComBSTR text(static_cast<int>(xml.size()), xml.data());
    ASSERT_EQ(doc->loadXML(text, &ok), S_OK);
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    BSTR all = nullptr;
    root->get_text(&all);
    EXPECT_EQ(Text(all), "core");
}

// A node that the caller holds must keep its own tree readable when the document loads another
// text, and also when that load fails.
TEST(XmlDom, NodesKeepReadingTheTreeTheyCameFrom)
{
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(doc->loadXML(CComBSTR(L"<first>1</first>"), &ok), S_OK);
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    ASSERT_EQ(doc->loadXML(CComBSTR(L"<second/>"), &ok), S_OK);
    EXPECT_EQ(NameOf(root), "first");
    ASSERT_EQ(doc->loadXML(CComBSTR(L"<broken>"), &ok), S_FALSE);
    EXPECT_EQ(NameOf(root), "first");
    DOMNodeType type = NODE_INVALID;
    doc->get_nodeType(&type);
    EXPECT_EQ(type, NODE_DOCUMENT);
    EXPECT_EQ(NameOf(doc), "#document");

    CComPtr<IXMLDOMNode> asNode;
    EXPECT_EQ(root->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&asNode)), S_OK);
    CComPtr<IXMLDOMNode> text;
    ASSERT_EQ(root->get_firstChild(&text), S_OK);
    CComPtr<IXMLDOMElement> notAnElement;
    EXPECT_EQ(text->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&notAnElement)), E_NOINTERFACE);
    CComPtr<IXMLDOMNamedNodeMap> none;
    // A text node has no attribute map at all, whereas Walk expects one from every element, even
    // an element without attributes.
    EXPECT_EQ(text->get_attributes(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
}

TEST(XmlDom, CreationFailsCleanlyWhenTheClassIsNotRegistered)
{
    dyvex::RevokeXmlDocumentClass();
    // Not null at first, so the check below shows that the failed call cleared it.
    IXMLDOMDocument2* doc = reinterpret_cast<IXMLDOMDocument2*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(doc, nullptr);
    // Later loads in this process need the class again. The checks above are EXPECT, so this line
    // is reached even when one of them fails.
    dyvex::RegisterXmlDocumentClass();
    EXPECT_EQ(Load(L"<back/>"), "back/back[]");
}
