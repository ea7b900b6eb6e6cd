//===- application/browser/tests/WorkspaceFileTests.cpp -------------------===//
//
// The workspace model without windows: the built-in layouts and keys, and
// workspace files: names, the exact text written, reading back, the
// parser's rules, and saving, loading and removing in the user's folder.
//
//===----------------------------------------------------------------------===//
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/browser/BrowserWorkspace.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/XmlWorkspace.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/WorkspaceServices.h"

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;
using Tarvo::CString;
using Hubset = BrowserWorkspace::Hubset;

std::string Utf8(const CString& text) { return text.UTF8String(); }
CString Text(const std::string& text) { return CString::FromUTF8(text); }

// Gives the bytes as they are on disk, without newline conversion, so that comparisons with
// written text are exact. A file that cannot be opened gives an empty string, so a comparison with
// expected text fails instead of throwing.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The column's stacks as "height:panel,!panel|..." ("!" not in front).
std::string Describe(const Hubset& column) {
  std::string out;
  for (uint32_t h = 0; h < column.hubCount; ++h) {
    const BrowserWorkspace::Hub& hub = *column.hubs[h];
    // Heights are fractions. Adding 0.5 before the cast rounds to the nearest whole per cent: 0.33
    // gives 33.5, cut to 33. Without it, a float stored slightly below its value could show one
    // per cent too little.
    out += (h ? "|" : "") + std::to_string(static_cast<int>(hub.height * 100 + 0.5)) + ":";
    for (uint32_t t = 0; t < hub.tabCount; ++t)
      out += (t ? "," : "") + std::string(hub.tabs[t]->selected ? "" : "!") + Utf8(hub.tabs[t]->name);
  }
  return out;
}

// Gives each test an empty workspaces folder. The path is built from XDG_DATA_HOME, which has to
// be set before a test runs, because a null pointer cannot make a path. SetUp deletes the whole
// folder, so the variable must name a place the tests may clear.
class WorkspaceFiles : public ::testing::Test {
protected:
  void SetUp() override {
    fFolder = fs::path(std::getenv("XDG_DATA_HOME")) / "Tovik" / "Kelvra ZS5" / "Workspaces";
    fs::remove_all(fFolder);
  }
  // SetUp leaves no folder behind and a file stream does not create one, so the directories are
  // made first. The stream is a temporary that closes at the end of its statement, so the text is
  // in the file before a test loads it.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fFolder);
    std::ofstream(fFolder / name, std::ios::binary) << text;
  }
  /// A workspace read from the text.
  static XmlWorkspace Parse(const std::string& text) {
    // The object starts with one initial record, and the parser takes from it the values that the
    // text leaves out. Tests below rely on this for the version, the list settings and the
    // columns.
    XmlWorkspace w(Text("parsed"));
    w.ParseXml(Text(text));
    return w;
  }
  // The attributes and the body go in unescaped. Callers quote their own values and can pass
  // entities such as &amp;amp; to the parser exactly as written.
  static std::string Element(const std::string& attributes, const std::string& body = "") {
    return "<workspace " + attributes + ">" + body + "</workspace>";
  }

  fs::path fFolder;
};

