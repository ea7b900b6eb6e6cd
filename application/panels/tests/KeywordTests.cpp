// The keyword tree and its files: sibling order, renaming, the structural
// operations and notices; the keyword set file written and read back, the
// defaults, a damaged file kept aside; keyword text exported and imported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/panels/KeywordFiles.h"
#include "application/panels/KeywordModel.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/UILanguage.h"
#include "framework/runtime/CMessenger.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatItems.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;
namespace fs = std::filesystem;

// Names cross into the framework's string type through this helper and come back through its
// counterpart below, so expectations are plain UTF-8 strings that gtest can print when a
// comparison fails.
CString C(const std::string& text) { return CString::FromUTF8(text); }
std::string S(const CString& text) { return text.UTF8String(); }

// A file that cannot be opened gives a failed stream and so an empty string; a test that must tell
// a missing file from an empty one asks fs::exists. Binary mode keeps carriage returns as they are
// on disk.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Opening for output truncates what was there, and the unnamed stream is closed at the end of the
// statement, so the text is on its way to the file before the code under test opens it.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Lists the direct children only and keeps their order, so comparing against a vector checks the
// sorting as well as the membership.
std::vector<std::string> Names(const KeywordNodeRef& node) {
  std::vector<std::string> names;
  for (const KeywordNodeRef& child : node->Children())
    names.push_back(S(child->name));
  return names;
}

// Every node below root as "path flags" lines, depth first: p persistent,
// d disclosed, x excluded.
std::string Shape(const KeywordNodeRef& root) {
  std::string out;
  std::vector<std::pair<KeywordNodeRef, std::string>> stack;
  // Children are pushed in reverse so that the first one lies on top of the stack and is written
  // first. The explicit stack also spares the call stack when a tree is thousands of levels deep.
  for (auto it = root->Children().rbegin(); it != root->Children().rend(); ++it)
    stack.push_back({*it, ""});
  while (!stack.empty()) {
    // The pair is taken by value because pop_back destroys the stack's entry while node and prefix
    // are still needed below.
    auto [node, prefix] = stack.back();
    stack.pop_back();
    const std::string path = prefix + S(node->name);
    // Two flag characters follow the path: a disclosed set that is not excluded gives "Places d-",
    // and an excluded keyword in it gives "Places/Rome -x".
    out += path + " " + (node->disclosed ? "d" : "-") + (node->excluded ? "x" : "-") + "\n";
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it)
      stack.push_back({*it, path + "/"});
  }
  return out;
}

// The parent is needed twice: as the link stored in the new node and as the list that takes it.
// The node goes to the end of that list and nothing is sorted here, which the ordering tests
// depend on.
KeywordNodeRef Add(const KeywordNodeRef& parent, const char* name, bool persistent = true,
                   bool disclosed = false, bool excluded = false) {
  KeywordNodeRef node = CreateKeywordNode(C(name), persistent, parent, disclosed, excluded);
  parent->AddChild(node);
  return node;
}

// Keeps only the IDs, in order of arrival, so a test can check both which notice came and that it
// came once.
struct Recorder : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    ids.push_back(message.ID());
    return true;
  }
  std::vector<Tarvo::CObjID> ids;
};

// Works on the real keyword set file and on the one global tree, so the setup has to reset both
// before a test touches them. The root member refers to the same tree that the free functions
// change.
class Keywords : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // Dropped after LC_ALL is set, so that whatever asks for the language next sees US English.
    // The expected orders and the default set names below are the English ones.
    ForgetUILanguage();
    ForgetKeywordRoot();
    file = KeywordSetFilePath();
    // An empty path would leave no folder to list in the loop below. The assertion ends the setup
    // here and marks the test as failed.
    ASSERT_FALSE(file.empty());
    folder = file.parent_path();
    // Clears whatever an earlier test left beside the keyword file, which lets tests count the
    // files in the folder exactly.
    for (const auto& entry : fs::directory_iterator(folder))
      fs::remove_all(entry.path());
    // Installing an empty tree keeps the first use of the global root from loading a file or the
    // defaults. Tests about loading call ForgetKeywordRoot again to bring that step back.
    root = CreateKeywordNode(C("Root"), true, {}, true, false);
    SetKeywordRoot(root);
  }
  // Both references to the tree have to go, the fixture's own and the global one, or nodes would
  // outlive the test.
  void TearDown() override {
    root = KeywordNodeRef();
    ForgetKeywordRoot();
  }
  std::vector<fs::path> FilesInFolder() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files.push_back(entry.path().filename());
    // A directory listing has no fixed order. After sorting, the plain file name comes before a
    // longer name that begins with it, so a copy kept aside is found at index 1.
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path file, folder;
  KeywordNodeRef root;
};

