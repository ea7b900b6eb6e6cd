// MenuBarCensusRoadTests.cpp - Menu bar commands of the census
// (CommandCensus.tsv) chosen by their titles or keys as a person does: the
// File menu's commands that hand files to the desktop (Open, Reveal in
// File Manager, Open Recent and its Clear Menu), the Edit menu's Cut, Copy
// and Paste, and the Window menu's windows, panels, path bar and
// workspaces. Commands that share a start share one program run, each
// check naming its command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"
#include "tools/road/RoadText.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class MenuBarRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) {
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  // Kelvra on a folder of PHOTOS photos, with WRAPPER before it.
  void Start(int photos, std::vector<std::string> wrapper = {}) {
    folder_ = MakePhotoFolder(root_ + "/Pictures/Harbour", photos, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path, "kelvra", std::move(wrapper));
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    kelvra_->Settle();
  }
  // Clicks PHOTO's cell, which selects it alone.
  void ClickPhoto(const Photo& photo) {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << "no cell shows " << photo.name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle(300ms);
  }
  // Chooses PATH of the menu bar; the menus left open close when it fails.
  bool Choose(const std::vector<std::string>& path, std::string* why) {
    if (kelvra_->Choose(path, why)) return true;
    for (size_t i = 0; i < path.size(); ++i) desk_->Key("Escape");
    return false;
  }

  // Chooses the menu command at PATH, each item read right of its menu's
  // tick column: a tick beside a title joins it into one run of ink.
  bool ChooseTicked(const std::vector<std::string>& path, std::string* why) {
    auto menu = kelvra_->OpenMenu(path[0], why);
    for (size_t i = 1; menu && i < path.size(); ++i) {
      kelvra_->Settle(300ms);
      const size_t open = kelvra_->OtherWindows().size();
      const Window right{menu->id, menu->name,
                         Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
      if (!kelvra_->ClickText(right, path[i], why)) break;
      if (i + 1 == path.size()) return true;
      const Rect parent = menu->frame;
      menu.reset();
      WaitUntil(
          [&] {
            const auto windows = kelvra_->OtherWindows();
            if (windows.size() <= open) return false;
            for (const Window& w : windows)
              if (w.frame.x > parent.x + parent.width / 2) menu = w;
            return bool(menu);
          },
          kShortWait, 100ms);
      if (!menu && why) *why = "the submenu \"" + path[i] + "\" did not open";
    }
    for (size_t i = 0; i < path.size(); ++i) desk_->Key("Escape");
    return false;
  }
  // Whether the browser window shows TEXT in AREA (from its top-left).
  bool Shows(const Rect& area, const std::string& text) {
    const Rect f = kelvra_->Browser().frame;
    const Window part{kelvra_->Browser().id, "part", Rect{f.x + area.x, f.y + area.y, area.width, area.height}};
    return kelvra_->FindText(part, text).has_value();
  }
  bool WaitShows(const Rect& area, const std::string& text, bool want) {
    return WaitUntil([&] { return Shows(area, text) == want; }, kShortWait, 300ms);
  }
  // Every file under the user's home whose name ends in SUFFIX, but for
  // those in the Trash.
  std::vector<std::string> FilesEndingIn(const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home_->root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file() && it->path().string().ends_with(suffix) &&
          it->path().string().find("/Trash/") == std::string::npos)
        out.push_back(it->path().string());
    return out;
  }
  // Chooses PATH from the open menu MENU, each item read right of its
  // tick column; a submenu is the menu window that opens right of it.
  bool ChooseFrom(Window menu, const std::vector<std::string>& path, std::string* why) {
    kelvra_->Settle(300ms);
    for (size_t i = 0; i < path.size(); ++i) {
      const size_t open = kelvra_->OtherWindows().size();
      const Window right{menu.id, menu.name,
                         Rect{menu.frame.x + 22, menu.frame.y, menu.frame.width - 22, menu.frame.height}};
      if (!kelvra_->ClickText(right, path[i], why)) {
        Picture("menu-without-" + path[i]);
        break;
      }
      if (i + 1 == path.size()) return true;
      const Rect parent = menu.frame;
      const unsigned long parentId = menu.id;
      std::optional<Window> sub;
      WaitUntil(
          [&] {
            const auto windows = kelvra_->OtherWindows();
            if (windows.size() <= open) return false;
            for (const Window& w : windows)
              if (w.frame.x > parent.x + parent.width / 2 || w.frame.Right() < parent.x + parent.width / 2)
                if (w.id != parentId) sub = w;
            return bool(sub);
          },
          kShortWait, 100ms);
      if (!sub) {
        *why = "the submenu \"" + path[i] + "\" did not open";
        break;
      }
      menu = *sub;
      kelvra_->Settle(300ms);
    }
    for (size_t i = 0; i < path.size(); ++i) desk_->Key("Escape");
    return false;
  }
  // Clicks TEXT in whichever of the program's other windows (a dialog and
  // the windows over it) shows it.
  bool ClickInDialog(const std::string& text, std::string* why) {
    for (const Window& w : kelvra_->OtherWindows())
      if (kelvra_->FindText(w, text)) return kelvra_->ClickText(w, text, why);
    *why = "no window of the dialog shows \"" + text + "\"";
    return false;
  }
  // Opens the File menu and waits for it to be drawn.
  std::optional<Window> OpenFileMenu(std::string* why) {
    auto menu = kelvra_->OpenMenu("File", why);
    if (menu) kelvra_->Settle(400ms);
    return menu;
  }
  // Kelvra with a stand-in for the desktop's opener on PATH, which notes
  // each thing it is asked to open, and the user's default program for
  // photos.
  void StartWithOpener(int photos) {
    marks_ = root_ + "/marks";
    fs::create_directories(marks_);
    const std::string stub = root_ + "/bin";
    fs::create_directories(stub);
    std::ofstream(stub + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << marks_ << "/opened\n";
    chmod((stub + "/xdg-open").c_str(), 0755);
    fs::create_directories(home_->data + "/applications");
    std::ofstream(home_->data + "/applications/road-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Road Opener\nExec=" << stub << "/xdg-open %f\n"
        << "MimeType=image/jpeg;\n";
    fs::create_directories(home_->config);
    std::ofstream(home_->config + "/mimeapps.list") << "[Default Applications]\nimage/jpeg=road-opener.desktop\n";
    const char* path = std::getenv("PATH");
    Start(photos, {"env", "PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin")});
  }
  // The opener's line number LINE (from 0); "" when none comes.
  std::string Opened(size_t line) {
    std::string log;
    WaitUntil(
        [&] {
          log = ReadFile(marks_ + "/opened");
          return size_t(std::count(log.begin(), log.end(), '\n')) > line;
        },
        kShortWait, 200ms);
    std::istringstream in(log);
    std::string text;
    for (size_t i = 0; i <= line; ++i)
      if (!std::getline(in, text)) return "";
    return text;
  }
  size_t OpenedLines() {
    const std::string log = ReadFile(marks_ + "/opened");
    return size_t(std::count(log.begin(), log.end(), '\n'));
  }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
  std::string marks_;
};