TEST_F(WorkspaceFiles, TheEightBuiltInsHaveTheirNamesKeysAndLayouts) {
  // The first field is the number given to the constructor, and the rows are in key order rather
  // than number order. The three column texts have the form that Describe returns, with an empty
  // text for a column without stacks. Key index 13 stands for no key command and goes with key
  // code 0.
  struct Case {
    int32_t number;
    const char* name;
    int32_t key, keyCode;
    bool visible;
    uint32_t size;
    int32_t mode, orientation;
    const char *left, *centre, *right;
    bool leftOpen, rightOpen;
  };
  const Case cases[] = {
      {0, "$$$/Kelvra/Workspace/Essentials=Essentials", 0, 100, true, 72, 0, 2,
       "40:favoritesTab,foldersTab|60:filterTab,collectionTab,publishTab", "100:contentTab",
       "40:cinemaPreviewTab|60:metadataTab,keywordsTab", true, true},
      {5, "$$$/Kelvra/Workspace/LightTable=Light Table", 1, 101, true, 128, 0, 1,
       "50:favoritesTab|50:foldersTab", "25:contentTab",
       "50:metadataTab,!keywordsTab|50:cinemaPreviewTab", false, false},
      {6, "$$$/Kelvra/Workspace/Navigator=Folders", 2, 102, true, 160, 0, 2,
       "33:favoritesTab,publishTab|67:foldersTab", "25:contentTab", "", true, false},
      {2, "$$$/Kelvra/Workspace/Metadata=Metadata", 3, 103, true, 40, 2, 2,
       "33:favoritesTab|67:metadataTab,filterTab,publishTab", "25:contentTab", "", true, false},
      {1, "$$$/Kelvra/Workspace/Horizontal=Filmstrip", 4, 104, true, 60, 0, 2,
       "40:favoritesTab,foldersTab|60:filterTab,collectionTab,publishTab",
       "77:cinemaPreviewTab|23:contentTab", "", true, false},
      {4, "$$$/Kelvra/Workspace/Preview=Preview", 5, 105, true, 100, 0, 2,
       "40:favoritesTab,foldersTab|60:filterTab,collectionTab,publishTab", "100:contentTab",
       "100:cinemaPreviewTab", true, true},
      {3, "$$$/Kelvra/Workspace/Keywords=Keywords", 13, 0, true, 128, 1, 2,
       "33:favoritesTab|67:keywordsTab,filterTab,publishTab", "25:contentTab", "", true, false},
      {7, "$$$/Kelvra/Workspace/Compact=Compact Mode Workspace", 13, 0, false, 80, 0, 1, "",
       "100:contentTab", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserWorkspace w(c.number);
    // The assertions on the counts stop the test before an element that is not there gets read:
    // this one guards Records()[0], and the one on the hubsets guards the three FindHubset results
    // dereferenced below.
    ASSERT_EQ(w.Records().size(), 1u);
    const WorkspaceSettings& r = w.Records()[0];
    EXPECT_EQ(Utf8(w.GetName()), c.name);
    EXPECT_EQ(w.GetKeyIndex(), c.key);
    EXPECT_EQ(w.GetKeyCode(), c.keyCode);
    EXPECT_EQ(w.HasKeyCommand(), c.key != 13);
    EXPECT_EQ(w.IsVisible(), c.visible);
    EXPECT_EQ(r.thumbnailSize, c.size);
    EXPECT_EQ(r.viewMode, c.mode);
    EXPECT_EQ(r.orientation, c.orientation);
    EXPECT_EQ(r.version, 201u);
    EXPECT_TRUE(r.showPathBar && r.showRejects && r.showFolders && r.useListSettings);
    EXPECT_FALSE(r.gridLock || r.thumbnailsOnly || r.showHidden || r.hasSort || r.hasBounds);
    EXPECT_EQ(Utf8(r.sort.key), "name");
    ASSERT_EQ(r.hubsets.size(), 3u);
    EXPECT_EQ(Describe(*FindHubset(r, 0)), c.left);
    EXPECT_EQ(Describe(*FindHubset(r, 1)), c.centre);
    EXPECT_EQ(Describe(*FindHubset(r, 2)), c.right);
    EXPECT_EQ(FindHubset(r, 0)->visible, c.leftOpen);
    EXPECT_TRUE(FindHubset(r, 1)->visible);
    EXPECT_EQ(FindHubset(r, 2)->visible, c.rightOpen);
  }
  // The default is Essentials; copies of a record share its columns.
  BrowserWorkspace plain;
  EXPECT_EQ(Utf8(plain.GetName()), "$$$/Kelvra/Workspace/Essentials=Essentials");
  BrowserWorkspace copy = plain;
  // This compares the pointers, not the contents. Changing a column through one copy of a record
  // therefore changes it for the other copy too, whereas plain fields such as keyIndex belong to
  // each copy.
  EXPECT_EQ(copy.Records()[0].hubsets[0], plain.Records()[0].hubsets[0]);
  // Keys 0 to 11 are F1 to F12.
  plain.Records()[0].keyIndex = 11;
  // A function key's code is 100 plus its index, so index 11 gives 111. Index 12 is past F12 and
  // gives 0, the same code as no key.
  EXPECT_EQ(plain.GetKeyCode(), 111);
  plain.Records()[0].keyIndex = 12;
  EXPECT_EQ(plain.GetKeyCode(), 0);
}

TEST_F(WorkspaceFiles, NamesGiveTheirFileNamesInsideTheFolder) {
  struct Case {
    const char* name;
    const char* workspaceName;
    const char* fileName;
  };
  // A slash or colon turns into a hyphen in the file name but stays in the workspace name. The
  // extension is recognised in any letter case: it is cut from the workspace name and kept as
  // typed in the file name, so "LIGHT.WORKSPACE" does not get a second one. The dots of
  // "../../escape" may stay, since without slashes they are part of one plain file name.
  const Case cases[] = {
      {"Work: Final", "Work: Final", "Work- Final.workspace"},
      {"Light.workspace", "Light", "Light.workspace"},
      {"Light", "Light", "Light.workspace"},
      {"LIGHT.WORKSPACE", "LIGHT", "LIGHT.WORKSPACE"},
      {"../../escape", "../../escape", "..-..-escape.workspace"},
      {"a/b:c", "a/b:c", "a-b-c.workspace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlWorkspace w(Text(c.name));
    EXPECT_EQ(Utf8(w.GetName()), c.workspaceName);
    EXPECT_EQ(Utf8(w.GetFileName()), c.fileName);
    EXPECT_EQ(w.GetKeyIndex(), 13);
    EXPECT_FALSE(w.IsLoaded());
  }
  XmlWorkspace work(Text("Work: Final"));
  // The lookup takes the workspace name and applies the same conversion as Save, so "Work: Final"
  // is found under the hyphenated file name. Asking before the save shows that constructing the
  // object writes nothing.
  EXPECT_FALSE(WorkspaceFileExists(Text("Work: Final")));
  ASSERT_TRUE(work.Save());
  EXPECT_TRUE(fs::exists(fFolder / "Work- Final.workspace"));
  EXPECT_TRUE(WorkspaceFileExists(Text("Work: Final")));

  // A name with slashes stays in the folder.
  XmlWorkspace escape(Text("../escape"));
  ASSERT_TRUE(escape.Save());
  EXPECT_TRUE(fs::exists(fFolder / "..-escape.workspace"));
  // This is where the file would land if the slash of "../escape" were kept and the path resolved
  // one level up.
  EXPECT_FALSE(fs::exists(fFolder.parent_path() / "escape.workspace"));
}

TEST_F(WorkspaceFiles, EssentialsIsWrittenAsTheGoldenFileAndReadsBack) {
  XmlWorkspace w(Text("mine"));
  // The object is called "mine" but takes over the built-in's record. The text carries the
  // record's own name, which is why Essentials' name is expected after reading back.
  w.Records() = BrowserWorkspace().Records();
  const std::string text = Utf8(w.WriteXml());
  // The comparison covers the whole text, so a change to attribute order, spacing or number format
  // in the writer shows up here and needs a new golden file.
  EXPECT_EQ(text, ReadText(APPLICATION_BROWSER_TEST_GOLDEN "/Essentials.workspace"));
  EXPECT_EQ(text.find("windowgroup"), std::string::npos);

  XmlWorkspace back = Parse(text);
  ASSERT_EQ(back.Records().size(), 1u);
  const WorkspaceSettings& r = back.Records()[0];
  EXPECT_EQ(Utf8(r.name), "$$$/Kelvra/Workspace/Essentials=Essentials");
  EXPECT_EQ(r.keyIndex, 0);
  // The centre's "0" has no point: a width of 0 pixels.
  ASSERT_EQ(r.hubsets.size(), 6u); // the initial record's three, then the file's
  // The record now has two columns for each position, the initial one and the file's. FindHubset
  // has to return the later one, or the layout read from a file would stay hidden behind the
  // initial layout.
  const auto centre = FindHubset(r, 1);
  // A column's width is held either as a fraction or in pixels, and the form not in use is -1. The
  // centre therefore has 0 pixels and a fraction of -1, while the left column has the fraction 0.2
  // and -1 pixels.
  EXPECT_EQ(centre->widthInPixels, 0);
  EXPECT_EQ(centre->width, -1.0f);
  EXPECT_EQ(centre->hubs[0]->height, 1.0f);
  EXPECT_EQ(FindHubset(r, 0)->width, 0.2f);
  EXPECT_EQ(FindHubset(r, 0)->widthInPixels, -1);
  EXPECT_EQ(Describe(*FindHubset(r, 2)), "40:cinemaPreviewTab|60:metadataTab,keywordsTab");
  // Parsing builds new columns. Unlike a copied record, the one read back shares nothing with the
  // record it was written from.
  EXPECT_NE(centre, FindHubset(w.Records()[0], 1));

  // Two records are wrapped in a window group, in order.
  w.Records().push_back(BrowserWorkspace(BrowserWorkspace::kPreview).Records()[0]);
  const std::string two = Utf8(w.WriteXml());
  // The search text begins with a line break, so equality with the first line break means that the
  // group's opening tag is the whole second line. The closing check takes 16 characters: the 14 of
  // the end tag and a line break on each side.
  EXPECT_EQ(two.find("\n<windowgroup>\n"), two.find('\n'));
  EXPECT_EQ(two.substr(two.size() - 16), "\n</windowgroup>\n");
  XmlWorkspace both = Parse(two);
  // Two records and not three: the initial record serves as the starting point for what is read
  // and does not stay in the list as an extra entry.
  ASSERT_EQ(both.Records().size(), 2u);
  EXPECT_EQ(Utf8(both.Records()[1].name), "$$$/Kelvra/Workspace/Preview=Preview");
}

TEST_F(WorkspaceFiles, SortKeysHeaderFieldsAndNamesSurviveTheirSpecialCharacters) {
  XmlWorkspace w(Text("mine"));
  WorkspaceSettings& r = w.Records()[0];
  r.name = Text("Tom's <A&B>");
  r.hasSort = true;
  r.sort.key = Text("it's&more");
  r.sortReversed = true;
  // The two lists run in parallel: entry i of the widths belongs to entry i of the fields, and
  // each pair is written as one header element. They must keep the same length and order.
  r.headerFields = {Text("a'b"), Text("c&d")};
  r.headerWidths = {Text("10"), Text("20")};
  r.hasBounds = true;
  r.left = -5, r.top = 22, r.right = 900, r.bottom = 700;
  r.hubsets[2]->hubs[0]->tabs[0]->name = Text("odd'tab");
  const std::string text = Utf8(w.WriteXml());
  // Values are written between single quotes, so an apostrophe inside one would end it early. It
  // becomes an entity, as does the ampersand, which would otherwise start one.
  EXPECT_NE(text.find("order='it&apos;s&amp;more'"), std::string::npos);
  EXPECT_NE(text.find("<header field='a&apos;b' width='10' />"), std::string::npos);
  EXPECT_NE(text.find("<bounds top='22' left='-5' right='900' bottom='700' maximized='false' />\n"),
            std::string::npos);

  XmlWorkspace back = Parse(text);
  ASSERT_EQ(back.Records().size(), 1u);
  const WorkspaceSettings& b = back.Records()[0];
  EXPECT_EQ(Utf8(b.name), "Tom's <A&B>");
  EXPECT_EQ(Utf8(b.sort.key), "it's&more");
  EXPECT_TRUE(b.hasSort && b.sortReversed);
  ASSERT_EQ(b.headerFields.size(), 2u);
  EXPECT_EQ(Utf8(b.headerFields[0]), "a'b");
  EXPECT_EQ(Utf8(b.headerFields[1]), "c&d");
  EXPECT_EQ(Utf8(b.headerWidths[1]), "20");
  EXPECT_EQ(Utf8(FindHubset(b, 2)->hubs[0]->tabs[0]->name), "odd'tab");
  EXPECT_TRUE(b.hasBounds);
  EXPECT_EQ(b.left, -5);
  EXPECT_EQ(b.bottom, 700);

  // Old files escaped names twice over: "&amp;lt;" reads as "<".
  XmlWorkspace old = Parse(Element("name='a&amp;lt;b'"));
  EXPECT_EQ(Utf8(old.Records()[0].name), "a<b");
}

TEST_F(WorkspaceFiles, TheParserFollowsItsRulesAndSkipsWhatItCannotPlace) {
  // Booleans ignore letter case, the migration mark does not.
  XmlWorkspace upper = Parse(Element("visible='TRUE'", "<migration migrated='True'/>"));
  EXPECT_TRUE(upper.Records()[0].visible);
  EXPECT_FALSE(upper.IsMigrated());
  XmlWorkspace migrated =
      Parse(Element("name='a b%21'", "<migration migrated='true'/>"));
  EXPECT_TRUE(migrated.IsMigrated());
  EXPECT_EQ(Utf8(migrated.Records()[0].name), "a b!");

  // A second record inherits neither the first's bounds nor its header.
  XmlWorkspace two = Parse("<windowgroup>" +
                           Element("name='one'", "<bounds top='1' left='2' right='3' bottom='4'/>"
                                                 "<header field='name' width='90'/>") +
                           Element("name='two'") + "</windowgroup>");
  ASSERT_EQ(two.Records().size(), 2u);
  EXPECT_TRUE(two.Records()[0].hasBounds);
  EXPECT_EQ(two.Records()[0].headerFields.size(), 1u);
  EXPECT_FALSE(two.Records()[1].hasBounds);
  EXPECT_TRUE(two.Records()[1].headerFields.empty());

  // A header counts before any listView (the initial record uses the
  // settings), not after one that turns them off.
  XmlWorkspace headers = Parse(Element(
      "", "<header field='a' width='1'/><listView useSettings='no'/><header field='b' width='2'/>"));
  ASSERT_EQ(headers.Records()[0].headerFields.size(), 1u);
  EXPECT_EQ(Utf8(headers.Records()[0].headerFields[0]), "a");

  // Modes and orientations; unknown values fall back.
  struct Mode {
    const char *mode, *scroll;
    int32_t viewMode, orientation;
  } modes[] = {{"DETAILS", "Vertical", 1, 1}, {"list", "horizontal", 2, 0}, {"grid", "up", 0, 2}};
  for (const Mode& m : modes) {
    XmlWorkspace w =
        Parse(Element(std::string("mode='") + m.mode + "' scroll='" + m.scroll + "'"));
    EXPECT_EQ(w.Records()[0].viewMode, m.viewMode) << m.mode;
    EXPECT_EQ(w.Records()[0].orientation, m.orientation) << m.scroll;
  }

  // Widths without a point are pixels; bad fractions become 0; a tab before
  // any hub of its column is skipped; a seventh hub is ignored and its tabs
  // join the sixth.
  std::string body = "<hubset width='150' position='0'><tab name='lost'/>";
  for (int i = 0; i < 7; ++i)
    body += "<hub height='0.1'><tab name='t" + std::to_string(i) + "'/></hub>";
  // Three bad numbers: "-0.5" has a point and is read as a fraction, where a negative value
  // becomes 0. "x.y" also counts as a fraction because of its point, and becomes 0 as no number.
  // "-3" has no point, so it is a pixel width, again raised to 0.
  body += "</hubset><hubset width='-0.5' position='2'><hub height='x.y'/></hubset>"
          "<hubset width='-3' position='1'/>";
  XmlWorkspace columns = Parse(Element("", body));
  const WorkspaceSettings& r = columns.Records()[0];
  const auto left = FindHubset(r, 0);
  EXPECT_EQ(left->widthInPixels, 150);
  EXPECT_EQ(left->width, -1.0f);
  EXPECT_EQ(left->hubCount, 6u);
  EXPECT_EQ(Utf8(left->hubs[0]->tabs[0]->name), "t0");
  EXPECT_EQ(left->hubs[5]->tabCount, 2u);
  EXPECT_EQ(Utf8(left->hubs[5]->tabs[1]->name), "t6");
  EXPECT_EQ(FindHubset(r, 2)->width, 0.0f);
  EXPECT_EQ(FindHubset(r, 2)->hubs[0]->height, 0.0f);
  EXPECT_EQ(FindHubset(r, 1)->widthInPixels, 0);

  // A file without columns keeps Essentials' (the initial record's).
  XmlWorkspace bare = Parse(Element("name='bare'"));
  EXPECT_EQ(Describe(*FindHubset(bare.Records()[0], 1)), "100:contentTab");
  // Malformed text keeps the records completed before the error.
  XmlWorkspace cut = Parse(Element("name='a'") + "<workspace name='b'><show");
  ASSERT_EQ(cut.Records().size(), 1u);
  EXPECT_EQ(Utf8(cut.Records()[0].name), "a");
}

TEST_F(WorkspaceFiles, OnlyAFileAboveVersion200Loads) {
  struct Case {
    const char* text;
    bool loads;
  } cases[] = {
      {"<workspace version='200'></workspace>", false},
      {"<workspace version='201'></workspace>", true},
      {"<workspace name='x'></workspace>", true}, // the initial record's 201
      {"<workspace version='201'>", false},       // no complete record
      {"", false},
  };
  // Each round overwrites the same file but makes a new object, so IsLoaded cannot carry over from
  // the row before. It has to agree with what Load returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("v.workspace", c.text);
    XmlWorkspace w(Text("v"));
    EXPECT_EQ(w.Load(0), c.loads);
    EXPECT_EQ(w.IsLoaded(), c.loads);
  }
  XmlWorkspace missing(Text("missing"));
  // Folder 0 is the user's own and folder 1 the extensions folder, while 7 names no folder. Each
  // failure is a plain false, so callers can try one folder after another.
  EXPECT_FALSE(missing.Load(0));
  EXPECT_FALSE(missing.Load(1)); // no extensions folder
  EXPECT_FALSE(missing.Load(7));
}

TEST_F(WorkspaceFiles, LoadReadsAtMostOneMebibyteAndOnlyRegularFiles) {
  const std::string first = "<workspace name='first' version='201'></workspace>";
  // The padding alone is as long as the read limit. In the first file it follows a complete
  // record, so "late" lies past the limit; the text ends without its closing tag, yet the record
  // completed before the cut is kept. In the second file the padding comes first and fills the
  // whole limit, so no record is seen and loading fails.
  const std::string pad(XmlWorkspace::kMaxFileBytes, ' ');
  Write("big.workspace", "<windowgroup>" + first + pad + "<workspace name='late'></workspace>");
  XmlWorkspace big(Text("big"));
  ASSERT_TRUE(big.Load(0));
  ASSERT_EQ(big.Records().size(), 1u);
  EXPECT_EQ(Utf8(big.Records()[0].name), "first");

  Write("late.workspace", pad + first);
  XmlWorkspace late(Text("late"));
  EXPECT_FALSE(late.Load(0));

  // A FIFO would block a reader: it does not load.
  ASSERT_EQ(::mkfifo((fFolder / "pipe.workspace").c_str(), 0600), 0);
  XmlWorkspace pipe(Text("pipe"));
  EXPECT_FALSE(pipe.Load(0));
}

TEST_F(WorkspaceFiles, SavingReplacesTheFileWholeAndAFailedWriteKeepsTheOldOne) {
  XmlWorkspace w(Text("kept"));
  ASSERT_TRUE(w.Save());
  const std::string old = ReadText(fFolder / "kept.workspace");
  EXPECT_EQ(old, Utf8(w.WriteXml()));

  // Writing fails once the file would pass 100 bytes.
  w.Records()[0].name = Text("changed");
  struct sigaction ignore = {}, previous = {};
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
  // limit returns an error instead, and that is the path Save has to handle.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit = {}, saved = {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit.rlim_cur = 100;
  // The hard limit stays as it was. An unprivileged process may not raise it again once lowered,
  // so restoring the old limit afterwards depends on this.
  limit.rlim_max = saved.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked after the limit and the signal handling are back, so that the
  // test's own output is not written under the 100-byte limit.
  const bool saved_ok = w.Save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadText(fFolder / "kept.workspace"), old);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fFolder))
    ++entries;
  EXPECT_EQ(entries, 1u); // no temporary file left behind

  ASSERT_TRUE(w.Save());
  XmlWorkspace back(Text("kept"));
  ASSERT_TRUE(back.Load(0));
  // The file is still found under "kept", the name given to the constructor, while GetName reports
  // the name stored in the record.
  EXPECT_EQ(Utf8(back.GetName()), "changed");
}

