//===- application/shell/tests/WindowPlacementTests.cpp -------------------===//
//
// Window bounds, the last target path and the program's login item.
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/shell/LoginItems.h"
#include "application/shell/tests/AppFixture.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "framework/files/CVolEntry.h"
#include "framework/tests/WindowTestSupport.h"
#include "framework/windows/CWindow.h"
#include "platform/app/PlatBundle.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CRectL;
using Tarvo::CString;
namespace fs = std::filesystem;

/// A window that records how it was placed.
class PlacedWindow : public Tarvo::CWindow {
public:
  // The rectangles run left, top, right, bottom, so this window covers 100 to 500 across and 100
  // to 400 down. Forget() comes last so that any placing call made while the window is built isn't
  // mistaken for one made by the code under test.
  PlacedWindow()
      : CWindow(nullptr, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanTarget),
                Tarvo::CWindowState(Tarvo::kWinState_Normal, CRectL(100, 100, 500, 400)),
                Tarvo::CObjID(), false) {
    BuildWindow();
    Forget();
  }
  // Empties the four records, so that a filled one means the call came after this point.
  void Forget() {
    positioned.reset();
    moved.reset();
    confirmed.reset();
    autoPositioned.reset();
  }
  // DestructWindow() runs here, in the most derived destructor, while virtual calls still reach
  // the overrides of this class. In the base destructor they no longer would.
  ~PlacedWindow() override { DestructWindow(); }
  // The four overrides record their argument and don't call the base, so a restore leaves the
  // window at the bounds it was built with. A second call overwrites the first.
  void Position(const CRectL& content) override { positioned = content; }
  void Move(const Tarvo::CPointL& global) override { moved = global; }
  void ConfirmOnScreen(bool mayResize) override { confirmed = mayResize; }
  void AutoPosition(long position) override { autoPositioned = position; }

  // An empty optional means the method wasn't called. That keeps "ConfirmOnScreen(false) was
  // called" apart from "not called", which a plain bool couldn't do.
  std::optional<CRectL> positioned;
  std::optional<Tarvo::CPointL> moved;
  std::optional<bool> confirmed;
  std::optional<long> autoPositioned;
};

// Starts and ends each test without a login item folder, so an entry written by one test can't be
// listed in the next. Both removals run between the base's set-up and tear-down.
class Placement : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    fs::remove_all(LoginItemFolder());
  }
  void TearDown() override {
    fs::remove_all(LoginItemFolder());
    AppTest::TearDown();
  }
};

TEST_F(Placement, TheBrowserBoundsHaveADefaultAndAreStoredTopRightBottomLeft) {
  // Starts as true so that the false expected below must have been written by the call.
  bool maximized = true;
  EXPECT_EQ(Prefs().GetBrowserBounds(maximized), CRectL(60, 80, 800, 600));
  EXPECT_FALSE(maximized);
  Prefs().SetBrowserBounds(CRectL(60, 80, 800, 600), false);
  CString stored;
  ASSERT_TRUE(Prefs().GetString(CString("bounds"), stored));
  // For left 60, top 80, right 800, bottom 600 the text is "80,800,600,60". Four different numbers
  // make any swapped pair visible.
  EXPECT_EQ(stored, CString("80,800,600,60"));
  Prefs().SetBrowserBounds(CRectL(1, 2, 300, 400), true);
  EXPECT_EQ(Prefs().GetBrowserBounds(maximized), CRectL(1, 2, 300, 400));
  EXPECT_TRUE(maximized);
  EXPECT_EQ(Prefs().GetCompactBounds(), CRectL(0, 0, 0, 0));
}