// The model ----------------------------------------------------------------------------------

TEST_F(Keywords, SiblingsSortByCollationWithOtherKeywordsLast) {
  // The names separate collation from byte order: item9 goes before item10 because digits compare
  // as numbers, and apple goes before Zoo although capitals have smaller codes. Other Keywords
  // would fall between item10 and Zoo by its letters, yet it is placed last.
  for (const char* name : {"Other Keywords", "apple", "Zoo", "item10", "item9"})
    Add(root, name);
  root->SortChildren();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"apple", "item9", "item10", "Zoo", "Other Keywords"}));
}

TEST_F(Keywords, SortingTheRootReordersTwoLevelsOnly) {
  // Each level is filled in reverse order, so a level that reads in order afterwards was sorted.
  // The children of y stay as "2", "1" because they are three levels below the root.
  KeywordNodeRef b = Add(root, "b");
  Add(root, "a");
  KeywordNodeRef y = Add(b, "y");
  Add(b, "x");
  Add(y, "2");
  Add(y, "1");
  root->SortChildren();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Names(b), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Names(y), (std::vector<std::string>{"2", "1"})) << "the third level keeps its order";
}

TEST_F(Keywords, RenamingStripsBracketsAndOnlyEverSetsExcluded) {
  // A bracket at either end is enough to set the flag and is cut off, while brackets inside the
  // name stay. The row with a plain "Travel" on an excluded node shows that typing without
  // brackets does not clear the flag.
  const struct {
    const char* typed;
    bool wasExcluded;
    const char* name;
    bool excluded;
  } cases[] = {{"[Travel]", false, "Travel", true}, {"Travel]", false, "Travel", true},
               {"[Travel", false, "Travel", true},  {"Travel", true, "Travel", true},
               {"Travel", false, "Travel", false},  {"Tr[av]el", false, "Tr[av]el", false}};
  for (const auto& c : cases) {
    KeywordNodeRef set = Add(root, "set");
    // Added before the renamed node, so the new name can only reach the front of the list if
    // renaming sorts the siblings.
    Add(set, "zzz");
    KeywordNodeRef node = Add(set, "old", true, false, c.wasExcluded);
    node->editing = true;
    RenameKeywordNode(nullptr, node, C(c.typed));
    EXPECT_EQ(S(node->name), c.name) << c.typed;
    EXPECT_EQ(node->excluded, c.excluded) << c.typed;
    EXPECT_FALSE(node->editing);
    EXPECT_EQ(S(set->Children().front()->name), c.name) << "the siblings are sorted again";
    // Takes the set out again so that the next case does not run beside one of the same name.
    root->RemoveChild(set);
  }
}

TEST_F(Keywords, RemovingASetFreesItsSubtreeAndIsHarmlessTwice) {
  KeywordNodeRef set = Add(root, "set");
  KeywordNodeRef inner = Add(set, "inner");
  KeywordNodeRef leaf = Add(inner, "leaf");
  Add(root, "other");
  // A chain far deeper than the stack would allow if freed recursively.
  KeywordNodeRef walk = leaf;
  // The chain hangs below leaf, which the test keeps, so it has to be released by the removal
  // itself and not just when the variables go out of scope.
  for (int i = 0; i < 200000; ++i)
    walk = Add(walk, "deep");
  // Gives up the test's references to the end of the chain and to the inner set, so that the
  // counts below measure only what the tree still holds.
  walk = KeywordNodeRef();
  inner = KeywordNodeRef();

  // The argument is the entry inside the very list that is being changed. RemoveChild must not
  // lean on that reference after erasing the entry.
  root->RemoveChild(root->Children()[0]);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"other"})) << "an entry of the list itself";
  EXPECT_FALSE(set->HasChildren());
  // A child's parent link counts as a reference, so one surviving child of leaf would make this 2.
  EXPECT_EQ(leaf->RefCount(), 1) << "only the test holds it: the chain below is gone";
  // The set is no longer in the list, so the second removal finds nothing and must leave the other
  // entry alone.
  root->RemoveChild(set);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"other"}));
}

