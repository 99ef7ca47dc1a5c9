/*
 * Tests for the XML tree and its parser. They parse strings and files into `XMLNode` trees, read
 * typed attributes, edit trees, and compare written files byte for byte. `DataFolder` points the
 * file manager at a scratch folder, so relative file names in `LoadFile` and `SaveFile` resolve
 * there and `data.Path` finds the same files. Parse failures are observed through `MessageOf`,
 * which yields the raised message or `"<no error>"`. The caller owns every parsed root, so tests
 * hold them in `unique_ptr` or delete them explicitly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/support/DataFolder.h"
#include "gametools/xml/XMLParser.h"

using GameTools::XMLNode;
using GameTools::XMLParser;
using GameToolsTest::DataFolder;
using LumoraTest::MessageOf;
using LumoraEngine::Color;
using LumoraEngine::Point;
using LumoraEngine::Vector2;

namespace {

using Tree = std::unique_ptr<XMLNode<char>>;

// Parses `text` and hands the root the parser produced to the caller as an owning pointer.
Tree ParseText(const std::string& text)
{
    XMLNode<char>* root = reinterpret_cast<XMLNode<char>*>(1);
    XMLParser().ParseString(text, root);
    return Tree(root);
}

// Concatenates each child's name in bracketed index order, so a nameless child shows as "[]".
std::string Names(const XMLNode<char>& node)
{
    std::string names;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        names += "[" + node.GetChild(i)->GetName() + "]";
    }
    return names;
}

} // namespace

TEST(XMLNode, TypedGettersOverwriteWhenPresentAndKeepTheDefaultWhenAbsent)
{
    // The values test lenient reading: `" -12x"` yields -12 from its leading number, `"2"` counts
    // as true like `"1"`, and `"true"` reads as false. Separators may be commas or spaces.
    const Tree root = ParseText("<n i=' -12x' u='4000000000' f='2.5e1' b1='1' b2='2' bw='true' b0='0'"
                                " v='3,4' c3='0.1 0.2 0.3' c4='0.1,0.2,0.3,0.4' p='7 -8' s='text'/>");
    ASSERT_NE(root, nullptr);

    int i = 99;
    EXPECT_TRUE(root->GetAttribute("i", i));
    EXPECT_EQ(i, -12);
    unsigned u = 0;
    root->GetAttribute("u", u);
    EXPECT_EQ(u, 4000000000u);
    float f = 0;
    root->GetAttribute("f", f);
    EXPECT_FLOAT_EQ(f, 25.0f);

    // Each row starts from the opposite of its expected value, so a getter that reports success
    // without writing fails the check.
    const struct {
        const char* name;
        bool expected;
    } bools[] = {{"b1", true}, {"b2", true}, {"bw", false}, {"b0", false}};
    for (const auto& row : bools) {
        bool value = !row.expected;
        EXPECT_TRUE(root->GetAttribute(row.name, value));
        EXPECT_EQ(value, row.expected) << row.name;
    }

    Vector2 v(9.0f, 9.0f);
    root->GetAttribute("v", v);
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, 4.0f);
    // Starting at 9 for every channel shows that a three-component colour also writes alpha,
    // setting it to 0 instead of keeping the old value.
    Color c3(9.0f);
    root->GetAttribute("c3", c3);
    EXPECT_FLOAT_EQ(c3.b, 0.3f);
    EXPECT_FLOAT_EQ(c3.a, 0.0f);
    Color c4;
    root->GetAttribute("c4", c4);
    EXPECT_FLOAT_EQ(c4.g, 0.2f);
    EXPECT_FLOAT_EQ(c4.a, 0.4f);
    Point p;
    root->GetAttribute("p", p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, -8);

    // Absent: every output keeps what the caller put there.
    int di = 5;
    bool db = true;
    float df = 1.5f;
    Color dc(0.5f);
    std::string ds = "default";
    EXPECT_FALSE(root->GetAttribute("missing", di));
    EXPECT_FALSE(root->GetAttribute("missing", db));
    EXPECT_FALSE(root->GetAttribute("missing", df));
    EXPECT_FALSE(root->GetAttribute("missing", dc));
    EXPECT_FALSE(root->GetAttribute("missing", ds));
    EXPECT_EQ(di, 5);
    EXPECT_TRUE(db);
    EXPECT_FLOAT_EQ(df, 1.5f);
    EXPECT_FLOAT_EQ(dc.a, 0.5f);
    EXPECT_EQ(ds, "default");
    EXPECT_EQ(root->GetAttribute("missing"), nullptr);
    EXPECT_STREQ(root->GetAttribute("s"), "text");
}

TEST(XMLParser, ParseShapes)
{
    // A repeated attribute is kept; the lookup finds the first.
    Tree twice = ParseText("<e a='1' a='2'/>");
    // Both copies count toward the total even though a lookup by name returns only the first.
    EXPECT_EQ(twice->GetAttributeCount(), 2);
    EXPECT_STREQ(twice->GetAttribute("a"), "1");

    // Text, then an element: the value plus a nameless child before b.
    Tree mixed = ParseText("<a>text<b/></a>");
    EXPECT_EQ(mixed->GetValue(), "text");
    EXPECT_EQ(Names(*mixed), "[][b]");
    EXPECT_EQ(mixed->GetChild(0)->GetValue(), "");
    // A lookup by name skips the nameless text child and lands on index 1.
    EXPECT_EQ(mixed->GetChildByName("b"), mixed->GetChild(1));

    // A second top-level element hangs under the first.
    Tree two = ParseText("<x><c/></x><y/>");
    EXPECT_EQ(two->GetName(), "x");
    EXPECT_EQ(Names(*two), "[c][y]");

    // Tabs and line breaks stay in attribute values (line ends normalised); escapes and CDATA are
    // read; comments, the declaration and white-space-only text vanish.
    Tree kept = ParseText("<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<k v='a\tb\r\nc' e='&lt;&amp;&quot;'>\r\n"
                          "  <![CDATA[<raw>]]></k>");
    EXPECT_STREQ(kept->GetAttribute("v"), "a\tb\nc");
    EXPECT_STREQ(kept->GetAttribute("e"), "<&\"");
    EXPECT_EQ(kept->GetValue(), "<raw>");
    EXPECT_EQ(kept->GetChildCount(), 1);

    // No element at all: no tree, no error.
    for (const char* empty : {"", "   \r\n", "<?xml version=\"1.0\"?><!-- only -->"}) {
        XMLNode<char>* root = nullptr;
        EXPECT_EQ(MessageOf([&] { XMLParser().ParseString(empty, root); }), L"<no error>") << empty;
        EXPECT_EQ(root, nullptr);
    }
}

TEST(XMLParser, MalformedInputGivesTheFormatErrorWithPosition)
{
    XMLNode<char>* root = nullptr;
    // Position 8 is the name inside `"</a>"`, counted from zero: `"<a><b><"` fills offsets 0 to 6,
    // `'/'` is at 7 and `'a'` at 8.
    EXPECT_EQ(MessageOf([&] { XMLParser().ParseString("<a><b></a>", root); }),
              L"XML format error in string '<a><b></a>' at position 8: Start-end tags mismatch");
    EXPECT_EQ(root, nullptr);

    DataFolder data("xml_errors");
    data.Scratch().Write("bad.xml", "<a x='1>");
    // Only the first 43 characters are compared, so the position reported for the unterminated
    // quote is not pinned down.
    EXPECT_EQ(MessageOf([&] { XMLParser().LoadFile("bad.xml", root); }).substr(0, 43),
              L"XML format error in file 'bad.xml' at posit");
    // A file that does not exist raises some error, whose wording is left open.
    EXPECT_NE(MessageOf([&] { XMLParser().LoadFile("missing.xml", root); }), L"<no error>");
}

TEST(XMLParser, NestingPastTheLimitIsAFormatErrorAndDeepBuiltTreesNeedNoRecursion)
{
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "<n>";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</n>";
        }
        return text;
    };
    EXPECT_NE(ParseText(nested(XMLParser::MaxDepth)), nullptr);
    XMLNode<char>* root = nullptr;
    const std::wstring error = MessageOf([&] { XMLParser().ParseString(nested(XMLParser::MaxDepth + 1), root); });
    // With 256 levels allowed, 256 openings fill offsets 0 to 767, the 257th `"<n>"` starts at
    // 768, and the error points at its name, 769.
    EXPECT_NE(error.find(L"at position 769: elements nested deeper than 256 levels"), std::wstring::npos) << error;

    // A tree built by code far deeper than a recursive walk would survive: copied and deleted.
    // (Written output grows with the square of the depth, so the writer gets a smaller one.)
    const auto chain = [](int depth) {
        // Builds a single chain iteratively and returns the top, which owns every level below it.
        auto top = std::make_unique<XMLNode<char>>("d", "");
        XMLNode<char>* tip = top.get();
        for (int i = 1; i < depth; ++i) {
            tip = tip->AddChild("d", nullptr);
        }
        tip->SetValue("end");
        return top;
    };
    std::unique_ptr<XMLNode<char>> deep = chain(100000);
    std::unique_ptr<XMLNode<char>> copy(deep->CopyDeep());
    deep.reset();
    copy.reset();

    DataFolder data("xml_deep");
    // The wide path resolves against the scratch folder installed by `data`, which is where
    // `data.Path` reads it back.
    XMLParser().SaveFile(*chain(500), L"deep.xml");
    const std::string written = LumoraTest::ReadFileText(data.Path("deep.xml"));
    // The innermost element carries its value inline with its closing tag.
    EXPECT_NE(written.find("<d>end</d>"), std::string::npos);
    // The root's closing tag sits on its own unindented line, and the file ends without a trailing
    // line break.
    EXPECT_EQ(written.substr(written.size() - 6), "\r\n</d>");
}

TEST(XMLNode, LookupsFollowChangesAndSortOnlyTheAttributes)
{
    Tree root = ParseText("<r><only/></r>");
    XMLNode<char>* only = root->GetChildByName("only");
    ASSERT_NE(only, nullptr);
    // Removal clears the parent link and leaves the node with the caller, hence the explicit
    // delete.
    root->RemoveChild(only);
    EXPECT_EQ(only->GetParent(), nullptr);
    delete only;
    XMLNode<char>* fresh = root->AddChild("only", "new");
    // The lookup finds the node added after the removal, not the deleted one.
    EXPECT_EQ(root->GetChildByName("only"), fresh);
    EXPECT_EQ(root->GetChildCount(), 1);

    // Children keep document order after lookups; the attribute list takes name order.
    Tree order = ParseText("<r z='1' a='2' m='3'><c/><b/><a/></r>");
    // Before any lookup the attributes are still in document order.
    EXPECT_EQ(order->GetAttributeName(0), "z");
    EXPECT_TRUE(order->HasAttribute("m"));
    // `HasAttribute` has reordered the list by name, so index 0 is now `"a"` and index 2 is `"z"`.
    EXPECT_EQ(order->GetAttributeName(0), "a");
    EXPECT_EQ(order->GetAttributeName(2), "z");
    ASSERT_NE(order->GetChildByName("b"), nullptr);
    EXPECT_EQ(Names(*order), "[c][b][a]");

    // SetAttribute replaces; a node moved to another parent leaves the first.
    order->SetAttribute("a", "9");
    // The count stays at 3 because the existing value is replaced, not appended.
    EXPECT_EQ(order->GetAttributeCount(), 3);
    EXPECT_STREQ(order->GetAttribute("a"), "9");
    // Adding an existing node to another parent detaches it from its current one.
    root->AddChild(order->GetChildByName("c"));
    EXPECT_EQ(Names(*order), "[b][a]");
    EXPECT_EQ(Names(*root), "[only][c]");
    EXPECT_EQ(order->GetChildByName("c"), nullptr);
}

TEST(XMLParser, WideTreeHoldsWideValues)
{
    DataFolder data("xml_wide");
    // The file opens with a UTF-8 byte order mark and carries multi-byte UTF-8 both in an
    // attribute and in the element text.
    data.Scratch().Write("texts.xml", "\xEF\xBB\xBF<texts><t id='hello' v='Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80' on='1'>"
                                      "\xD0\x9C\xD0\xB8\xD1\x80</t></texts>");
    XMLNode<wchar_t>* raw = nullptr;
    XMLParser().LoadFile("texts.xml", raw);
    std::unique_ptr<XMLNode<wchar_t>> root(raw);
    ASSERT_NE(root, nullptr);
    const XMLNode<wchar_t>* t = root->GetChildByName("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetValue(), L"\u041C\u0438\u0440");
    std::wstring v;
    // Attribute names stay narrow even when the tree holds wide strings.
    EXPECT_TRUE(t->GetAttribute("v", v));
    EXPECT_EQ(v, L"Gr\u00FC\u00DF \U0001F600");
    bool on = false;
    EXPECT_TRUE(t->GetAttribute("on", on));
    EXPECT_TRUE(on);
}

TEST(XMLParser, WriterOutputByteForByte)
{
    DataFolder data("xml_write");
    XMLNode<char> root("root", "");
    root.AppendAttribute("a", "1");
    // This value contains a double quote, so the writer quotes it with apostrophes and escapes the
    // apostrophe inside as `&apos;`.
    root.AppendAttribute("q", "say \"hi\" it's");
    auto* item = root.AddChild("item", "value");
    item->AddChild("sub", nullptr);
    // The nameless node's value is dropped and its child is written at the nameless node's own
    // level, as the expected `<inner>` line shows. In attributes only `<` and `&` are escaped,
    // while `>` is kept.
    root.AddChild("", "ignored")->AddChild("inner", nullptr)->AppendAttribute("x", "<&>");
    root.AddChild("empty", nullptr);
    // The backslash in the save path becomes a subfolder, read back natively as `"out/tree.xml"`.
    XMLParser().SaveFile(root, L"out\\tree.xml");
    EXPECT_EQ(LumoraTest::ReadFileText(data.Path("out/tree.xml")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "\r\n<root a=\"1\" q='say \"hi\" it&apos;s'>"
              "\r\n  <item>value"
              "\r\n    <sub/></item>"
              "\r\n  <inner x=\"&lt;&amp;>\"/>"
              "\r\n  <empty/>"
              "\r\n</root>");

    XMLNode<wchar_t> wide("w", L"\u00E9");
    XMLParser().SaveFileWide(wide, L"wide.xml");
    const std::string bytes = LumoraTest::ReadFileText(data.Path("wide.xml"));
    const std::u16string expected = u"\uFEFF<?xml version=\"1.0\" encoding=\"unicode\"?>\r\n\r\n<w>\u00E9</w>";
    // The file is compared with the in-memory bytes of a `char16_t` string, so it must hold UTF-16
    // with a byte order mark in the host's byte order.
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
    // The UTF-16 file reads back into either tree.
    XMLNode<wchar_t>* wideBack = nullptr;
    XMLParser().LoadFile("wide.xml", wideBack);
    ASSERT_NE(wideBack, nullptr);
    EXPECT_EQ(wideBack->GetValue(), L"\u00E9");
    delete wideBack;
}

TEST(XMLParser, SpecialCharactersRoundTrip)
{
    DataFolder data("xml_round");
    // Each value needs escaping, quoting or CDATA care to survive, both as element text and as an
    // attribute.
    const std::string values[] = {"a & b", "x < y", "\"double\"", "'single'", "both \" and '", "tab\there", "]]>"};
    XMLNode<char> root("r", "");
    for (const std::string& value : values) {
        root.AddChild("v", value.c_str())->AppendAttribute("a", value.c_str());
    }
    XMLParser().SaveFile(root, L"round.xml");
    XMLNode<char>* raw = nullptr;
    // The narrow file is read through the wide-path loader, and the values must still come back
    // unchanged.
    XMLParser().LoadFileWide(L"round.xml", raw);
    std::unique_ptr<XMLNode<char>> back(raw);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetChildCount(), static_cast<int>(std::size(values)));
    for (int i = 0; i < back->GetChildCount(); ++i) {
        EXPECT_EQ(back->GetChild(i)->GetValue(), values[i]);
        EXPECT_STREQ(back->GetChild(i)->GetAttribute("a"), values[i].c_str());
    }
}

TEST(XMLParser, FileOverTheReadAheadIsReadWhole)
{
    DataFolder data("xml_large");
    std::string text = "<big>";
    const std::string row = "<row v='0123456789012345678901234567890123456789'/>\r\n";
    // Rows of 53 bytes are appended until the text reaches at least 2100 KiB (2,150,400 bytes),
    // past the read-ahead size.
    while (text.size() < 2100u * 1024) {
        text += row;
    }
    text += "<last/></big>";
    data.Scratch().Write("big.xml", text);
    XMLNode<char>* raw = nullptr;
    XMLParser().LoadFile("big.xml", raw);
    std::unique_ptr<XMLNode<char>> root(raw);
    ASSERT_NE(root, nullptr);
    // Finding the element after all the rows shows that the file was read to its end.
    EXPECT_NE(root->GetChildByName("last"), nullptr);
    XMLParser().LoadFileWide(L"big.xml", raw);
    // The reset deletes the first tree before taking ownership of the second.
    root.reset(raw);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetChildByName("last"), nullptr);
}