// Builds on WindowTest rather than AppTest, so it makes and ends its own PPreferences.
class WindowPlacement : public Tarvo::testing::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip in the base's SetUp() only returns from that function, so it has to be asked for
    // here. Without the check the preferences would be set up for a test that won't run.
    if (IsSkipped())
      return;
    // Both the loaded values and the file have to go before the object is made, so that the first
    // restore finds no stored bounds.
    plat::app::ForgetPreferences();
    fs::remove(plat::app::PreferenceDomainFile(kAppDomain));
    fPrefs = new PPreferences(kAppDomain);
  }
  void TearDown() override {
    // TearDown() also runs after a skipped SetUp(), when no PPreferences was made and there is
    // nothing to terminate.
    if (!IsSkipped()) {
      PPreferences::Terminate();
      plat::app::ForgetPreferences();
    }
    WindowTest::TearDown();
  }
  PPreferences* fPrefs = nullptr;
};

// The third argument of RestoreWindowBounds() says whether a window without stored bounds is
// positioned automatically, the fourth whether the stored size is applied as well as the corner.
// Each block takes a new PlacedWindow, so its records start empty.
TEST_F(WindowPlacement, BoundsOnTheMonitorsAreTakenAndOthersOnlyConfirmed) {
  const CString key("TestDialogBounds");
  {
    PlacedWindow window;
    // With nothing stored and no automatic placing wanted, the restore returns false and leaves
    // the window alone. With the third argument true it returns true after AutoPosition(2).
    EXPECT_FALSE(fPrefs->RestoreWindowBounds(key, window, false, true));
    EXPECT_FALSE(window.autoPositioned || window.confirmed || window.positioned);
    EXPECT_TRUE(fPrefs->RestoreWindowBounds(key, window, true, true));
    EXPECT_EQ(window.autoPositioned, 2);
  }
  fPrefs->SetRect(key, CRectL(100, 120, 600, 500));
  {
    PlacedWindow window;
    EXPECT_TRUE(fPrefs->RestoreWindowBounds(key, window, false, true));
    EXPECT_EQ(window.positioned, CRectL(100, 120, 600, 500));
    // Tests that the optional is empty, not that it holds false: bounds on the monitor are applied
    // without ConfirmOnScreen().
    EXPECT_FALSE(window.confirmed);
    // Without the size only the top left corner is used: (100, 120, 600, 500) becomes a Move() to
    // (100, 120).
    EXPECT_TRUE(fPrefs->RestoreWindowBounds(key, window, false, false));
    EXPECT_EQ(window.moved, Tarvo::CPointL(100, 120));
  }
  fPrefs->SetRect(key, CRectL(900, 100, 1300, 400)); // partly off the only monitor
  {
    PlacedWindow window;
    // Still returns true although the stored rectangle isn't applied: the window keeps its place
    // and is only asked to confirm it, with resizing allowed.
    EXPECT_TRUE(fPrefs->RestoreWindowBounds(key, window, false, true));
    EXPECT_FALSE(window.positioned);
    EXPECT_EQ(window.confirmed, true);
  }
  {
    PlacedWindow window;
    // The key still holds (900, 100, 1300, 400) from the block before, so a save that wrote
    // nothing would fail the comparison below.
    ASSERT_TRUE(fPrefs->SaveWindowBounds(key, window));
    CRectL saved;
    window.GetDesktopBounds(saved);
    CRectL stored;
    ASSERT_TRUE(fPrefs->GetRect(key, stored));
    EXPECT_EQ(stored, saved);
  }
}