TEST_F(Keywords, ADroppedDuplicateSetLetsGoOfItsSubtree) {
  KeywordNodeRef first = Add(root, "set");
  // Differs from the first set only in case, which makes it a duplicate. The one added first stays
  // and this one is dropped with its children.
  KeywordNodeRef second = Add(root, "Set");
  KeywordNodeRef inner = Add(second, "inner");
  KeywordNodeRef leaf = Add(inner, "leaf");
  root->RemoveDuplicateChildren();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"set"}));
  EXPECT_FALSE(second->HasChildren());
  EXPECT_FALSE(inner->HasChildren());
  EXPECT_EQ(leaf->RefCount(), 1) << "only the test holds it";
  // The test still holds leaf, and leaf still points at its parent, so inner keeps that second
  // reference even after it has lost its list of children.
  EXPECT_EQ(inner->RefCount(), 2) << "the test and its child's parent link";
}

TEST_F(Keywords, KeywordPathsReuseNodesWithoutRegardToAsciiCase) {
  KeywordNodeRef places = Add(root, "Places");
  // Empty and blank pieces are skipped, so the path reads as places, Paris. The first piece finds
  // the existing Places and only Paris is created, which is enough for the result to be true.
  EXPECT_TRUE(AddKeywordPath(nullptr, C("|places|  |Paris|"), false, false, false));
  EXPECT_EQ(Names(root), (std::vector<std::string>{"Places"}));
  ASSERT_EQ(Names(places), (std::vector<std::string>{"Paris"}));
  EXPECT_FALSE(places->Children().front()->persistent);
  // The path is built from the names in the tree, so it shows "Places" and not the typed "places".
  EXPECT_EQ(S(GetKeywordPath(places->Children().front())), "Places|Paris");
  EXPECT_FALSE(AddKeywordPath(nullptr, C("PLACES|paris"), true, false, false)) << "nothing made";
}

TEST_F(Keywords, MovingRebuildsTheListsAndMarksTheTreeChanged) {
  // Two listeners show that a broadcast reaches both of them and reaches each once per move.
  Recorder first, second;
  AddKeywordListener(&first);
  AddKeywordListener(&second);
  KeywordNodeRef a = Add(root, "a");
  // Temporary on purpose: taking in a persistent keyword has to turn the new parent persistent
  // too, or the moved keyword would be left out when the file is written.
  KeywordNodeRef b = Add(root, "b", false);
  KeywordNodeRef z = Add(a, "z");
  Add(b, "c");

  EXPECT_FALSE(MoveKeywordNode(nullptr, z, KeywordNodeRef()));
  EXPECT_TRUE(HasUnsavedKeywords()) << "set even when nothing moves";
  EXPECT_TRUE(first.ids.empty());
  // z is a child of a, so this move would close a loop of parent links and cut both nodes off from
  // the root.
  EXPECT_FALSE(MoveKeywordNode(nullptr, a, z)) << "not into its own subtree";
  EXPECT_EQ(Names(a), (std::vector<std::string>{"z"}));

  EXPECT_TRUE(MoveKeywordNode(nullptr, z, b));
  EXPECT_TRUE(Names(a).empty());
  EXPECT_EQ(Names(b), (std::vector<std::string>{"c", "z"}));
  EXPECT_TRUE(b->persistent);
  // The parent link has to follow the lists, since paths and the walk up to the root are read from
  // it.
  EXPECT_EQ(z->parent, b);
  ASSERT_EQ(first.ids.size(), 1u);
  EXPECT_EQ(first.ids[0], KeywordNotes::ListRebuild());
  EXPECT_EQ(second.ids.size(), 1u);

  // The recorders live on this function's stack, so they must be taken off the global list before
  // it returns. The broadcast after it shows that a removed listener hears nothing more.
  RemoveKeywordListener(&first);
  RemoveKeywordListener(&second);
  BroadcastKeywordMessage(KeywordMessage(KeywordNotes::ListRedraw()));
  EXPECT_EQ(first.ids.size(), 1u);
}

