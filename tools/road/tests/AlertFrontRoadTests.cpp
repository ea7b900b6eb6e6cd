// AlertFrontRoadTests.cpp - An alert that Kelvra shows while another
// program is in front gives that program the front back when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class AlertFrontRoad : public RoadTest {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }
  // The window the manager holds active (0 when none).
  unsigned long Active() {
    const Output out = road::Run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, display_->With(BaseEnvironment()));
    const size_t hex = out.out.find("0x");
    return hex == std::string::npos ? 0 : std::stoul(out.out.substr(hex), nullptr, 16);
  }

  // Kelvra shows one photo and a start-up script that alerts once a file
  // appears; xmessage is made the active window, then the file appears and
  // the alert shows over it. Fails the test (fatally) when a step does not
  // come.
  void ShowAlertOverAnotherProgram() {
    const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
    SkipFirstStartQuestion(*home_);
    const std::string scripts = SupportFolder(*home_) + "/Startup Scripts";
    std::filesystem::create_directories(scripts);
    const std::string go = root_ + "/go";
    std::ofstream(scripts + "/AlertLater.jsx")
        << "#target kelvra\n"
        << "var alertTask = app.scheduleTask(\"if (new File('" << go
        << "').exists) { app.cancelTask(alertTask); alert('The task is done.'); }\", 300, true);\n";
    // Every change of the active window, with its time and the test's
    // steps between (Mark), kept with the logs when the test fails.
    fronts_ = Process::Start({"sh", "-c",
                              "xprop -root -spy _NET_ACTIVE_WINDOW | "
                              "while read -r line; do echo \"$(date +%s.%N) $line\"; done"},
                             display_->With(BaseEnvironment()), LogFile("active"));
    // Kelvra's own activation requests and the focus changes it sees go
    // to its log, with their times and callers, beside those changes.
    kelvra_ = StartKelvra(folder.path, "kelvra", {"env", "KELVRA_ACTIVATION_TRACE=1"});
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
    kelvra_->Settle();
    other_ = Process::Start({"xmessage", "-geometry", "+40+40", "Another program"},
                            display_->With(BaseEnvironment()), LogFile("xmessage"));
    auto note = desk_->WaitWindowNamed("^xmessage$", kShortWait);
    ASSERT_TRUE(note) << "xmessage showed no window";
    note_ = *note;
    road::Run({"xdotool", "windowactivate", std::to_string(note_.id)}, display_->With(BaseEnvironment()));
    ASSERT_TRUE(WaitUntil([&] { return Active() == note_.id; }, kShortWait, 100ms))
        << "the xmessage window did not become active";
    Mark("go");
    std::ofstream(go) << "go\n";
    std::string why;
    auto alert = kelvra_->WaitWindow(Alert("script's alert"), &why);
    ASSERT_TRUE(alert) << why;
    alert_ = *alert;
    Mark("alert shown");
    // The alert drawn whole. Only its own area: the browser behind it may
    // go on drawing (its status bar's spinner turns while a thumbnail is
    // still made, on a loaded machine long after the alert came).
    bool drawn = false;
    WaitStill(display_->FrameBuffer(), alert_.frame, 300ms, kShortWait, &drawn);
    ASSERT_TRUE(drawn) << "the alert did not stay still for 300 ms within "
                       << std::chrono::duration_cast<std::chrono::seconds>(kShortWait).count() << " s";
  }

  // Clicks low in the browser window (its status bar) and waits until the
  // manager holds it active.
  void ClickBrowser(const char* when) {
    const Window browser = kelvra_->Browser();
    desk_->Click(browser.frame.x + browser.frame.width / 2, browser.frame.y + browser.frame.height - 12);
    ASSERT_TRUE(WaitUntil([&] { return Active() == browser.id; }, kShortWait, 100ms))
        << "the browser window did not become active after a click on it " << when << "; active: " << Active();
  }

  // Clicks the alert's OK (once more if the first click came before the
  // alert took clicks) and waits for the alert to close.
  void ClickOk() {
    const std::optional<Rect> ok = kelvra_->FindText(alert_, "OK");
    ASSERT_TRUE(ok) << "nothing in the alert reads OK";
    bool closed = false;
    for (int click = 0; click < 2 && !closed; ++click) {
      Mark("click ok");
      desk_->Click(ok->x + ok->width / 2, ok->y + ok->height / 2);
      closed = WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, click == 0 ? 5s : kShortWait);
    }
    Mark("alert closed");
    ASSERT_TRUE(closed) << "the alert stayed";
  }

  // Quits Kelvra and stops the other program; Kelvra ends cleanly and
  // quietly.
  void Quit() {
    const Ending end = kelvra_->Quit();
    other_.Stop();
    EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    ExpectQuiet(kelvra_->Prog(), "kelvra");
  }

  // Notes a step of the test among the active window's changes.
  void Mark(const char* what) {
    const double t = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::ofstream(root_ + "/active.log", std::ios::app) << std::fixed << t << " test: " << what << "\n";
  }

  std::unique_ptr<Kelvra> kelvra_;
  Process fronts_;
  Process other_;
  Window note_;
  Window alert_;
};

