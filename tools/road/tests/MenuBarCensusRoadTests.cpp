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
#include <sstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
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
      EXPECT_TRUE(kelvra_->Prog().Running()) << "kelvra ended";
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

}  // namespace