TEST_F(Keywords, MakingPersistentWalksUpToTheRoot) {
  KeywordNodeRef set = Add(root, "set", false);
  KeywordNodeRef item = Add(set, "item", false);
  // Cleared by hand to make the end of the walk visible; otherwise an untouched root and one that
  // was set again would look the same.
  root->persistent = false;
  MakeKeywordPersistent(nullptr, item);
  EXPECT_TRUE(item->persistent);
  EXPECT_TRUE(set->persistent);
  EXPECT_FALSE(root->persistent) << "the walk stops at the root";
  // The call changes flags only and does not mark the tree as changed.
  EXPECT_FALSE(HasUnsavedKeywords());
}

TEST_F(Keywords, AMessageCopiesItsValues) {
  KeywordValues values;
  values.nodeCount = 3;
  values.counts = {{C("a"), 1, 0}, {C("|b|"), 2, 1}};
  values.summary = C("s");
  KeywordMessage message(KeywordNotes::ListRetrievedMetadata(), values);
  // Clone returns a new object that the caller owns. The values are read from the clone, counts
  // and keys included, to show that they were carried over.
  std::unique_ptr<Tarvo::CMessage> clone(message.Clone());
  const auto& copy = static_cast<const KeywordMessage&>(*clone).Values();
  EXPECT_EQ(copy.nodeCount, 3);
  ASSERT_EQ(copy.counts.size(), 2u);
  EXPECT_EQ(S(copy.counts[1].key), "|b|");
  EXPECT_EQ(copy.counts[1].count, 2);
  // A message made without values reports -1 nodes, which sets it apart from a result over an
  // empty selection with its count of 0.
  EXPECT_EQ(KeywordMessage(KeywordNotes::ListRefresh()).Values().nodeCount, -1);
}

// The keyword set file -----------------------------------------------------------------------

TEST_F(Keywords, ATreeWrittenAndReadBackKeepsNamesNestingAndFlags) {
  // The tree mixes what the file format has to tell apart: open and closed sets, an excluded set
  // and an excluded item, characters that XML reserves, and temporary keywords both inside a set
  // and at the top.
  KeywordNodeRef shut = Add(root, "Zed set", true, false, false);
  Add(shut, "B & <b> 'q' \"x\"");
  Add(shut, "a");
  KeywordNodeRef excludedSet = Add(root, "Alpha", true, true, true);
  KeywordNodeRef inner = Add(excludedSet, "Inner", true, true, false);
  Add(inner, "leaf", true, false, true);
  Add(inner, "temporary", false);
  Add(root, "Gone", false);
  root->SortChildren();
  const std::string before = Shape(root);

  ASSERT_TRUE(WriteKeywordsToDisk());
  const std::string xml = Read(file);
  // The root itself is not written. Sets state their disclosure either way, items have no such
  // attribute, and excluded appears only when it is true.
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
            "<keywords version=\"2\">\n"
            "\t<set name=\"Alpha\" disclosed=\"true\" excluded=\"true\">\n"
            "\t\t<set name=\"Inner\" disclosed=\"true\">\n"
            "\t\t\t<item name=\"leaf\" excluded=\"true\" />\n"
            "\t\t</set>\n"
            "\t</set>\n"
            "\t<set name=\"Zed set\" disclosed=\"false\">\n"
            "\t\t<item name=\"a\" />\n"
            "\t\t<item name=\"B &amp; &lt;b&gt; &apos;q&apos; &quot;x&quot;\" />\n"
            "\t</set>\n"
            "</keywords>");

  ForgetKeywordRoot();
  KeywordNodeRef loaded = GetKeywordRoot();
  // The tree read back must equal the old one less its two temporary lines. If a line were not
  // found, erase would get npos and throw, so a wrong expectation cannot slip through.
  std::string expected = before;
  for (const char* gone : {"Alpha/Inner/temporary --\n", "Gone --\n"})
    expected.erase(expected.find(gone), std::strlen(gone));
  EXPECT_EQ(Shape(loaded), expected);
}