// The suite's shared list of recent files, as another suite program leaves
// it: PATH opened by the image editor.
void WriteRecentFiles(const Home& home, const std::string& path) {
  // The time of the opening, a double in the data's eight bytes.
  const double when = 7.5e8;
  unsigned char bytes[sizeof(double)];
  std::memcpy(bytes, &when, sizeof bytes);
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string data;
  for (size_t i = 0; i < sizeof bytes; i += 3) {
    const unsigned v = (unsigned(bytes[i]) << 16) | (i + 1 < sizeof bytes ? unsigned(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < sizeof bytes ? unsigned(bytes[i + 2]) : 0);
    data += kBase64[(v >> 18) & 63];
    data += kBase64[(v >> 12) & 63];
    data += i + 1 < sizeof bytes ? kBase64[(v >> 6) & 63] : '=';
    data += i + 2 < sizeof bytes ? kBase64[v & 63] : '=';
  }
  fs::create_directories(home.config);
  std::ofstream(home.config + "/com.tovik.mediabrowser.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>MRU</key>\n\t<dict>\n\t\t<key>imageeditor-11.0</key>\n\t\t<dict>\n"
         "\t\t\t<key>files</key>\n\t\t\t<array>\n\t\t\t\t<dict>\n"
         "\t\t\t\t\t<key>file-path</key>\n\t\t\t\t\t<string>"
      << path
      << "</string>\n\t\t\t\t\t<key>file-time</key>\n\t\t\t\t\t<data>" << data
      << "</data>\n\t\t\t\t</dict>\n\t\t\t</array>\n\t\t</dict>\n\t</dict>\n</dict>\n</plist>\n";
}

// File > Reveal in File Manager hands the selected photo's folder to the
// desktop's opener, and with nothing selected the folder shown; File >
// Open hands the selected photo to the user's program for photos; File >
// Open Recent lists the file another suite program opened, under that
// program's name, and hands it to the opener; its Clear Menu empties the
// shared list, and the menu then lists nothing.
TEST_F(MenuBarRoad, FileMenuHandsFilesAndFoldersToTheDesktop) {
  const std::string recent = root_ + "/Pictures/poster.jpg";
  fs::create_directories(root_ + "/Pictures");
  MakePhoto(recent, SignatureColours()[7]);
  WriteRecentFiles(*home_, recent);
  StartWithOpener(2);
  std::string why;
  size_t line = 0;
  {
    SCOPED_TRACE("File > Reveal in File Manager, a photo selected");
    ClickPhoto(folder_.photos[0]);
    ASSERT_TRUE(Choose({"File", "File Manager"}, &why)) << why;
    EXPECT_EQ(Opened(line++), folder_.path);
  }
  {
    SCOPED_TRACE("File > Open (Ctrl+O)");
    ClickPhoto(folder_.photos[1]);
    desk_->Key("ctrl+o");
    EXPECT_EQ(Opened(line++), folder_.photos[1].path);
  }
  {
    SCOPED_TRACE("File > Open Recent > poster.jpg");
    auto menu = OpenFileMenu(&why);
    ASSERT_TRUE(menu) << why;
    ASSERT_TRUE(kelvra_->ClickText(*menu, "Recent", &why)) << why;
    auto sub = kelvra_->WaitWindowShowing("poster.jpg", *menu, kShortWait);
    if (!sub) {
      desk_->Key("Escape");
      desk_->Key("Escape");
    }
    ASSERT_TRUE(sub) << "Open Recent does not list poster.jpg";
    kelvra_->Settle(400ms);
    Picture("open-recent");
    // The program's heading, drawn dimmed, is a line of text above the file.
    const auto file = kelvra_->FindText(*sub, "poster.jpg");
    ASSERT_TRUE(file) << "no poster.jpg item";
    const Image picture = desk_->Grab().Crop(sub->frame);
    const std::vector<Rect> lines = InkLines(picture);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Rect& l) {
      return l.Bottom() + sub->frame.y < file->y && l.width > file->width;
    })) << "no heading above the file";
    ASSERT_TRUE(kelvra_->ClickText(*sub, "poster.jpg", &why)) << why;
    EXPECT_EQ(Opened(line++), recent);
  }
  {
    SCOPED_TRACE("File > Open Recent > Clear Menu");
    ASSERT_TRUE(Choose({"File", "Recent", "Clear Menu"}, &why)) << why;
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadFile(home_->config + "/com.tovik.mediabrowser.plist").find("poster") == std::string::npos; },
        kShortWait, 300ms))
        << "the shared list still names poster.jpg";
    auto menu = OpenFileMenu(&why);
    ASSERT_TRUE(menu) << why;
    ASSERT_TRUE(kelvra_->ClickText(*menu, "Recent", &why)) << why;
    // With nothing to list the item opens no submenu.
    const auto sub = kelvra_->WaitWindowShowing("poster.jpg", *menu, 3s);
    Picture("open-recent-cleared");
    EXPECT_FALSE(sub) << "Open Recent still lists poster.jpg";
    desk_->Key("Escape");
    desk_->Key("Escape");
    kelvra_->Settle(300ms);
  }
  {
    SCOPED_TRACE("File > Reveal in File Manager, nothing selected");
    ASSERT_TRUE(Choose({"Edit", "Deselect All"}, &why)) << why;
    kelvra_->Settle(300ms);
    ASSERT_TRUE(Choose({"File", "File Manager"}, &why)) << why;
    EXPECT_EQ(Opened(line++), folder_.path);
  }
  EXPECT_EQ(OpenedLines(), line) << ReadFile(marks_ + "/opened");
}

