//===- application/shell/tests/WorkspacesTests.cpp ------------------------===//
//
// The workspace lists: what a folder lists and in which order, the
// lookups by name and key, the folders' change test, the clean-up of
// stored built-in copies and the start-up workspace's name.
//
//===----------------------------------------------------------------------===//
#include "application/shell/Workspaces.h"
#include "application/shell/tests/AppFixture.h"
#include "application/shell/tests/WorkspaceFakes.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;
using Tarvo::CString;

// Gives each test an application whose workspaces are fakes, and lists over a user and a shared
// folder below a temporary root. Only the user folder exists at first; the shared one appears when
// a test writes to it, so its absence can be tested too.
class Workspaces : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    fRoot = fs::temp_directory_path() / "workspaces";
    fs::remove_all(fRoot);
    fs::create_directories(fRoot / "user");
    SetWorkspaceFolders((fRoot / "user").string(), (fRoot / "shared").string());
    fApp = std::make_unique<PApplication>(kAppDomain, DocumentHost(), Faked());
    // The fakes have to be in place before the lists make their first workspace, since a
    // FakeWorkspace behind a BrowserWorkspace pointer can be read and deleted only by the fakes.
    fFakes.emplace(fApp->Services());
    fLists.emplace(fApp->Services());
    fLists->CreateStandardWorkspaces();
  }
  void TearDown() override {
    // The order counts: the workspaces go first, then the scope, which puts the previous services
    // back through a reference into the application, and the application last.
    fLists->DeleteWorkspaces();
    fFakes.reset();
    fApp.reset();
    SetWorkspaceFolders("", "");
    fs::remove_all(fRoot);
    AppTest::TearDown();
  }
  // "text" is what FakeWorkspaces::LoadFile() reads, "<key> <name>". The name ends at the first
  // blank, and an empty text makes a file that fails to load.
  void Write(const char* folder, const std::string& name, const std::string& text) {
    fs::create_directories(fRoot / folder);
    std::ofstream(fRoot / folder / name) << text;
  }
  // Keeps the order of the list, so a comparison checks the sorting as well as the content.
  std::vector<std::string> Names(const WorkspaceList& list) const {
    std::vector<std::string> names;
    for (BrowserWorkspace* w : list)
      names.push_back(GetWorkspaceDisplayName(fApp->Services().Workspaces(), w).UTF8String());
    return names;
  }

  fs::path fRoot;
  std::unique_ptr<PApplication> fApp; // whose workspaces the lists make
  std::optional<FakeWorkspaceScope> fFakes;
  std::optional<WorkspaceLists> fLists; // the application's
};

TEST_F(Workspaces, TheUserFolderListsOnlyUserWorkspacesInKeyOrder) {
  Write("user", "!!-$$$Essentials.workspace", "0 hidden");
  Write("user", "!!LastMenu.workspace", "13 last");
  Write("user", "!!lastbuttonone.workspace", "13 lastone");
  Write("user", "a.workspace", "3 older");
  Write("user", "b.workspace", "3 newer");
  Write("user", "c.workspace", "13 nokey");
  Write("user", "d.workspace", "1 first");
  Write("user", "notes.txt", "2 text");
  Write("user", "e.Workspace", "2 capital");
  Write("user", "broken.workspace", "");
  // Names starting with "!!" drop out, as do notes.txt, the capitalised extension and the empty
  // file. The rest sort by key, 1, 3, 3, 13, and of the two with key 3 b.workspace comes ahead of
  // a.workspace.
  EXPECT_EQ(Names(fLists->ListUserWorkspaces(true)),
            (std::vector<std::string>{"first", "newer", "older", "nokey"}));
  EXPECT_TRUE(fLists->HasUserWorkspaces());
  EXPECT_EQ(fLists->ListUserWorkspaces(false).size(), 4u);
  // Three workspaces have key 3: "newer", "older" and the built-in Metadata. The user's come
  // before the built-in ones, and the first in list order wins.
  EXPECT_EQ(GetWorkspaceDisplayName(fApp->Services().Workspaces(), fLists->FindWorkspaceByKey(3))
                .UTF8String(),
            "newer");
  // No user workspace has key 5, so the search goes on to the built-in ones. For 9 neither has
  // one, and the result is null.
  EXPECT_EQ(GetWorkspaceDisplayName(fApp->Services().Workspaces(), fLists->FindWorkspaceByKey(5))
                .UTF8String(),
            "$$$/Kelvra/Workspace/Preview=Preview"); // F6
  EXPECT_EQ(fLists->FindWorkspaceByKey(9), nullptr);

  // Removes the stored copy of a built-in workspace, also under its "!!-" name, but keeps the
  // "!!LastMenu" file and the user's own.
  fLists->CleanWorkspacePrefs();
  EXPECT_FALSE(fs::exists(fRoot / "user" / "!!-$$$Essentials.workspace"));
  EXPECT_TRUE(fs::exists(fRoot / "user" / "!!LastMenu.workspace"));
  EXPECT_TRUE(fs::exists(fRoot / "user" / "a.workspace"));
}