TEST_F(Keywords, ControlCharactersInANameNeverMakeTheFileUnreadable) {
  // The literal is split because a hex escape takes as many hex digits as follow: unsplit, "\x01b"
  // would be the single character 0x1b.
  Add(root, "a\x01" "b\tc\nd\re");
  ASSERT_TRUE(WriteKeywordsToDisk());
  // XML 1.0 does not allow the control character 1, so it is dropped. Tab, line feed and carriage
  // return are written as character references because a parser turns raw ones in an attribute
  // into spaces.
  EXPECT_NE(Read(file).find("<item name=\"ab&#9;c&#10;d&#13;e\" />"), std::string::npos);

  ForgetKeywordRoot();
  KeywordNodeRef loaded = GetKeywordRoot();
  ASSERT_EQ(loaded->Children().size(), 1u);
  EXPECT_EQ(loaded->Children().front()->name.UTF8String(), "ab\tc\nd\re");
}

TEST_F(Keywords, LoadingMergesCaseTwinsAndFollowsTheStackRule) {
  // One file with several oddities: twins that differ in case, a set nested in an item, an unknown
  // element, an upper-case TRUE and a set without children. S comes before Empty here, yet the
  // loaded tree is in sorted order.
  Write(file, "<?xml version=\"1.0\"?><keywords version=\"2\">"
              "<set name=\"S\" disclosed=\"TRUE\"><item name=\"beta\"/><item name=\"Beta\"/>"
              "<item name=\"x\"><set name=\"Inner\"><item name=\"i\"/></set></item>"
              "<unknown name=\"u\"/></set>"
              "<set name=\"Empty\" disclosed=\"false\"></set></keywords>");
  ForgetKeywordRoot();
  KeywordNodeRef loaded = GetKeywordRoot();
  ASSERT_EQ(Names(loaded), (std::vector<std::string>{"Empty", "S"}));
  KeywordNodeRef empty = loaded->Children()[0], set = loaded->Children()[1];
  EXPECT_FALSE(empty->HasChildren());
  EXPECT_FALSE(empty->disclosed);
  EXPECT_TRUE(set->disclosed) << "true in any letter case";
  ASSERT_TRUE(set->FindChild(C("beta")));
  EXPECT_EQ(S(set->FindChild(C("BETA"))->name), "beta") << "the twin that sorts first stays";
  KeywordNodeRef inner = set->FindChild(C("Inner"));
  ASSERT_TRUE(inner) << "a set inside an item joins the enclosing set";
  EXPECT_EQ(Names(inner), (std::vector<std::string>{"i"}));
  EXPECT_FALSE(set->FindChild(C("u"))) << "unknown elements are ignored";
}

TEST_F(Keywords, AMissingFileGivesTheDefaultsAndAnEmptyOneAnEmptyTree) {
  ForgetKeywordRoot();
  KeywordNodeRef defaults = GetKeywordRoot();
  EXPECT_EQ(Names(defaults), (std::vector<std::string>{"Events", "People", "Places"}));
  EXPECT_EQ(Names(defaults->Children()[2]),
            (std::vector<std::string>{"New York", "Paris", "San Francisco", "San Jose", "Tokyo"}));
  EXPECT_FALSE(HasUnsavedKeywords()) << "the defaults are not written at once";
  EXPECT_FALSE(fs::exists(file));

  ForgetKeywordRoot();
  // A valid file without entries is taken at its word: the user has no keywords. Only a missing or
  // unusable file brings the defaults back.
  Write(file, "<keywords version=\"2\"></keywords>");
  EXPECT_TRUE(Names(GetKeywordRoot()).empty());
}

