// ReturnToRoadTests.cpp - Returning to the program that called Kelvra.
//
// Another program of the suite (road_peer, tools/road/peer/) registers in
// the user's target registry, shows a window of its own and sends Kelvra a
// message. File > Return to then names it, and choosing the item brings its
// window to the front, gives it the keys and hands it the photos selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

constexpr const char kPeer[] = "roadpeer";
constexpr const char kPeerName[] = "Road Peer";
// The colour of the peer's window (tools/road/peer/RoadPeer.cpp).
constexpr Rgb kPeerColour{0xd0, 0x20, 0x90};

// The files that the elements TAG of a selection document name, in order
// ("kelvra:fs:file:///a%20b" names /a b).
std::vector<std::string> PathsIn(const std::string& document, const std::string& tag) {
  std::vector<std::string> paths;
  const std::regex element("<" + tag + " kelvraUri = \"kelvra:fs:file://([^\"]*)\"");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string uri = (*it)[1];
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i)
      if (uri[i] == '%' && i + 2 < uri.size()) {
        path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        path += uri[i];
      }
    paths.push_back(path);
  }
  return paths;
}

class ReturnToRoad : public RoadTestWithManagers {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (peer_) {
      const Ending end = peer_->Proc().Stop();
      EXPECT_TRUE(end.Clean()) << "road_peer " << end.Describe();
    }
    if (HasFailure()) std::filesystem::copy_file(root_ + "/x/openbox.log", LogFile("openbox"),
                                                 std::filesystem::copy_options::overwrite_existing, ignored_);
    RoadTest::TearDown();
  }

  // The peer's record: one entry a line, "kind text".
  std::vector<std::pair<std::string, std::string>> Record() const {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(ReadFile(record_));
    for (std::string line; std::getline(in, line);) {
      const size_t space = line.find(' ');
      if (space != std::string::npos) entries.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    return entries;
  }
  // The text of the record's first entry of KIND that begins with START;
  // none when it has none.
  std::optional<std::string> Entry(const std::string& kind, const std::string& start = {}) const {
    for (const auto& [k, text] : Record())
      if (k == kind && text.rfind(start, 0) == 0) return text;
    return std::nullopt;
  }

  // The share of the peer's window area that shows its colour on the screen.
  double PeerShowing() {
    const std::optional<Window> now = desk_->Refresh(peerWindow_);
    if (!now) return 0;
    const Image shot = desk_->Grab(now->frame);
    return shot.Width() * shot.Height() > 0
               ? double(CountNear(shot, kPeerColour, 12)) / double(shot.Width() * shot.Height())
               : 0;
  }

  // The window the manager holds active; 0 when none or no manager.
  unsigned long Active() {
    const Output out = road::Run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, display_->With(BaseEnvironment()));
    const size_t hex = out.out.find("0x");
    return hex == std::string::npos ? 0 : std::stoul(out.out.substr(hex), nullptr, 16);
  }

  // The manager's windows as it stacks them, the rearmost first.
  std::vector<unsigned long> ManagerStacking() {
    const Output out =
        road::Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, display_->With(BaseEnvironment()));
    std::vector<unsigned long> ids;
    for (size_t at = out.out.find("0x"); at != std::string::npos; at = out.out.find("0x", at + 2))
      ids.push_back(std::stoul(out.out.substr(at), nullptr, 16));
    return ids;
  }

  // Back to Kelvra, as a person does to quit it: a click on its status bar.
  void BackToKelvra() {
    const Window browser = kelvra_->Browser();
    desk_->Click(browser.frame.x + 40, browser.frame.y + browser.frame.height - 12);
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (const Window& w : desk_->WindowsOf(kelvra_->Prog().Pid()))
            if (w.id == desk_->FocusWindow()) return true;
          return false;
        },
        kShortWait))
        << "a click on Kelvra's window did not give it the keys back";
  }

  std::unique_ptr<Kelvra> kelvra_;
  std::unique_ptr<Program> peer_;
  std::string record_;
  Window peerWindow_;
  std::error_code ignored_;
};