TEST_F(Workspaces, CleaningNeverFollowsALink) {
  Write("outside", "$$$Keep.workspace", "0 keep");
  // One link leads to a folder and one to a file, both with names the clean-up looks for, and
  // their targets lie outside the user folder, where nothing may be removed.
  fs::create_directory_symlink(fRoot / "outside", fRoot / "user" / "$$$Folder");
  fs::create_symlink(fRoot / "outside" / "$$$Keep.workspace", fRoot / "user" / "$$$Link.workspace");
  Write("user", "$$$Metadata.workspace", "3 stored");
  Prefs().SetWorkspaceLastName(CString("mine"), true);
  fLists->CleanWorkspacePrefs();
  EXPECT_FALSE(fs::exists(fRoot / "user" / "$$$Metadata.workspace"));
  // is_symlink() looks at the link itself, whereas exists() would follow it to the target. The
  // link goes and the file behind it stays.
  EXPECT_FALSE(fs::is_symlink(fRoot / "user" / "$$$Link.workspace"));
  EXPECT_TRUE(fs::exists(fRoot / "outside" / "$$$Keep.workspace"));
  EXPECT_TRUE(fs::is_directory(fRoot / "outside"));
  CString stored;
  // The clean-up also drops the stored name of the last workspace, so "mine" is no longer found.
  EXPECT_FALSE(Prefs().GetString(CString("WorkspaceLastName"), stored));
}