// A start-up script watches for a file and, once it is there, shows an
// alert from a scheduled task: Kelvra is not activated first. Another
// program's window is active meanwhile; once the alert is answered, that
// window is active again.
TEST_F(AlertFrontRoad, AnAlertOverAnotherProgramGivesItTheFrontBack) {
  ShowAlertOverAnotherProgram();
  if (HasFatalFailure()) return;
  Keep("alert", desk_->Grab().Crop(alert_.frame));
  ClickOk();
  Picture("after-ok");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitUntil([&] { return Active() == note_.id; }, kShortWait, 100ms))
      << "the xmessage window was not made active again; active: " << Active();
  // It stays so: nothing of Kelvra's takes the front after it.
  kelvra_->Settle(500ms);
  EXPECT_EQ(Active(), note_.id) << "the front moved on after the alert closed";

  // Back to Kelvra, as a person would, to quit it.
  ClickBrowser("to quit it");
  if (HasFatalFailure()) return;
  kelvra_->Settle(300ms);
  Quit();
}

// Return pressed while an alert from a scheduled script task stands over
// another program's window reached the menu bar's key handling, whose
// refresh rebuilt a submenu while the bar's update walked it: the program
// ended with a segmentation fault. It must go on running.
TEST_F(AlertFrontRoad, AReturnInAnAlertOverAnotherProgramLeavesTheProgramRunning) {
  ShowAlertOverAnotherProgram();
  if (HasFatalFailure()) return;
  desk_->Key("Return");
  kelvra_->Settle(2s);
  if (!kelvra_->Prog().Proc().Running()) {
    const auto& ended = kelvra_->Prog().Proc().Ended();
    FAIL() << "kelvra ended when Return was pressed: " << (ended ? ended->Describe() : "");
  }
  other_.Stop();
  kelvra_->Prog().End(std::chrono::milliseconds(0));
}

// Return pressed in an alert that came over another program's window is
// the alert's: it answers with the default button, as over one of Kelvra's
// own windows. The other program has the front again, and once the person
// comes back to Kelvra, Ctrl+Q quits it.
TEST_F(AlertFrontRoad, AReturnAnswersAnAlertOverAnotherProgram) {
  ShowAlertOverAnotherProgram();
  if (HasFatalFailure()) return;
  Mark("return");
  desk_->Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
      << "the alert stayed after Return";
  Mark("alert closed");
  EXPECT_TRUE(WaitUntil([&] { return Active() == note_.id; }, kShortWait, 100ms))
      << "the xmessage window was not made active again; active: " << Active();
  ClickBrowser("after the alert was answered");
  kelvra_->Settle(300ms);
  Quit();
}

// The front goes back to the other program when the alert closes, but a
// person who clicks Kelvra's window at once, while Kelvra still turns its
// own focus changes away, brings Kelvra forward, and it stays in front.
TEST_F(AlertFrontRoad, AClickOnTheBrowserRightAfterTheAlertBringsKelvraForward) {
  ShowAlertOverAnotherProgram();
  if (HasFatalFailure()) return;
  ClickOk();
  if (HasFatalFailure()) return;
  ClickBrowser("at once after the alert closed");
  kelvra_->Settle(2s);
  EXPECT_EQ(Active(), kelvra_->Browser().id) << "the front went back to the other program after the click";
  Quit();
}

}  // namespace