TEST_F(Placement, ATargetPathWithAGoneFolderReopensAtHome) {
  // Without this handler the file system URIs below would have nobody to resolve them. It is
  // unregistered at the end of the test.
  KelvraCore::RegisterFileSystemExtension();
  const std::string root = std::string(std::getenv("HOME")) + "/TargetPathTest";
  fs::create_directories(root + "/middle/last");
  KelvraCore::NodeList path;
  for (const std::string& p : {root, root + "/middle", root + "/middle/last"})
    path.push_back(KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(p))));
  // Only the deepest folder is checked here; the path runs from parent to child, so back() is
  // "last".
  ASSERT_TRUE(path.back());
  // The desktop node is optional, so the path has three or four elements. The checks below compare
  // with path.size() rather than a fixed number.
  if (KelvraCore::KelvraNodeRef desktop = KelvraCore::KelvraNode::GetDesktopNode())
    path.push_front(desktop);
  Prefs().SetTargetPath(path);
  std::vector<CString> stored;
  ASSERT_TRUE(Prefs().GetStringArray(CString("target"), stored));
  ASSERT_EQ(stored.size(), path.size());
  if (path.front()->IsDesktopNode())
    EXPECT_EQ(stored.front(), CString("kelvra:special:desktop"));
  EXPECT_EQ(Prefs().GetTargetPath().size(), path.size());

  // The middle folder goes away with the last one inside it.
  fs::remove_all(root + "/middle");
  // The root folder still exists, yet the path isn't cut back to it: one lost element replaces the
  // whole path with the home node.
  const KelvraCore::NodeList afterRemoval = Prefs().GetTargetPath();
  ASSERT_EQ(afterRemoval.size(), 1u);
  EXPECT_EQ(afterRemoval.front(), KelvraCore::KelvraNode::GetHomeNode());
  // Puts the folders back, so that the next fall back to home can only come from the element
  // inserted below.
  fs::create_directories(root + "/middle/last");

  // An element that names no node (not even as a script scheme's path).
  stored.insert(stored.end() - 1, CString("nowhere:at/all"));
  // The bad element sits just before the last one, with good elements on both sides, and is still
  // enough to send the whole path home.
  Prefs().SetStringArray(CString("target"), stored);
  const KelvraCore::NodeList reopened = Prefs().GetTargetPath();
  ASSERT_EQ(reopened.size(), 1u);
  EXPECT_EQ(reopened.front(), KelvraCore::KelvraNode::GetHomeNode());
  // An empty stored array gives an empty path, not the home node.
  Prefs().SetStringArray(CString("target"), {});
  EXPECT_TRUE(Prefs().GetTargetPath().empty());
  fs::remove_all(root);
  KelvraCore::UnregisterFileSystemExtension();
}

/// Serves "kelvra:script:" URIs, as a scripting extension does.
class ScriptHandler : public KelvraCore::ExtensionHandler {
public:
  class Model : public KelvraCore::ExtensionModel {
  public:
    explicit Model(KelvraCore::ExtensionHandlerRef handler) : fHandler(std::move(handler)) {}
    KelvraCore::ExtensionHandlerRef GetHandler() override { return fHandler; }
    /// Knows the script's node at once.
    void RefreshInfoset(const KelvraCore::CacheElementRef& element, int32_t kind, const CString&,
                        const CString&, int32_t, int32_t, int32_t, int32_t) override {
      // Answers the immediate kind inside the call itself, so whoever asked finds a good status on
      // return. Requests of other kinds are left without an answer.
      if (kind == KelvraCore::kImmediateInfoset)
        element->SetInfosetStatus(kind, CString(), CString(),
                                  KelvraCore::InfosetStatus(CString("i"), KelvraCore::kStatusGood, 0));
    }
    KelvraCore::ExtensionHandlerRef fHandler;
  };
  ScriptHandler() { SetName(CString("scripts")); }
  // An empty string means "not mine". A URI with the script prefix comes back unchanged, as it
  // already has its final form.
  CString GetKelvraUriForPath(const CString& uri) override {
    return uri.StartsWithASCII("kelvra:script:", true) ? uri : CString();
  }
  // shared_from_this() needs a handler that a shared reference already owns, so a ScriptHandler
  // must be held by an ExtensionHandlerRef, as "scripts" is below, before a model is made.
  KelvraCore::ExtensionModelRef MakeModel(const CString&) override {
    return KelvraCore::ExtensionModelRef(new Model(shared_from_this()));
  }
};