TEST_F(Workspaces, NamesFindWorkspaces) {
  Write("user", "mine.workspace", "13 Mine");
  Write("shared", "!!-ext.workspace", "4 HiddenExt");
  Write("shared", "!!LastExt.workspace", "4 LastExt");
  // The lookups below search loaded lists, so both folders are read first.
  fLists->ListUserWorkspaces(true);
  // In the shared folder a "!!-" name is listed, unlike "!!-$$$Essentials" in the user folder,
  // while "!!LastExt" is left out here too.
  EXPECT_EQ(Names(fLists->ListExtensionWorkspaces(true)), std::vector<std::string>{"HiddenExt"});
  struct Case {
    const char* name;
    const char* found; // display name, or null
  };
  // A built-in workspace is found by its identifier or its full "$$$/" string, but not by the bare
  // "Essentials". Case counts, and "mine" fails because the file's name isn't the display name
  // "Mine".
  const Case cases[] = {
      {"$$$Essentials", "$$$/Kelvra/Workspace/Essentials=Essentials"},
      {"$$$essentials", nullptr},
      {"Essentials", nullptr},
      {"$$$/Kelvra/Workspace/LightTable=Light Table", "$$$/Kelvra/Workspace/LightTable=Light Table"},
      {"Mine", "Mine"},
      {"HiddenExt", "HiddenExt"},
      {"mine", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserWorkspace* w = fLists->FindWorkspaceByName(CString(c.name));
    EXPECT_EQ(w ? GetWorkspaceDisplayName(fApp->Services().Workspaces(), w).UTF8String()
                : std::string("(none)"),
              c.found ? std::string(c.found) : std::string("(none)"));
  }
}

TEST_F(Workspaces, FolderChangesAndTheDirtyFlag) {
  int64_t user = 0, shared = 0;
  fLists->LoadUserWorkspaces(true, user);
  fLists->LoadExtensionWorkspaces(true, shared);
  // The load passes back a value for the folder's state, which WorkspacesChangedSince() later
  // compares with the current one.
  EXPECT_NE(user, 0);
  EXPECT_EQ(shared, 0); // no shared folder: left as it was
  EXPECT_TRUE(fLists->ListExtensionWorkspaces(true).empty());
  EXPECT_TRUE(fLists->WorkspacesChangedSince(user, shared)); // dirty from the start
  fLists->SetWorkspacesDirty(false);
  EXPECT_FALSE(fLists->WorkspacesChangedSince(user, shared));
  // The test is for a difference of any size: a value lower by one already counts as a change.
  EXPECT_TRUE(fLists->WorkspacesChangedSince(user - 1, shared));
  fs::remove_all(fRoot / "user");
  EXPECT_FALSE(fLists->WorkspacesChangedSince(0, 0)); // neither folder
  fLists->SetWorkspacesDirty(true);
  // The dirty mark doesn't count when neither folder exists, as there is nothing to read again.
  EXPECT_FALSE(fLists->WorkspacesChangedSince(0, 0));
}

TEST_F(Workspaces, MarkingThemDirtyTellsTheWorkspaceServices) {
  // The fakes are one static object shared by all tests, so the count is compared with its value
  // at the start, not with zero.
  const int before = FakeWorkspaceScope::Fakes().changes;
  fLists->SetWorkspacesDirty(false);
  EXPECT_EQ(FakeWorkspaceScope::Fakes().changes, before) << "clearing the mark changes nothing";
  fLists->SetWorkspacesDirty(true);
  EXPECT_EQ(FakeWorkspaceScope::Fakes().changes, before + 1) << "the switcher rebuilds its names";
}

// Lists made with services of their own, with no application running,
// find their workspaces by the names and keys those services give.
TEST(WorkspaceListsAlone, FindTheirWorkspacesThroughTheServicesTheyWereMadeWith) {
  ASSERT_EQ(PApplication::Hosting(), nullptr);
  FakeWorkspaces workspaces;
  ApplicationServices services;
  services.SetWorkspaces(&workspaces);
  WorkspaceLists lists(services);
  lists.CreateStandardWorkspaces();
  // Key 2 belongs to the built-in "Folders", whose identifier is "$$$Navigator": the name shown
  // and the identifier differ, so each lookup below tests its own route.
  const BrowserWorkspace* folders = lists.FindWorkspaceByKey(2);
  ASSERT_NE(folders, nullptr);
  EXPECT_EQ(lists.FindWorkspaceByName(CString("$$$/Kelvra/Workspace/Navigator=Folders")), folders);
  EXPECT_EQ(lists.FindWorkspaceByName(CString("$$$Navigator")), folders) << "by its identifier";
  lists.DeleteWorkspaces();
}

TEST_F(Workspaces, HiddenNamesIdentifiersAndTheStartupName) {
  EXPECT_EQ(MakeHiddenWorkspaceName(CString("a")).UTF8String(), "!!-a");
  // Hiding a hidden name adds no second prefix, and stripping a plain one changes nothing, so both
  // can be applied without a check.
  EXPECT_EQ(MakeHiddenWorkspaceName(CString("!!-a")).UTF8String(), "!!-a");
  EXPECT_EQ(StripHiddenWorkspaceName(CString("!!-a")).UTF8String(), "a");
  EXPECT_EQ(StripHiddenWorkspaceName(CString("a")).UTF8String(), "a");
  // The identifier is "$$$" and the part between the last slash and the equals sign. A name
  // without the "$$$/" form is its own identifier.
  EXPECT_EQ(MakeWorkspaceID(CString("$$$/Kelvra/Workspace/Essentials=Essentials")).UTF8String(),
            "$$$Essentials");
  EXPECT_EQ(MakeWorkspaceID(CString("Mine")).UTF8String(), "Mine");

  // The default is the built-in Essentials: its identifier.
  EXPECT_EQ(GetStartupWorkspaceName().UTF8String(), "$$$Essentials");
  // A stored hidden copy of the built-in workspace takes precedence over the built-in one.
  Write("user", "!!-$$$Essentials.workspace", "0 saved");
  EXPECT_EQ(GetStartupWorkspaceName().UTF8String(), "!!-$$$Essentials");
  Prefs().SetWorkspaceLastName(CString("Mine"), true);
  // "Mine" is remembered but has no file yet, so the name falls back to "!!LastMenu". Once
  // Mine.workspace is written the same call gives "Mine", with no list reloaded in between.
  EXPECT_EQ(GetStartupWorkspaceName().UTF8String(), "!!LastMenu");
  Write("user", "Mine.workspace", "2 Mine");
  EXPECT_EQ(GetStartupWorkspaceName().UTF8String(), "Mine");
}

} // namespace
} // namespace KelvraUI::testing