TEST_F(WorkspaceFiles, RemovingMovesTheFileToTheTrashOrDeletesIt) {
  XmlWorkspace w(Text("gone"));
  ASSERT_TRUE(w.Save());
  // Loading first makes IsLoaded true, so the check after Remove shows that removing resets it.
  ASSERT_TRUE(w.Load(0));
  EXPECT_TRUE(w.Remove());
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_FALSE(fs::exists(fFolder / "gone.workspace"));
  EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files" /
                         "gone.workspace"));
  // The file is already gone, and removing what does not exist reports failure.
  EXPECT_FALSE(w.Remove());

  ASSERT_TRUE(w.Save());
  EXPECT_TRUE(w.RemoveFile(false));
  EXPECT_FALSE(fs::exists(fFolder / "gone.workspace"));
}

TEST_F(WorkspaceFiles, TheExtensionsFolderIsTheFirstDataFolderThatHasIt) {
  const fs::path root = fs::path(std::getenv("HOME")) / "dirs";
  fs::remove_all(root);
  const fs::path second = root / "b" / "Tovik" / "Kelvra ZS5 Extensions" / "Workspaces";
  fs::create_directories(second);
  fs::create_directories(root / "a");
  // The key attribute lets the check after loading prove that the values came from this file, as
  // the initial record has key 0 or none, not 3.
  std::ofstream(second / "ext.workspace") << "<workspace name='ext' key='3'></workspace>";
  const char* before = std::getenv("XDG_DATA_DIRS");
  // The value is copied because the pointer from getenv may no longer be valid after setenv. The
  // pointer itself is later compared with null only, to tell a variable that was unset from one
  // that was empty.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("XDG_DATA_DIRS", ("relative:" + (root / "a").string() + ":" + (root / "b").string()).c_str(), 1);
  // The relative entry is passed over, and "a" exists but lacks the workspaces subfolder, so the
  // search goes on to "b". With "a" alone there is no match, and the path is an empty string.
  EXPECT_EQ(GetWorkspaceFolderPath(1), second.string());
  XmlWorkspace ext(Text("ext"));
  EXPECT_TRUE(ext.Load(1));
  EXPECT_EQ(ext.GetKeyIndex(), 3);
  ::setenv("XDG_DATA_DIRS", (root / "a").string().c_str(), 1);
  EXPECT_EQ(GetWorkspaceFolderPath(1), "");
  if (before != nullptr)
    ::setenv("XDG_DATA_DIRS", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_DIRS");
}

/// A stored workspace of windows whose thumbnails are these sizes.
void StoreWorkspace(const std::string& name, const std::vector<uint32_t>& sizes) {
  XmlWorkspace workspace(Text(name));
  // The initial record goes first, so that the file holds exactly one record for each size. The
  // size then serves as a label that tells which record was removed.
  workspace.Records().clear();
  for (uint32_t size : sizes) {
    WorkspaceSettings record = BrowserWorkspace(BrowserWorkspace::kEssentials).Records().front();
    record.thumbnailSize = size;
    workspace.Records().push_back(record);
  }
  ASSERT_TRUE(workspace.Save());
}

// A workspace that does not load gives an empty list, which differs from the lists expected below,
// so a file deleted by mistake is noticed.
std::vector<uint32_t> StoredSizes(const std::string& name) {
  XmlWorkspace workspace(Text(name));
  std::vector<uint32_t> sizes;
  if (workspace.Load(0))
    for (const WorkspaceSettings& record : workspace.Records())
      sizes.push_back(record.thumbnailSize);
  return sizes;
}

TEST_F(WorkspaceFiles, AWindowLeavingItsGroupLeavesTheWorkspacesOfTheGroupsSize) {
  StoreWorkspace("One", {100});
  StoreWorkspace("Two", {100, 200});
  StoreWorkspace("Three", {100, 200, 300});
  StoreWorkspace("Trio", {110, 210, 310});
  Write("notes.txt", "kept");

  // Windows no test makes: only their entries in the workspace files.
  struct Entries : WindowGroupMembers {
    CString DocumentTitle(BrowserWindow*) override { return CString(); }
    void SetTitle(BrowserWindow*, const CString&) override {}
    void Navigate(BrowserWindow*, const KelvraCore::NodeList&) override {}
    void SetGroup(BrowserWindow*, SynchronizedWindowGroup*) override {}
    bool RemoveWorkspaceEntry(int32_t index, size_t count) override {
      // The qualified name is needed. Unqualified, the call would find this member first and call
      // itself without end.
      return KelvraUI::RemoveWorkspaceEntry(index, count);
    }
  } entries;
  // These addresses belong to no object and must not be dereferenced. The group needs them just as
  // identities to compare.
  auto* first = reinterpret_cast<BrowserWindow*>(uintptr_t{0x1000});
  auto* second = reinterpret_cast<BrowserWindow*>(uintptr_t{0x2000});
  auto* third = reinterpret_cast<BrowserWindow*>(uintptr_t{0x3000});
  // The order of joining sets the index: first is 0, second is 1 and third is 2. That index
  // selects the record to drop.
  SynchronizedWindowGroup group(first, entries);
  group.Add(second);
  group.Add(third);

  EXPECT_FALSE(group.RemoveFromWorkspaces(reinterpret_cast<BrowserWindow*>(uintptr_t{0x4000})));
  // The second window has index 1 in a group of three, so each file with three records loses its
  // middle one: 100, 200, 300 becomes 100, 300. Files with one or two records do not match the
  // count and stay. The window itself is still in the group until Remove is called.
  EXPECT_TRUE(group.RemoveFromWorkspaces(second));
  using Sizes = std::vector<uint32_t>;
  EXPECT_EQ(StoredSizes("Three"), (Sizes{100, 300}));
  EXPECT_EQ(StoredSizes("Trio"), (Sizes{110, 310}));
  EXPECT_EQ(StoredSizes("Two"), (Sizes{100, 200}));
  EXPECT_EQ(StoredSizes("One"), (Sizes{100}));
  EXPECT_EQ(ReadText(fFolder / "notes.txt"), "kept");

  // The last two windows: the two-window workspaces lose the first one.
  group.Remove(second);
  EXPECT_TRUE(group.RemoveFromWorkspaces(first));
  EXPECT_EQ(StoredSizes("Two"), (Sizes{200}));
  EXPECT_EQ(StoredSizes("Three"), (Sizes{300}));
  // A group of one never empties a one-window workspace.
  group.Remove(first);
  EXPECT_TRUE(group.RemoveFromWorkspaces(third));
  EXPECT_EQ(StoredSizes("One"), (Sizes{100}));
  EXPECT_EQ(StoredSizes("Two"), (Sizes{200}));

  // A save that fails is reported.
  StoreWorkspace("Pair", {120, 220});
  // The group is now third and first, so the leaving window has index 1 of two. "Pair" is the file
  // with two records, and the removal has to rewrite it.
  group.Add(first);
  ::chmod(fFolder.c_str(), 0500);
  // Without write permission on the folder no file can be created or replaced in it. The
  // permission is given back before the check, so that the folder can be cleared later.
  const bool saved = group.RemoveFromWorkspaces(first);
  ::chmod(fFolder.c_str(), 0755);
  // The superuser is not held back by permission bits, so the save may succeed there and nothing
  // is expected.
  if (::geteuid() != 0)
    EXPECT_FALSE(saved);
}

} // namespace
} // namespace KelvraUI::testing