TEST_F(Placement, AStoredElementNoHandlerKnowsIsRetriedAsAScriptPath) {
  KelvraCore::RegisterFileSystemExtension();
  const KelvraCore::ExtensionHandlerRef scripts(new ScriptHandler);
  ASSERT_TRUE(KelvraCore::RegisterExtensionHandler(scripts));
  ASSERT_TRUE(KelvraCore::RegisterExtensionPrefix(CString("kelvra:script:"), scripts));
  const std::string root = std::string(std::getenv("HOME")) + "/ScriptTargetTest";
  fs::create_directories(root);
  const CString folder = KelvraCore::MakeFileSystemUri(CString::FromUTF8(root));
  // The two preconditions give the test its meaning: the folder resolves as it stands and
  // "gallery:tour/one" doesn't, so its node in the path must come from the retry.
  ASSERT_TRUE(KelvraCore::KelvraNode::GetNode(folder));
  ASSERT_FALSE(KelvraCore::KelvraNode::GetNode(CString("gallery:tour/one")));

  Prefs().SetStringArray(CString("target"), {folder, CString("gallery:tour/one")});
  const KelvraCore::NodeList path = Prefs().GetTargetPath();
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path.front()->GetURI(), folder);
  // The retry puts "kelvra:script:" before the stored text, and the node keeps that longer URI.
  EXPECT_EQ(path.back()->GetURI(), CString("kelvra:script:gallery:tour/one"));

  KelvraCore::UnregisterExtensionHandler(scripts);
  Prefs().SetStringArray(CString("target"), {});
  fs::remove_all(root);
  KelvraCore::UnregisterFileSystemExtension();
}

// Two layers of escaping meet here. Inside quotes a backslash goes before a quote, dollar,
// backtick or backslash, and then each backslash is doubled for the file's string value. So $
// becomes \\$ and a single backslash becomes four. A space needs only the quotes, and a percent
// sign is doubled without any.
TEST(DesktopEntries, ExecArgumentsAreQuotedAndReadBack) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/kelvra", "/usr/bin/kelvra"},
      {"/opt/Tovik Kelvra/kelvra", "\"/opt/Tovik Kelvra/kelvra\""},
      {"/opt/a\"b/k", "\"/opt/a\\\\\"b/k\""},
      {"/opt/$HOME`x`/k", "\"/opt/\\\\$HOME\\\\`x\\\\`/k\""},
      {"/opt/100%/k", "/opt/100%%/k"},
      {"/opt/back\\slash/k", "\"/opt/back\\\\\\\\slash/k\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopExecArgument(c.program), c.exec) << c.program;
    // The added " --flag" shows that reading back stops at the end of the first argument, quoted
    // or not.
    EXPECT_EQ(DesktopExecProgram(DesktopExecArgument(c.program) + " --flag"), c.program) << c.program;
  }
}

TEST_F(Placement, StartAtLoginAddsOurItemAndRemovesOnlyOurs) {
  const std::string ours = plat::app::MainBundle().executableFile;
  ASSERT_FALSE(ours.empty());
  EXPECT_FALSE(IsLoginItem());
  Prefs().SetStartAtLogin(true, true);
  EXPECT_TRUE(IsLoginItem());
  bool stored = false;
  // GetBool() must both find the value and give true, so the preference is stored as well as the
  // entry written.
  EXPECT_TRUE(Prefs().GetBool(CString("StartAtLogin"), stored) && stored);
  ASSERT_TRUE(fs::exists(LoginItemFolder() + "/com.tovik.Kelvra.desktop"));

  // Another program's item, and a second one of ours under another name.
  std::ofstream(LoginItemFolder() + "/other.desktop") << "[Desktop Entry]\nExec=/usr/bin/other %U\n";
  std::ofstream(LoginItemFolder() + "/copy.desktop")
      << "[Desktop Entry]\nExec=" << DesktopExecArgument(ours) << " -stealth\n";
  // Entries are matched by the program in their Exec line, not by file name or arguments:
  // copy.desktop goes despite its name and its "-stealth", and other.desktop stays.
  SetLoginItem(false);
  EXPECT_FALSE(IsLoginItem());
  EXPECT_TRUE(fs::exists(LoginItemFolder() + "/other.desktop"));
  EXPECT_FALSE(fs::exists(LoginItemFolder() + "/copy.desktop"));
}