// The Window menu's commands, with a window manager: they act on windows.
class MenuBarWindowsRoad : public MenuBarRoad {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }
  // The words of property NAME of window ID (the root window for 0), as
  // xprop prints them after "=".
  std::string Property(unsigned long id, const std::string& name) {
    std::vector<std::string> argv{"xprop"};
    if (id == 0) {
      argv.push_back("-root");
    } else {
      argv.push_back("-id");
      argv.push_back(std::to_string(id));
    }
    argv.push_back(name);
    const Output out = road::Run(argv, display_->With(BaseEnvironment()));
    const size_t equals = out.out.find('=');
    return equals == std::string::npos ? out.out : out.out.substr(equals + 1);
  }
  // The program's browser windows: its windows as large as one.
  std::vector<Window> Browsers() {
    std::vector<Window> out;
    for (const Window& w : desk_->WindowsOf(kelvra_->Prog().Pid()))
      if (w.frame.width >= 600 && w.frame.height >= 400) out.push_back(w);
    return out;
  }
  bool WaitBrowsers(size_t count) {
    return WaitUntil([&] { return Browsers().size() == count; }, kShortWait, 200ms);
  }
  // Chooses ITEM of the menu TITLE in the menu bar of browser window W
  // (one other than the window Kelvra started with).
  bool ChooseIn(const Window& w, const std::string& title, const std::string& item, std::string* why) {
    const int barHeight = 22;
    const Image bar = desk_->Grab().Crop({w.frame.x, w.frame.y, w.frame.width, barHeight});
    const std::vector<Rect> runs = InkRuns(bar, 8);
    const int best = BestReading(bar, runs, title);
    if (best < 0) {
      *why = "no menu title of the window reads \"" + title + "\"";
      return false;
    }
    std::set<unsigned long> before;
    for (const Window& each : desk_->WindowsOf(kelvra_->Prog().Pid())) before.insert(each.id);
    const Rect& r = runs[size_t(best)];
    desk_->Click(w.frame.x + r.x + r.width / 2, w.frame.y + barHeight / 2);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          for (const Window& each : desk_->WindowsOf(kelvra_->Prog().Pid()))
            if (!before.count(each.id)) menu = each;
          return bool(menu);
        },
        kShortWait, 100ms);
    if (!menu) {
      *why = "the menu \"" + title + "\" did not open";
      return false;
    }
    kelvra_->Settle(400ms);
    if (kelvra_->ClickText(*menu, item, why)) return true;
    desk_->Key("Escape");
    return false;
  }
  // The window the manager holds active.
  unsigned long Active() {
    const std::string words = Property(0, "_NET_ACTIVE_WINDOW");
    const size_t hex = words.find("0x");
    return hex == std::string::npos ? 0 : std::stoul(words.substr(hex), nullptr, 16);
  }
};

