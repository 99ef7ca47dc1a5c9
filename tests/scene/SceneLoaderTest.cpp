/*
 * Checks SceneLoader end to end. Each test writes small XML scenes and include lists through
 * SceneFiles, loads a scene by its backslash path, and compares either the Dump of one section or
 * the message the load threw. Include lists bind aliases to files in the list's own folder. Scenes
 * reach those files through section include attributes, alias:path templates and scene_player
 * hosts. The tables cover include and template merging, include-list errors, embedded scenes with
 * the extra_height slots they reserve, include cycles, and the caps on size, depth and 32-bit
 * reservations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/xml/XMLParser.h"
#include "scene/SceneLoader.h"
#include "scene/support/SceneFiles.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;
using SceneTests::Dump;
using SceneTests::SceneFiles;
using SceneTools::EmbeddedSceneEntry;
using SceneTools::SceneLoader;
using SceneTools::SceneNode;

namespace {

// The include list used by most cases: aliases a and b in the folder "inc".
const char* const IncludeList = "<list><a file_name='a.xml'/><b file_name='b.xml'/></list>";
// t1 carries attributes x and y, text ttext and children c, d and e, while t2 is a template
// reference to t1 plus its own z, so a template resolved inside the included scene itself can be
// checked.
const char* const SceneA =
    "<sa><layers><t1 x='ta' y='ty'>ttext<c p='1' q='1'/><d/><e/></t1><t2 template='a:t1' z='2'/></layers>"
    "<animations><an1 k='1'/></animations></sa>";
// Scene b has layers and maps but no animations, so it shows both what a section include adds and
// what it adds when the section is absent.
const char* const SceneB = "<sb><layers><bl/></layers><maps><m1/></maps></sb>";

// Result of one load: root stays null when Load throws or the file is empty, and error holds the
// thrown message, which success cases compare with "<no error>".
struct Loaded {
    std::unique_ptr<SceneNode> root;
    std::vector<EmbeddedSceneEntry> embedded;
    std::string error;
};

// A fresh SceneLoader per call keeps one case's include library and embedded list out of the next
// case.
Loaded LoadScene(const std::string& path)
{
    Loaded result;
    SceneLoader loader;
    // root takes the pointer only if Load returns, so a throwing load leaves root null.
    result.error = WideToString(MessageOf([&] { result.root.reset(loader.Load(path)); }));
    // Embedded scenes are read even after a failed load, though only successful loads are compared
    // against them.
    result.embedded = loader.GetEmbeddedScenes();
    return result;
}

// A failed load yields its message instead, so the comparison shows the error rather than
// dereferencing a null root.
std::string Section(const Loaded& loaded, const char* name)
{
    return loaded.root == nullptr ? loaded.error : Dump(loaded.root->GetChildByName(name));
}

} // namespace

TEST(SceneLoader, IncludesAndTemplates)
{
    struct Case {
        const char* what;
        const char* scene;   // written as scenes/s.xml, with the include list in inc/list.xml
        const char* section; // the section compared, or null for the error
        const char* expected;
    };
    // Merge trace: l keeps x=own and gains y=ty, its text mine becomes ttext, own c merges with
    // the template's c into p=1 q=2, the template's e merges into the first own e, and the
    // template's d is appended after the own children.
    const Case cases[] = {
        {"no include list: a section include is undeclared", "<s><layers include='a'/></s>", nullptr,
         "Can't find include scene with alias 'a'!"},
        {"no include list: a template is undeclared", "<s><maps><m template='a:x'/></maps></s>", nullptr,
         "Can't find include scene with alias 'a'!"},
        {"no include list: a scene player is undeclared", "<s><layers><l scene_player='a'/></layers></s>", nullptr,
         "Can't find include scene with alias 'a'!"},
        {"section include after own children, attribute kept, blanks and a trailing ';' ignored",
         "<s include='..\\inc\\list.xml'><layers include=' a ;\tb ;'><own/></layers></s>", "layers",
         "layers[include= a ;\tb ;](own t1[x=ta y=ty]=ttext(c[p=1 q=1] d e) t2[template= x=ta y=ty z=2]=ttext(c[p=1 "
         "q=1] d e) bl)"},
        {"two ';' in a row name an empty alias", "<s include='..\\inc\\list.xml'><layers include='a;;b'/></s>", nullptr,
         "Can't find include scene with alias ''!"},
        {"an included scene without the section adds nothing",
         "<s include='..\\inc\\list.xml'><maps include='a;b'><m0/></maps></s>", "maps", "maps[include=a;b](m0 m1)"},
        {"template merge: own attributes win, text replaced, same-named child merged, others appended",
         "<s include='..\\inc\\list.xml'><layers><l template='a:t1' x='own'>mine<e r='1'/><c q='2'/><e/></l>"
         "</layers></s>",
         "layers", "layers(l[template= x=own y=ty]=ttext(e[r=1] c[p=1 q=2] e d))"},
        {"'alias:' merges the whole section",
         "<s include='..\\inc\\list.xml'><animations><all template='a:'/></animations></s>", "animations",
         "animations(all[template=](an1[k=1]))"},
        {"a template whose element has its own template",
         "<s include='..\\inc\\list.xml'><layers><l template='a:t2'/></layers></s>", "layers",
         "layers(l[template= x=ta y=ty z=2]=ttext(c[p=1 q=1] d e))"},
        {"template value without ':'", "<s include='..\\inc\\list.xml'><layers><l template='a'/></layers></s>",
         nullptr, "Wrong template attribute value 'a' in node 'l'"},
        {"template element missing", "<s include='..\\inc\\list.xml'><layers><l template='b:nope'/></layers></s>",
         nullptr, "Can't find src template node by path: 'nope' in scene 'b'!"},
        {"template section missing", "<s include='..\\inc\\list.xml'><maps><m template='a:x'/></maps></s>", nullptr,
         "Can't find src template node by path: 'x' in scene 'a'!"},
        {"malformed scene file", "<s><layers></s>", nullptr,
         "XML format error in file 'data\\scenes\\s.xml' at position 13: Start-end tags mismatch"},
    };
    // Include files are written once per test, and only s.xml is rewritten per case; the scene's
    // '..\\inc\\list.xml' resolves from data\\scenes to data\\inc.
    SceneFiles files("scene_loader_table");
    files.Write("data/inc/list.xml", IncludeList);
    files.Write("data/inc/a.xml", SceneA);
    files.Write("data/inc/b.xml", SceneB);
    for (const Case& c : cases) {
        // All cases share one test, so the trace labels each failure with its case.
        SCOPED_TRACE(c.what);
        files.Write("data/scenes/s.xml", c.scene);
        Loaded loaded = LoadScene("data\\scenes\\s.xml");
        if (c.section == nullptr) {
            EXPECT_EQ(loaded.root, nullptr);
            EXPECT_EQ(loaded.error, c.expected);
            continue;
        }
        // An unexpected error ends the whole test here and skips the remaining cases.
        ASSERT_EQ(loaded.error, "<no error>");
        // Include trace: own comes first, then a's t1 and t2, with t2 resolved through t1 (x, y,
        // text and children copied, z kept), then b's bl; the include attribute keeps its raw
        // text.
        EXPECT_EQ(Section(loaded, c.section), c.expected);
    }
}

TEST(SceneLoader, ProcessedTreesAreStable)
{
    // A second pass over a processed tree changes nothing: every template is left empty.
    SceneFiles files("scene_loader_stable");
    files.Write("data/inc/list.xml", IncludeList);
    files.Write("data/inc/a.xml", SceneA);
    files.Write("data/inc/b.xml", SceneB);
    files.Write("data/scenes/s.xml", "<s include='..\\inc\\list.xml'><layers><l template='a:t2'><k template='a:t1'/></l>"
                                "</layers></s>");
    Loaded loaded = LoadScene("data\\scenes\\s.xml");
    ASSERT_EQ(loaded.error, "<no error>");
    // l is built from t2, which is itself built from t1, and k inside it from t1, so the first
    // pass resolves nested templates at two levels.
    const std::string once = Dump(loaded.root.get());
    SceneTools::SceneLoadBudget budget("data\\scenes\\s.xml");
    SceneTools::SceneIncludeLibrary library(budget);
    // ProcessSections runs on the loaded root with its own budget and library for the same path;
    // any re-merge of t1 or t2 would duplicate children and change the Dump.
    SceneLoader().ProcessSections(*loaded.root, "data\\scenes\\s.xml", library);
    EXPECT_EQ(Dump(loaded.root.get()), once);
}

TEST(SceneLoader, IncludeListErrors)
{
    SceneFiles files("scene_loader_list");
    files.Write("data/inc/a.xml", SceneA);
    // Alias a is bound twice to the same file, and x names a file that does not exist; same.xml
    // uses only a, so its success shows that a listed file is opened only when its alias is used.
    files.Write("data/inc/list.xml", "<list><a file_name='a.xml'/><a file_name='a.xml'/><x file_name='missing.xml'/></list>");
    // Here alias a is bound to two different files, which the next checks expect to be refused.
    files.Write("data/inc/twice.xml", "<list><a file_name='a.xml'/><a file_name='b.xml'/></list>");
    files.Write("data/scenes/same.xml", "<s include='..\\inc\\list.xml'><layers include='a'/></s>");
    files.Write("data/scenes/twice.xml", "<s include='..\\inc\\twice.xml'/>");
    files.Write("data/scenes/missing.xml", "<s include='..\\inc\\list.xml'><layers include='x'/></s>");
    files.Write("data/scenes/nolist.xml", "<s include='gone.xml'/>");
    files.Write("data/scenes/empty.xml", "");

    EXPECT_EQ(LoadScene("data\\scenes\\same.xml").error, "<no error>"); // the same binding twice is fine
    EXPECT_EQ(LoadScene("data\\scenes\\twice.xml").error,
              "Trying to add different include file to library with the same alias 'a' !");
    // A file that cannot be opened: the file service's own message.
    const auto openError = [](const std::string& path) {
        SceneNode* root = nullptr;
        return WideToString(MessageOf([&] { GameTools::XMLParser().LoadFile(path, root); }));
    };
    // File names in a list resolve against the list's folder, so x opens data\\inc\\missing.xml.
    EXPECT_EQ(LoadScene("data\\scenes\\missing.xml").error, openError("data\\inc\\missing.xml"));
    // A scene's include path resolves against the scene's own folder.
    EXPECT_EQ(LoadScene("data\\scenes\\nolist.xml").error, openError("data\\scenes\\gone.xml"));
    EXPECT_EQ(LoadScene("data\\scenes\\absent.xml").error, openError("data\\scenes\\absent.xml"));
    // The parser's text must name the file, so the comparisons above cannot pass by two empty
    // messages matching.
    EXPECT_NE(openError("data\\scenes\\absent.xml").find("absent.xml"), std::string::npos);
    // An empty scene file is no error and yields no root.
    Loaded empty = LoadScene("data\\scenes\\empty.xml");
    EXPECT_EQ(empty.error, "<no error>");
    EXPECT_EQ(empty.root, nullptr);

    // An included file without any element is an include scene that cannot be found.
    files.Write("data/inc/hollow.xml", "<list><h file_name='h.xml'/></list>");
    files.Write("data/inc/h.xml", "");
    files.Write("data/scenes/hollow1.xml", "<s include='..\\inc\\hollow.xml'><maps include='h'/></s>");
    files.Write("data/scenes/hollow2.xml", "<s include='..\\inc\\hollow.xml'><layers><l scene_player='h'/></layers></s>");
    // Unlike the undeclared-alias errors of the first table, these messages are prefixed with the
    // scene being loaded.
    EXPECT_EQ(LoadScene("data\\scenes\\hollow1.xml").error,
              "Loading scene 'data\\scenes\\hollow1.xml': Cannot find include scene with alias 'h'!");
    EXPECT_EQ(LoadScene("data\\scenes\\hollow2.xml").error,
              "Loading scene 'data\\scenes\\hollow2.xml': Cannot find include scene_player with alias 'h'!");
}

TEST(SceneLoader, EmbeddedScenes)
{
    struct Case {
        const char* what;
        const char* layers;
        const char* expected;
        std::vector<std::string> embedded; // host path, then file
    };
    // two.xml has two layers, so a host reserves two slots. B's 1 becomes 3, a last host gets a
    // synthetic layer holding 2, and r's -1 becomes 1. Each processed host's scene_player is left
    // empty.
    const Case cases[] = {
        {"the next sibling takes the reservation", "<A scene_player='two'/><B extra_height='1'/><C/>",
         "layers(A[scene_player=] B[extra_height=3] C)", {"A", "data\\inc\\two.xml"}},
        {"a last host: a synthetic last layer", "<A scene_player='two'/>",
         "layers(A[scene_player=] __engine_extra_height_layer_A[extra_height=2])", {"A", "data\\inc\\two.xml"}},
        {"a nested host records its path, not the embedded scene's hosts",
         "<outer><inner scene_player='nest'/></outer><next/>",
         "layers(outer(inner[scene_player=]) next[extra_height=4])", {"outer/inner", "data\\inc\\nest.xml"}},
        {"a last child's reservation lands on its parent's next sibling",
         "<p><q/><host scene_player='two'/></p><r extra_height='-1'/>",
         "layers(p(q host[scene_player=]) r[extra_height=1])", {"p/host", "data\\inc\\two.xml"}},
        {"an empty alias is no host", "<A scene_player=''/><B/>", "layers(A[scene_player=] B)", {}},
    };
    SceneFiles files("scene_loader_embedded");
    files.Write("data/inc/list.xml", "<list><two file_name='two.xml'/><nest file_name='nest.xml'/></list>");
    files.Write("data/inc/two.xml", "<e><layers><l1/><l2/></layers></e>");
    // Its own host reserves two slots on its last layer: its layers take 1 + (1 + 2) slots.
    files.Write("data/inc/nest.xml", "<n include='list.xml'><layers><h scene_player='two'/><z/></layers></n>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.Write("data/scenes/s.xml", std::string("<s include='..\\inc\\list.xml'><layers>") + c.layers + "</layers></s>");
        Loaded loaded = LoadScene("data\\scenes\\s.xml");
        ASSERT_EQ(loaded.error, "<no error>");
        EXPECT_EQ(Section(loaded, "layers"), c.expected);
        // The entries are flattened into host, file pairs so that an empty result compares equal
        // to {}.
        std::vector<std::string> embedded;
        for (const EmbeddedSceneEntry& entry : loaded.embedded) {
            embedded.push_back(entry.hostPath);
            embedded.push_back(entry.sceneFile);
        }
        EXPECT_EQ(embedded, c.embedded);
    }
}

TEST(SceneLoader, IncludeCycleEnds)
{
    // a includes b, b includes a: b's copy of a's layers is taken from a's partly processed tree,
    // before a's own section include has run.
    SceneFiles files("scene_loader_cycle");
    files.Write("data/inc/list.xml", "<list><a file_name='a.xml'/><b file_name='b.xml'/></list>");
    files.Write("data/inc/a.xml", "<a include='list.xml'><layers include='b'><la/></layers></a>");
    files.Write("data/inc/b.xml", "<b include='list.xml'><layers include='a'><lb/></layers></b>");
    files.Write("data/scenes/s.xml", "<s include='..\\inc\\list.xml'><layers include='a'/></s>");
    Loaded loaded = LoadScene("data\\scenes\\s.xml");
    ASSERT_EQ(loaded.error, "<no error>");
    // s takes a's layers: la, then b's layers. Those are lb plus a's layers as they stood before
    // a's include ran, which is only la. That gives la lb la, so the cycle stops after one turn.
    EXPECT_EQ(Section(loaded, "layers"), "layers[include=a](la lb la)");
}

TEST(SceneLoader, CapsAndRanges)
{
    SceneFiles files("scene_loader_caps");
    // Each level lists the one below ten times: 10^6 copies of one layer.
    std::string list = "<list>";
    for (int level = 0; level < 6; ++level) {
        const std::string name = "l" + std::to_string(level);
        list += "<" + name + " file_name='" + name + ".xml'/>";
        std::string aliases;
        for (int i = 0; i < 10; ++i) {
            aliases += "l" + std::to_string(level + 1) + ";";
        }
        // Every level file includes list.xml from data\\inc, so all seven levels share the single
        // list written after the loop.
        files.Write("data/inc/" + name + ".xml", "<x include='list.xml'><layers include='" + aliases + "'/></x>");
    }
    list += "<l6 file_name='l6.xml'/></list>";
    files.Write("data/inc/l6.xml", "<x><layers><one/></layers></x>");
    files.Write("data/inc/list.xml", list);
    files.Write("data/scenes/wide.xml", "<s include='..\\inc\\list.xml'><layers include='l0'/></s>");
    EXPECT_EQ(LoadScene("data\\scenes\\wide.xml").error,
              "Loading scene 'data\\scenes\\wide.xml': the scene grows beyond 250000 elements!");

    // A chain of 600 templates, each naming the next.
    std::string chain = "<c><layers>";
    // t_i names t_(i+1) in the same scene, so resolving l's template follows more than 600
    // template steps, past the 512-level limit the error names.
    for (int i = 0; i < 600; ++i) {
        chain += "<t" + std::to_string(i) + " template='c:t" + std::to_string(i + 1) + "'/>";
    }
    chain += "<t600/></layers></c>";
    files.Write("data/inc/chain.xml", chain);
    files.Write("data/inc/chainlist.xml", "<list><c file_name='chain.xml'/></list>");
    files.Write("data/scenes/deep.xml", "<s include='..\\inc\\chainlist.xml'><layers><l template='c:t0'/></layers></s>");
    EXPECT_EQ(LoadScene("data\\scenes\\deep.xml").error,
              "Loading scene 'data\\scenes\\deep.xml': the scene nests deeper than 512 levels!");

    // Reservations are summed wide and refused beyond 32 bits.
    files.Write("data/inc/two.xml", "<e><layers><l1/><l2/></layers></e>");
    // l1 takes 1 + 2147483647 = 2147483648 slots, one past the signed 32-bit maximum, before B is
    // even counted.
    files.Write("data/inc/big.xml", "<e><layers><l1 extra_height='2147483647'/></layers></e>");
    files.Write("data/inc/ranges.xml", "<list><two file_name='two.xml'/><big file_name='big.xml'/></list>");
    struct Case {
        const char* layers;
        const char* error;
    };
    // B's value is summed with two's 2 slots: 2147483645 + 2 = 2147483647 fits, and 2147483646 + 2
    // overflows. 99999999999 fails when it is read, before any sum is taken. -2147483648 + 2 stays
    // in range.
    const Case cases[] = {
        {"<A scene_player='two'/><B extra_height='2147483645'/>", "<no error>"},
        {"<A scene_player='two'/><B extra_height='2147483646'/>",
         "Loading scene 'data\\scenes\\r.xml': the reserved \"extra_height\" slots exceed the 32-bit range!"},
        {"<A scene_player='big'/><B/>",
         "Loading scene 'data\\scenes\\r.xml': the reserved \"extra_height\" slots exceed the 32-bit range!"},
        {"<A scene_player='two'/><B extra_height='99999999999'/>",
         "Loading scene 'data\\scenes\\r.xml': \"extra_height\" value '99999999999' of 'B' is out of range!"},
        {"<A scene_player='two'/><B extra_height='-2147483648'/>", "<no error>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        files.Write("data/scenes/r.xml", std::string("<s include='..\\inc\\ranges.xml'><layers>") + c.layers + "</layers></s>");
        EXPECT_EQ(LoadScene("data\\scenes\\r.xml").error, c.error);
    }
}