TEST_F(Keywords, TheFlushSavesTheTreeOnlyWhenItChanged) {
  // Forgetting the empty root makes the next access load. With no file on disk that yields the
  // default sets, which do not count as a change.
  ForgetKeywordRoot();
  KeywordNodeRef loaded = GetKeywordRoot();
  ShellSaver save = GetShellSaver(ShellSave::kKeywordSet);
  ASSERT_NE(save, nullptr);
  save();
  EXPECT_FALSE(fs::exists(file));
  // Moves the first keyword of Events into People. The text expected in the file shows it as
  // Birthday, sorted to the front of its new set.
  ASSERT_TRUE(MoveKeywordNode(nullptr, loaded->Children()[0]->Children()[0], loaded->Children()[1]));
  save();
  EXPECT_FALSE(HasUnsavedKeywords());
  EXPECT_NE(Read(file).find("<set name=\"People\" disclosed=\"true\">\n\t\t<item name=\"Birthday\" />"),
            std::string::npos)
      << Read(file);
}

TEST_F(Keywords, ADamagedFileIsKeptBesideTheNewOne) {
  // This is well-formed XML, but it lacks the version attribute that the accepted files carry, so
  // it is not loaded as a keyword set.
  const std::string damaged = "<keywords><set name=\"Mine\"><item name=\"x\" /></keywords>";
  Write(file, damaged);
  ForgetKeywordRoot();
  EXPECT_EQ(Names(GetKeywordRoot()), (std::vector<std::string>{"Events", "People", "Places"}));
  ASSERT_TRUE(WriteKeywordsToDisk());
  std::vector<fs::path> files = FilesInFolder();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], kKeywordSetFileName);
  // The damaged file is kept under the same name followed by a space and a suffix, and its content
  // is unchanged.
  EXPECT_TRUE(files[1].string().starts_with(std::string(kKeywordSetFileName) + " "));
  EXPECT_EQ(Read(folder / files[1]), damaged);
  EXPECT_NE(Read(file).find("Events"), std::string::npos);

  ASSERT_TRUE(WriteKeywordsToDisk());
  EXPECT_EQ(FilesInFolder().size(), 2u) << "copied once per run";
}

TEST_F(Keywords, AFailedWriteReportsItAndLeavesNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by the new file.
  fs::create_directory(file);
  // The file inside shows afterwards that the folder was neither replaced nor emptied.
  Write(file / "kept", "old");
  Add(root, "new");
  EXPECT_FALSE(WriteKeywordsToDisk());
  // The folder is the only entry left, so the new content did not stay behind under another name.
  EXPECT_EQ(FilesInFolder(), (std::vector<fs::path>{kKeywordSetFileName}));
  EXPECT_EQ(Read(file / "kept"), "old");
}

// Keyword text -------------------------------------------------------------------------------

TEST_F(Keywords, TextImportReadsEveryLineEnding) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    // Beside the three keywords the text holds an empty line and two lines in braces, one of them
    // indented with blanks inside. None of these makes a keyword, and the brackets around Rome
    // turn into the excluded flag.
    const std::string text = std::string("Places") + end + "\tParis" + end + "\t[Rome]" + end +
                             "{comment}" + end + end + "\t{ x }" + end;
    const fs::path input = folder / "in.txt";
    Write(input, text);
    ASSERT_TRUE(ImportKeywordsText(input.string(), true));
    // The expected shape is the same in all three rounds, so an import over the tree of the round
    // before leaves no duplicates.
    EXPECT_EQ(Shape(GetKeywordRoot()), "Places --\nPlaces/Paris --\nPlaces/Rome -x\n")
        << "line end " << (end[0] == '\r' ? (end[1] ? "CRLF" : "CR") : "LF");
  }
}