// File > New Window (Ctrl+N) and Window > New Synchronized Window
// (Ctrl+Alt+N) each open one more browser window, and File > Close Window
// (Ctrl+W) closes the active one; choosing a window by its folder's name
// in the Window menu makes it the active window; Window > Minimize
// (Ctrl+M) minimises the active window, and choosing it in the Window
// menu shows it again.
TEST_F(MenuBarWindowsRoad, WindowMenuOpensClosesAndPicksWindows) {
  fs::create_directories(root_ + "/Pictures/Harbour/Boats");
  Start(2);
  std::string why;
  ASSERT_TRUE(WaitBrowsers(1));
  const Window first = Browsers().front();
  {
    SCOPED_TRACE("File > New Window (Ctrl+N)");
    desk_->Key("ctrl+n");
    EXPECT_TRUE(WaitBrowsers(2)) << Browsers().size() << " browser windows";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Window > New Synchronized Window (Ctrl+Alt+N)");
    desk_->Key("ctrl+alt+n");
    EXPECT_TRUE(WaitBrowsers(3)) << Browsers().size() << " browser windows";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("File > Close Window (Ctrl+W)");
    const unsigned long active = Active();
    ASSERT_NE(active, first.id) << "the new window is not active";
    desk_->Key("ctrl+w");
    EXPECT_TRUE(WaitBrowsers(2)) << Browsers().size() << " browser windows";
    for (const Window& w : Browsers()) EXPECT_NE(w.id, active) << "the active window stays";
  }
  ASSERT_TRUE(WaitBrowsers(2));
  // The other window goes into the subfolder, and takes its name.
  std::optional<Window> second;
  for (const Window& w : Browsers())
    if (w.id != first.id) second = w;
  ASSERT_TRUE(second);
  {
    // The content pane, right of the panels on the left.
    const Rect content{second->frame.x + 180, second->frame.y + 112, 900, 500};
    const Rect icon = SolidBox(desk_->Grab().Crop(content), Rgb{233, 185, 79}, 6);
    ASSERT_FALSE(icon.Empty()) << "the window shows no folder";
    desk_->DoubleClick(content.x + icon.x + icon.width / 2, content.y + icon.y + icon.height / 2);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto now = desk_->Refresh(*second);
          return now && now->name.find("Boats") != std::string::npos;
        },
        kShortWait, 200ms))
        << "the window does not show Boats";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Window > Harbour");
    ASSERT_EQ(Active(), second->id);
    Picture("two-windows");
    ASSERT_TRUE(Choose({"Window", "Harbour"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return Active() == first.id; }, kShortWait, 200ms))
        << "the Harbour window is not active";
  }
  {
    SCOPED_TRACE("Window > Minimize (Ctrl+M)");
    desk_->Key("ctrl+m");
    EXPECT_TRUE(WaitUntil([&] { return Property(first.id, "WM_STATE").find("Iconic") != std::string::npos; },
                          kShortWait, 200ms))
        << Property(first.id, "WM_STATE");
    Picture("minimised");
    const auto other = desk_->Refresh(*second);
    ASSERT_TRUE(other);
    ASSERT_TRUE(ChooseIn(*other, "Window", "Harbour", &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return Property(first.id, "WM_STATE").find("Normal") != std::string::npos; },
                          kShortWait, 200ms))
        << "choosing the minimised window did not show it: " << Property(first.id, "WM_STATE");
  }
}