// The peer calls Kelvra, whose window stands over the peer's, and two
// photos are selected, while the same program runs on another display too;
// File > Return to Road Peer: the peer's window shows whole in front of
// Kelvra's, keys typed go to it, the manager holds it active and stacks it
// above Kelvra's, and the peer got the folder and the two photos.
TEST_P(ReturnToRoad, ReturnToBringsTheCallerForwardWithTheSelection) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  {
    Program registering(*display_, *home_, {"road_peer", "--register", kPeer, kPeerName}, LogFile("register"));
    const Ending end = registering.End(kShortWait);
    ASSERT_TRUE(end.Clean()) << "road_peer --register " << end.Describe() << ": " << registering.Log();
  }
  // The same program runs in another session of the user, on another
  // display, started first: it is not the one that called.
  Display elsewhere(root_ + "/x-elsewhere", 640, 480, WindowManager::None);
  const std::string elsewhereRecord = root_ + "/elsewhere-record";
  Program other(elsewhere, *home_, {"road_peer", std::string(kPeer) + "2", kPeerName, elsewhereRecord},
                LogFile("road_peer-elsewhere"));
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(elsewhereRecord).rfind("window ", 0) == 0; }, kShortWait))
      << "the peer showed no window on the other display; its log:\n"
      << other.Log();

  // The peer runs; Kelvra starts, its window over the peer's.
  record_ = root_ + "/peer-record";
  peer_ = std::make_unique<Program>(*display_, *home_, std::vector<std::string>{"road_peer", kPeer, kPeerName, record_},
                                    LogFile("road_peer"));
  ASSERT_TRUE(WaitUntil([&] { return Entry("window").has_value(); }, kShortWait))
      << "the peer showed no window; its log:\n"
      << peer_->Log();
  peerWindow_.id = std::stoul(*Entry("window"));
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path, "kelvra", {"env", "KELVRA_ACTIVATION_TRACE=1"});
  kelvra_->Resize(1200, 800);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  kelvra_->Settle();
  // The peer's window behind Kelvra's, clear of its menu bar.
  const Window browser = kelvra_->Browser();
  desk_->Move(peerWindow_, browser.frame.x + browser.frame.width / 2, browser.frame.y + browser.frame.height / 2);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::optional<Window> now = desk_->Refresh(peerWindow_);
        return now && now->frame.x >= browser.frame.x + browser.frame.width / 3 && PeerShowing() < 0.5;
      },
      kShortWait))
      << "the peer's window did not move behind Kelvra's (" << PeerShowing() << " of it shows)";

  // The peer calls Kelvra, which answers it.
  ASSERT_EQ(::kill(peer_->Pid(), SIGUSR1), 0);
  ASSERT_TRUE(WaitUntil([&] { return Entry("answer").value_or("").rfind("Result", 0) == 0; }, kShortWait))
      << "Kelvra never answered the peer's message; the peer's record:\n"
      << ReadFile(record_) << "\nits log:\n"
      << peer_->Log();

  std::string why;
  const auto first = kelvra_->CellOf(folder.photos[0]);
  const auto second = kelvra_->CellOf(folder.photos[2]);
  ASSERT_TRUE(first && second) << "a photo shows in no cell";
  desk_->Click(first->x, first->y);
  desk_->ClickWith("ctrl", second->x, second->y);
  kelvra_->Settle();

  {
    SCOPED_TRACE("File > Return to names the peer");
    const auto menu = kelvra_->OpenMenu("File", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(400ms);
    const Image shot = desk_->Grab(menu->frame);
    Keep("file-menu", shot);
    const std::optional<Rect> item = kelvra_->FindText(*menu, std::string("Return to ") + kPeerName);
    ASSERT_TRUE(item) << "nothing in the File menu reads Return to " << kPeerName;
    const Rect box{item->x - menu->frame.x, item->y - menu->frame.y, item->width, item->height};
    EXPECT_GT(ReadsAs(shot, box, std::string("Return to ") + kPeerName), ReadsAs(shot, box, "Return to..."));
    EXPECT_GT(ReadsAs(shot, box, std::string("Return to ") + kPeerName),
              ReadsAs(shot, box, "Return to Last Application"));
    desk_->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the menu stays";
  }

  ASSERT_TRUE(kelvra_->Choose({"File", std::string("Return to ") + kPeerName}, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return PeerShowing() > 0.98; }, kShortWait))
      << "the peer's window did not come to the front (" << PeerShowing() << " of it shows)";
  Picture("returned");
  EXPECT_TRUE(WaitUntil([&] { return desk_->FocusWindow() == peerWindow_.id; }, kShortWait))
      << "the keys go to 0x" << std::hex << desk_->FocusWindow() << ", not the peer's window 0x" << peerWindow_.id;
  if (Manager() == WindowManager::Openbox) {
    EXPECT_TRUE(WaitUntil([&] { return Active() == peerWindow_.id; }, kShortWait))
        << "the manager holds 0x" << std::hex << Active() << " active, not the peer's window";
    const std::vector<unsigned long> stacking = ManagerStacking();
    const auto at = [&](unsigned long id) { return std::find(stacking.begin(), stacking.end(), id); };
    EXPECT_TRUE(at(peerWindow_.id) != stacking.end() && at(browser.id) < at(peerWindow_.id))
        << "the manager stacks the peer's window under Kelvra's";
  }
  // A key typed now reaches the peer.
  desk_->Key("a");
  EXPECT_TRUE(WaitUntil([&] { return Entry("key").has_value(); }, kShortWait))
      << "a key typed after the return did not reach the peer";

  EXPECT_TRUE(WaitUntil([&] { return Entry("panel", "<SelectItems>").has_value(); }, kShortWait))
      << "the peer received no selection; its record:\n"
      << ReadFile(record_);
  const std::string selection = Entry("panel", "<SelectItems>").value_or("");
  EXPECT_EQ(PathsIn(selection, "Container"), std::vector<std::string>{folder.path}) << selection;
  EXPECT_EQ(PathsIn(selection, "Node"), (std::vector<std::string>{folder.photos[0].path, folder.photos[2].path}))
      << selection;
  BackToKelvra();
  EXPECT_TRUE(other.Proc().Stop().Clean()) << "the peer on the other display";
}

INSTANTIATE_TEST_SUITE_P(Managers, ReturnToRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