/// The login items over a user folder and one system folder of the test's own.
class LoginItems : public Placement {
protected:
  void SetUp() override {
    Placement::SetUp();
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // Keeps "unset" apart from "set but empty", so that TearDown() can put back exactly what was
    // there.
    savedDirs = dirs != nullptr ? std::optional<std::string>(dirs) : std::nullopt;
    // A sibling of the user's folder, not inside it, so Placement's clean-up doesn't reach it and
    // TearDown() removes it itself.
    system = LoginItemFolder() + "-system";
    fs::create_directories(system + "/autostart");
    // Replaces the machine's own list of system folders, whose entries would otherwise turn up in
    // Listed(). Entries are looked for in "autostart" below each folder named here.
    setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
  }
  void TearDown() override {
    if (savedDirs)
      setenv("XDG_CONFIG_DIRS", savedDirs->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_DIRS");
    fs::remove_all(system);
    Placement::TearDown();
  }
  // Writes an entry for the program, creating its folder if needed. "extra" goes in as it is, so
  // it must consist of whole lines that end in a newline.
  static void Entry(const std::string& file, const std::string& program, const std::string& extra = "") {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=x\nExec=" << DesktopExecArgument(program)
                        << " %U\n" << extra;
  }
  // Gives each item as "file>program", with " hidden" added for one that starts hidden, in the
  // order of LIAECopyLoginItems().
  static std::vector<std::string> Listed() {
    std::vector<LoginItemInfo> items;
    EXPECT_EQ(LIAECopyLoginItems(items), 0);
    std::vector<std::string> out;
    for (const auto& item : items)
      out.push_back(fs::path(item.entry).filename().string() + ">" + item.path + (item.hidden ? " hidden" : ""));
    return out;
  }
  // A file that can't be opened reads as an empty string, so a search for expected text in it
  // fails.
  static std::string Read(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string system;
  std::optional<std::string> savedDirs;
};

TEST_F(LoginItems, ListedByNameTheUsersFirstAndAGoneProgramStaysListed) {
  const std::string user = LoginItemFolder();
  Entry(user + "/b.desktop", "/gone/program");
  Entry(user + "/a.desktop", "/usr/bin/a", "X-Kelvra-StartHidden=true\n");
  Entry(system + "/autostart/b.desktop", "/usr/bin/system-b");
  Entry(system + "/autostart/c.desktop", "/usr/bin/c");
  // "Hidden=true" marks an entry as deleted, so d.desktop isn't listed at all, while
  // "X-Kelvra-StartHidden=true" keeps a.desktop listed and only flags it. The user's b.desktop
  // covers the system's file of that name, so b appears once.
  Entry(system + "/autostart/d.desktop", "/usr/bin/d", "Hidden=true\n");
  std::ofstream(user + "/notes.txt") << "not an entry";
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.desktop>/usr/bin/a hidden", "b.desktop>/gone/program",
                                                 "c.desktop>/usr/bin/c"}));

  // Position 0 is the first by name; a system item is removed by a user
  // entry of its name that the format reads as deleted.
  EXPECT_EQ(LIAERemove(0), 0);
  EXPECT_FALSE(fs::exists(user + "/a.desktop"));
  // Positions move up after a removal: with a.desktop gone the list is b, c, so 1 now means the
  // system's c.desktop.
  EXPECT_EQ(LIAERemove(1), 0);
  EXPECT_TRUE(fs::exists(system + "/autostart/c.desktop")) << "the system's file is left alone";
  EXPECT_NE(Read(user + "/c.desktop").find("Hidden=true"), std::string::npos);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"b.desktop>/gone/program"}));
  // Only b.desktop is left, at position 0, so 1 is just past the end. A negative position gives
  // the same error.
  EXPECT_EQ(LIAERemove(1), kLoginItemNoSuchPosition);
  EXPECT_EQ(LIAERemove(-1), kLoginItemNoSuchPosition);
}