// In the browser window, from its top-left corner: the path bar's row and
// the first row of the Favorites panel, in the left column.
constexpr Rect kPathBarRow{20, 52, 400, 24}, kUpperTabs{44, 114, 160, 40};

// Window > Favorites Panel hides the Favorites panel and shows it again;
// Window > Path Bar hides the path bar and shows it again; Window >
// Workspace > Reset Workspace brings a hidden panel back; Reset Standard
// Workspaces brings it back too and gives the window its standard size;
// Delete Workspace... deletes the workspace chosen in its dialog, which
// the Workspace menu then no longer lists.
TEST_F(MenuBarRoad, WindowMenuShowsAndHidesPanelsAndResetsWorkspaces) {
  Start(2);
  std::string why;
  ASSERT_TRUE(Shows(kUpperTabs, "Computer")) << "no Favorites panel at the start";
  ASSERT_TRUE(Shows(kPathBarRow, "tmp")) << "no path bar at the start";
  {
    SCOPED_TRACE("Window > Favorites Panel");
    ASSERT_TRUE(ChooseTicked({"Window", "Favorites Panel"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kUpperTabs, "Computer", false)) << "the Favorites panel still shows";
    Picture("favorites-hidden");
    ASSERT_TRUE(ChooseTicked({"Window", "Favorites Panel"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kUpperTabs, "Computer", true)) << "the Favorites panel does not show again";
  }
  {
    SCOPED_TRACE("Window > Path Bar");
    ASSERT_TRUE(ChooseTicked({"Window", "Path Bar"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kPathBarRow, "tmp", false)) << "the path bar still shows";
    Picture("path-bar-hidden");
    ASSERT_TRUE(ChooseTicked({"Window", "Path Bar"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kPathBarRow, "tmp", true)) << "the path bar does not show again";
  }
  {
    SCOPED_TRACE("Window > Workspace > Reset Workspace");
    ASSERT_TRUE(ChooseTicked({"Window", "Favorites Panel"}, &why)) << why;
    ASSERT_TRUE(WaitShows(kUpperTabs, "Computer", false)) << "the Favorites panel still shows";
    ASSERT_TRUE(ChooseTicked({"Window", "Workspace", "Reset Workspace"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kUpperTabs, "Computer", true)) << "the Favorites panel does not come back";
  }
  {
    SCOPED_TRACE("Window > Workspace > Reset Standard Workspaces");
    ASSERT_TRUE(ChooseTicked({"Window", "Favorites Panel"}, &why)) << why;
    ASSERT_TRUE(WaitShows(kUpperTabs, "Computer", false)) << "the Favorites panel still shows";
    kelvra_->Resize(1100, 800);
    kelvra_->Settle();
    ASSERT_TRUE(ChooseTicked({"Window", "Workspace", "Reset Standard Workspaces"}, &why)) << why;
    EXPECT_TRUE(WaitShows(kUpperTabs, "Computer", true)) << "the Favorites panel does not come back";
    // The standard window: four fifths of the screen (1600 x 1000) each way.
    EXPECT_TRUE(WaitUntil(
        [&] {
          const Rect f = kelvra_->Browser().frame;
          return std::abs(f.width - 1280) <= 10 && std::abs(f.height - 800) <= 10;
        },
        kShortWait, 300ms))
        << kelvra_->Browser().frame.Describe();
    Picture("standard");
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Window > Workspace > Delete Workspace...");
    ASSERT_TRUE(Choose({"Window", "Workspace", "New Workspace..."}, &why)) << why;
    ASSERT_TRUE(kelvra_->WaitWindow(WithKeys(kNewWorkspace), &why)) << why;
    kelvra_->Settle();
    desk_->Type("Pier");
    desk_->Key("Return");
    kelvra_->WaitGone(kelvra_->Prog().Proc().Pid());
    ASSERT_FALSE(FilesEndingIn("Pier.workspace").empty()) << "no workspace file named Pier";
    ASSERT_TRUE(ChooseTicked({"Window", "Workspace", "Delete Workspace..."}, &why)) << why;
    auto dialog = kelvra_->WaitWindow(kDeleteWorkspace, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    Picture("delete-dialog");
    EXPECT_TRUE(kelvra_->FindText(*dialog, "Pier")) << "the dialog does not offer Pier";
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Delete", &why)) << why;
    kelvra_->WaitGone(kelvra_->Prog().Proc().Pid());
    EXPECT_TRUE(WaitUntil([&] { return FilesEndingIn("Pier.workspace").empty(); }, kShortWait, 300ms))
        << "the workspace file stays";
    auto menu = kelvra_->OpenMenu("Window", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(300ms);
    const Window right{menu->id, menu->name,
                       Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
    ASSERT_TRUE(kelvra_->ClickText(right, "Workspace", &why)) << why;
    auto sub = kelvra_->WaitWindowShowing("Reset Workspace", *menu);
    kelvra_->Settle(300ms);
    Picture("workspace-menu");
    ASSERT_TRUE(sub) << "the Workspace submenu did not open";
    EXPECT_FALSE(kelvra_->FindText(*sub, "Pier")) << "the Workspace menu still lists Pier";
    desk_->Key("Escape");
    desk_->Key("Escape");
    kelvra_->Settle(300ms);
  }
}

// Edit > Copy, then Edit > Paste with a folder selected, copies the photo
// into that folder, and Edit > Undo, once offered, takes the copy away;
// Edit > Cut, then Paste, moves a photo there, and Undo moves it back.
// File > Reveal in Kelvra, with a link to a photo of another folder
// selected, shows that folder.
TEST_F(MenuBarRoad, EditMenuCopiesAndMovesIntoAFolderAndRevealsALinksPhoto) {
  const std::string boats = root_ + "/Pictures/Harbour/Boats";
  fs::create_directories(boats);
  const Photo far{"far.jpg", root_ + "/Pictures/Elsewhere/far.jpg", SignatureColours()[6], ""};
  fs::create_directories(root_ + "/Pictures/Elsewhere");
  MakePhoto(far.path, far.signature);
  fs::create_symlink(far.path, root_ + "/Pictures/Harbour/link.jpg");
  Start(2);
  std::string why;
  const auto& photos = folder_.photos;
  // Selects the Boats folder's cell in the content pane.
  const auto clickBoats = [&] {
    const Rect f = kelvra_->Browser().frame;
    const Rect content{f.x + 180, f.y + 112, 900, 500};
    const Rect icon = SolidBox(desk_->Grab().Crop(content), Rgb{233, 185, 79}, 6);
    if (icon.Empty()) return false;
    desk_->Click(content.x + icon.x + icon.width / 2, content.y + icon.y + icon.height / 2);
    kelvra_->Settle(300ms);
    return true;
  };
  const struct {
    const char* command;
    const Photo& photo;
    bool stays;
    const char* undo;
  } cases[] = {{"Copy", photos[0], true, "Undo Copy"}, {"Cut", photos[1], false, "Undo Move"}};
  for (const auto& [command, photo, stays, undo] : cases) {
    SCOPED_TRACE(std::string("Edit > ") + command + ", then Edit > Paste with Boats selected, then Undo");
    const std::string sum = Sha256(photo.path);
    const std::string arrived = boats + "/" + photo.name;
    ClickPhoto(photo);
    ASSERT_TRUE(Choose({"Edit", command}, &why)) << why;
    ASSERT_TRUE(clickBoats()) << "the content pane shows no folder";
    ASSERT_TRUE(Choose({"Edit", "Paste"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return Sha256(arrived) == sum; }, kShortWait, 300ms)) << "no whole " << arrived;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(photo.path) == stays; }, kShortWait, 300ms))
        << photo.name << (stays ? " is gone" : " stays in its folder");
    kelvra_->Settle();
    // Undone once the operation has ended, when the Edit menu offers it.
    EXPECT_TRUE(kelvra_->WaitOffers("Edit", undo, &why)) << why;
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(arrived); }, kShortWait, 300ms)) << arrived << " stays after Undo";
    EXPECT_TRUE(WaitUntil([&] { return Sha256(photo.path) == sum; }, kShortWait, 300ms))
        << photo.name << " is not whole in its folder after Undo";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("File > Reveal in Kelvra");
    // The link's cell is the one before the photos' (link.jpg, photo-01,
    // photo-02 in name order).
    const auto a = kelvra_->CellOf(photos[0]), b = kelvra_->CellOf(photos[1]);
    ASSERT_TRUE(a && b);
    desk_->Click(a->x - (b->x - a->x), a->y);
    kelvra_->Settle(300ms);
    ASSERT_TRUE(Choose({"File", "Kelvra"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->Browser().name.find("Elsewhere") != std::string::npos; },
                          kShortWait, 300ms))
        << "the window shows " << kelvra_->Browser().name;
    EXPECT_TRUE(kelvra_->WaitThumbnails({far}, kLongWait)) << "far.jpg does not show";
  }
}

// Edit > Zandria Color Settings... (Ctrl+Shift+K) lists the user's colour
// settings files beside the installed one; one clicked there and Apply
// make it the suite's colour workflow, which the shared workflow file then
// names.
TEST_F(MenuBarRoad, ColorSettingsApplyTheClickedSettingsToTheSuite) {
  const std::string settings = home_->data + "/kelvra/color/settings/HarbourPress.csf";
  fs::create_directories(fs::path(settings).parent_path());
  std::ofstream(settings) << "KelvraColorSettings 1\nName: Harbour Press\n'wRGB' profile code sRGB\n"
                             "'wGry' profile code GG22\n'cInt' u32 1\n'kpc ' u32 1\n";
  Start(1);
  desk_->Key("ctrl+shift+k");
  std::string why;
  auto dialog = kelvra_->WaitWindow(kColorSettings, &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  Picture("color-settings");
  const auto press = kelvra_->FindText(*dialog, "Harbour Press");
  ASSERT_TRUE(press) << "the list shows no Harbour Press settings";
  desk_->Click(press->x + press->width / 2, press->y + press->height / 2);
  kelvra_->Settle(300ms);
  // Apply stands right of Cancel, along the dialog's bottom.
  const auto cancel = kelvra_->FindText(*dialog, "Cancel");
  ASSERT_TRUE(cancel) << "the dialog shows no Cancel button";
  desk_->Click(cancel->x + cancel->width / 2 + 64, cancel->y + cancel->height / 2);
  std::vector<std::string> files;
  EXPECT_TRUE(WaitUntil([&] { return !(files = FilesEndingIn("/ColorWorkflow")).empty(); }, kShortWait, 300ms))
      << "no shared colour workflow written";
  if (!files.empty()) {
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(files[0]).find(settings) != std::string::npos; }, kShortWait, 300ms))
        << ReadFile(files[0]);
  }
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait, 300ms)) << "the dialog stays";
}