TEST_F(Keywords, TextMergesIntoExistingNodesByLevel) {
  KeywordNodeRef places = Add(root, "Places", true, true, false);
  Add(places, "Paris");
  // PLACES and paris find the existing nodes without regard to case, so only the rest is created.
  // Deep is indented by four tabs below a line with one and simply becomes the child of Oslo. "[x"
  // keeps its bracket, since text needs the closing one as well.
  root->ReadText(C("PLACES\n\tparis\n\t\tLouvre\n\tOslo\n\t\t\t\tDeep\nTop\n\t[x\n"));
  EXPECT_EQ(Shape(root), "Places d-\n"
                         "Places/Oslo --\n"
                         "Places/Oslo/Deep --\n"
                         "Places/Paris --\n"
                         "Places/Paris/Louvre --\n"
                         "Top --\n"
                         "Top/[x --\n");
}

TEST_F(Keywords, DeeplyIndentedTextRoundTrips) {
  std::string text;
  // Line n starts with n tabs, so the text describes a single chain of 3000 keywords. Comparing
  // the whole export checks that no level is lost or shifted.
  for (int depth = 0; depth < 3000; ++depth)
    text += std::string(static_cast<std::size_t>(depth), '\t') + "k\n";
  root->ReadText(C(text));
  EXPECT_EQ(root->AsText().UTF8String(), text);
  // Counting stops at the first other character, so the tab after the x is not included.
  EXPECT_EQ(CountLeadingTabs("\t\tx\t"), 2);
}

TEST_F(Keywords, ExportWritesBracketsAndLeavesTemporaryKeywordsOut) {
  KeywordNodeRef set = Add(root, "Places", true, true, true);
  Add(set, "Paris");
  KeywordNodeRef temporary = Add(set, "Temp", false);
  // This child is persistent, yet it is missing from the export because its temporary parent is
  // skipped together with all below it.
  Add(temporary, "Child");
  Add(root, "Solo");
  // The old content is longer than the export, so leftovers would show at the end if the file were
  // overwritten in place without being cut.
  Write(folder / "out.txt", "something longer than the export");
  ASSERT_TRUE(ExportKeywordsText(folder.string(), C("out.txt")));
  EXPECT_EQ(Read(folder / "out.txt"), "[Places]\n\tParis\nSolo\n");
  // The name has to be a plain file name inside the folder. Empty text, the two dot names and a
  // name with a slash are refused.
  for (const char* leaf : {"", ".", "..", "a/b"})
    EXPECT_FALSE(ExportKeywordsText(folder.string(), C(leaf))) << leaf;
}

TEST_F(Keywords, AnExportThatCannotReplaceTheFileKeepsTheOldOne) {
  Add(root, "Solo");
  Write(folder / "out.txt", "the old keywords");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef((folder / "out.txt").c_str(), ref, nullptr), 0);
  // Locking the file makes replacing it fail, while the folder still accepts new files. That is
  // the case in which a partial result could be left behind.
  ASSERT_EQ(plat::fs::SetLocked(ref, true), 0);
  EXPECT_FALSE(ExportKeywordsText(folder.string(), C("out.txt")));
  EXPECT_EQ(Read(folder / "out.txt"), "the old keywords");
  ASSERT_EQ(plat::fs::SetLocked(ref, false), 0);
  ASSERT_TRUE(ExportKeywordsText(folder.string(), C("out.txt")));
  EXPECT_EQ(Read(folder / "out.txt"), "Solo\n");
  // The only entry is out.txt, so neither the failed nor the successful export left a temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(Keywords, AnImportThatCannotBeReadLeavesTheTreeAlone) {
  Add(root, "Mine");
  EXPECT_FALSE(ImportKeywordsText((folder / "missing.txt").string(), true));
  // A folder can often be opened but not read as text, so this covers a failing read where the
  // missing file above covers a failing open.
  fs::create_directory(folder / "a folder");
  EXPECT_FALSE(ImportKeywordsText((folder / "a folder").string(), true));
  EXPECT_EQ(Names(GetKeywordRoot()), (std::vector<std::string>{"Mine"}));
}

} // namespace
} // namespace KelvraUI