TEST_F(LoginItems, AddingWritesOneEntryAndAnAddressOfNoFileWritesNothing) {
  // The space in the name puts both the decoding of %20 and the quoting of the Exec line to the
  // test.
  const std::string program = system + "/bin/My Program";
  fs::create_directories(fs::path(program).parent_path());
  std::ofstream(program) << "#!/bin/sh\n";
  ASSERT_EQ(LIAEAddURLAtEnd("file://" + system + "/bin/My%20Program", true), 0);
  ASSERT_EQ(LIAEAddRefAtEnd(program, false, "plain"), 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"My Program.desktop>" + program + " hidden",
                                                 "plain.desktop>" + program}));
  const std::string text = Read(LoginItemFolder() + "/My Program.desktop");
  // The leading newline matters: "X-Kelvra-StartHidden=" itself contains "Hidden=", so a search
  // without it would match the wrong key.
  EXPECT_EQ(text.find("\nHidden="), std::string::npos) << text;
  EXPECT_NE(text.find("X-Kelvra-StartHidden=true"), std::string::npos) << text;
  // Counts files of any extension, since Listed() would pass over a leftover that isn't an entry.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(LoginItemFolder()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u) << "no temporary file is left";

  // In turn a missing file, a folder, a relative path and another scheme: each is refused with
  // -43.
  for (const std::string& address : {"file://" + system + "/bin/missing", system + "/bin", std::string("relative"),
                                     std::string("http://host/x")})
    EXPECT_EQ(LIAEAddURLAtEnd(address, false), -43) << address;
  // The program exists, so it is the name ".." that is refused here.
  EXPECT_EQ(LIAEAddRefAtEnd(program, false, ".."), -43);
  EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(Placement, StartUpAsksOnceAboutStartingAtLogin) {
  Prefs().RemoveValue(CString("RunOnStartupDialogDisplayed"), true);
  Fakes::answerYes = false;
  // Runs one whole life of the application. The object ends with the call, so only what was
  // stored, such as preferences and files, carries over to the next start.
  const auto start = [this] {
    PApplication app(kAppDomain, {}, Faked());
    app.Initialize();
    app.Open();
    app.RunStart();
    app.Close();
    app.Exit();
  };
  start();
  ASSERT_EQ(Fakes::asked.size(), 1u);
  // rfind() with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(Fakes::asked[0].rfind("Do you want Kelvra to start at login", 0), 0u);
  EXPECT_FALSE(IsLoginItem());
  start();
  EXPECT_EQ(Fakes::asked.size(), 1u) << "asked once per user";

  // The installer's files answer without a question.
  Prefs().RemoveValue(CString("RunOnStartupDialogDisplayed"), true);
  Tarvo::CDirectory support;
  ASSERT_TRUE(GetAppSupportDirectory(support));
  const std::string folder = support.Path().UTF8String();
  // Both files are empty, so their presence alone counts. The preference was removed again above,
  // so without the first file the question would be due; the second one adds the login item.
  std::ofstream(folder + "/skip_first_launch_dialog.txt") << "";
  std::ofstream(folder + "/enable_launch_at_login.txt") << "";
  start();
  EXPECT_EQ(Fakes::asked.size(), 1u);
  EXPECT_TRUE(IsLoginItem());
  // Placement clears only the login item folder, so these two are removed by hand.
  fs::remove(folder + "/skip_first_launch_dialog.txt");
  fs::remove(folder + "/enable_launch_at_login.txt");
}

} // namespace
} // namespace KelvraUI::testing