// The Metadata panel's menu, from the button at the right of its tabs, in
// the browser window of 1400 x 900 (from its top-left corner), and the
// panel's column.
constexpr Point kMetadataMenuButton{1390, 427};
constexpr Rect kMetadataColumn{1258, 436, 140, 460};

// The Metadata panel's menu: Increase Font Size and Decrease Font Size
// make its text larger and smaller again; Show Metadata Placard hides the
// placard over its list and shows it again; Create Metadata Template...
// opens the template dialog, whose menu shows the templates' folder
// through the desktop's opener and puts a template's values into the
// dialog's fields with Append Metadata and Replace Metadata; the panel's
// Append Metadata puts them into the selected photo's file.
TEST_F(MenuBarRoad, MetadataPanelMenuAndTheTemplateDialogsMenu) {
  const std::string templates = home_->data + "/Tovik/XMP/Metadata Templates";
  fs::create_directories(templates);
  const Output made =
      road::Run({"exiftool", "-q", "-XMP-xmpDM:Artist=Ana Lind", templates + "/Pier.xmp"}, BaseEnvironment());
  ASSERT_TRUE(fs::exists(templates + "/Pier.xmp")) << made.out << made.err;
  StartWithOpener(2);
  std::string why;
  ClickPhoto(folder_.photos[0]);
  const auto panelMenu = [&](const std::vector<std::string>& path) {
    const Rect f = kelvra_->Browser().frame;
    const size_t before = kelvra_->OtherWindows().size();
    desk_->Click(f.x + kMetadataMenuButton.x, f.y + kMetadataMenuButton.y);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const auto others = kelvra_->OtherWindows();
          if (others.size() > before) menu = others.front();
          return bool(menu);
        },
        kShortWait, 100ms);
    if (!menu) {
      why = "the Metadata panel's menu did not open";
      return false;
    }
    return ChooseFrom(*menu, path, &why);
  };
  // The lines of text in the panel's column, top to bottom.
  const auto lines = [&] {
    const Rect f = kelvra_->Browser().frame;
    return InkLines(desk_->Grab().Crop(Rect{f.x + kMetadataColumn.x, f.y + kMetadataColumn.y,
                                            kMetadataColumn.width, kMetadataColumn.height}));
  };
  const auto tallest = [](const std::vector<Rect>& rows) {
    int most = 0;
    for (const Rect& r : rows) most = std::max(most, r.height);
    return most;
  };
  const auto tops = [](const std::vector<Rect>& rows) {
    std::vector<int> out;
    for (const Rect& r : rows) out.push_back(r.y);
    return out;
  };
  const std::vector<Rect> start = lines();
  ASSERT_GE(start.size(), 5u) << "the Metadata panel shows no text";
  {
    SCOPED_TRACE("Metadata panel menu > Increase Font Size, then Decrease Font Size");
    ASSERT_TRUE(panelMenu({"Increase Font Size"})) << why;
    EXPECT_TRUE(WaitUntil([&] { return tallest(lines()) > tallest(start); }, kShortWait, 300ms))
        << "the text did not grow";
    Picture("larger");
    ASSERT_TRUE(panelMenu({"Decrease Font Size"})) << why;
    EXPECT_TRUE(WaitUntil([&] { return tops(lines()) == tops(start); }, kShortWait, 300ms))
        << "the text did not shrink back";
  }
  {
    SCOPED_TRACE("Metadata panel menu > Show Metadata Placard");
    ASSERT_TRUE(panelMenu({"Placard"})) << why;
    EXPECT_TRUE(WaitUntil([&] { return tops(lines()) != tops(start); }, kShortWait, 300ms))
        << "the placard did not go";
    Picture("placard-hidden");
    ASSERT_TRUE(panelMenu({"Placard"})) << why;
    EXPECT_TRUE(WaitUntil([&] { return tops(lines()) == tops(start); }, kShortWait, 300ms))
        << "the placard did not come back";
  }
  ASSERT_TRUE(panelMenu({"Create Metadata Template..."})) << why;
  auto dialog = kelvra_->WaitWindow(kNewTemplate, &why);
  ASSERT_TRUE(dialog) << why;
  kelvra_->Settle();
  ASSERT_TRUE(kelvra_->FindText(*dialog, "Template Name:")) << "no template dialog";
  // The dialog's menu button, right of its name field.
  const auto dialogMenu = [&](const std::vector<std::string>& path) {
    const size_t before = kelvra_->OtherWindows().size();
    desk_->Click(dialog->frame.x + dialog->frame.width - 23, dialog->frame.y + 28);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const auto others = kelvra_->OtherWindows();
          if (others.size() <= before) return false;
          for (const Window& w : others)
            if (w.id != dialog->id) menu = w;
          return bool(menu);
        },
        kShortWait, 100ms);
    if (!menu) {
      why = "the dialog's menu did not open";
      return false;
    }
    return ChooseFrom(*menu, path, &why);
  };
  // The Artist field, the first of the open Audio group, under the
  // closed groups' headings.
  const auto artistShows = [&] {
    const Window field{dialog->id, "Artist field", Rect{dialog->frame.x + 186, dialog->frame.y + 138, 340, 22}};
    return kelvra_->FindText(field, "Ana Lind").has_value();
  };
  {
    SCOPED_TRACE("Template dialog menu > Show Templates Folder...");
    ASSERT_TRUE(dialogMenu({"Show Templates Folder..."})) << why;
    EXPECT_EQ(Opened(0), templates);
  }
  {
    SCOPED_TRACE("Template dialog menu > Append Metadata > Pier");
    ASSERT_FALSE(artistShows()) << "the Artist field is filled from the start";
    ASSERT_TRUE(dialogMenu({"Append Metadata", "Pier"})) << why;
    EXPECT_TRUE(WaitUntil(artistShows, kShortWait, 300ms)) << "the Artist field does not show the template's";
    Picture("appended");
  }
  {
    SCOPED_TRACE("Template dialog menu > Replace Metadata > Pier");
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Clear All", &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return !artistShows(); }, kShortWait, 300ms)) << "Clear All left the Artist";
    ASSERT_TRUE(dialogMenu({"Replace Metadata", "Pier"})) << why;
    EXPECT_TRUE(WaitUntil(artistShows, kShortWait, 300ms)) << "the Artist field does not show the template's";
  }
  // Choose... takes a template file from the file dialog: its path typed,
  // then Return.
  for (const char* command : {"Append Metadata", "Replace Metadata"}) {
    SCOPED_TRACE(std::string("Template dialog menu > ") + command + " > Choose...");
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Clear All", &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return !artistShows(); }, kShortWait, 300ms)) << "Clear All left the Artist";
    ASSERT_TRUE(dialogMenu({command, "Choose..."})) << why;
    const std::optional<Window> chooser = kelvra_->WaitDialog(&*dialog);
    ASSERT_TRUE(chooser) << "Choose... opened no file dialog";
    ASSERT_TRUE(TypePathInFileDialog(*desk_, *chooser, templates + "/Pier.xmp", &why)) << why;
    EXPECT_TRUE(WaitUntil(artistShows, kShortWait, 300ms)) << "the Artist field does not show the chosen file's";
    Picture(std::string("chosen-") + command);
  }
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Cancel", &why)) << why;
  kelvra_->WaitGone(kelvra_->Prog().Proc().Pid());
  {
    SCOPED_TRACE("Metadata panel menu > Append Metadata > Pier");
    ASSERT_TRUE(panelMenu({"Append Metadata", "Pier"})) << why;
    EXPECT_TRUE(WaitUntil([&] { return ExifTag(folder_.photos[0].path, "-XMP-xmpDM:Artist") == "Ana Lind"; },
                          kShortWait, 500ms))
        << ExifTag(folder_.photos[0].path, "-XMP-xmpDM:Artist");
    EXPECT_EQ(ExifTag(folder_.photos[1].path, "-XMP-xmpDM:Artist"), "") << "a photo not selected";
  }
}

}  // namespace
