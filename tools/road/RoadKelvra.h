//===- tools/road/RoadKelvra.h - Kelvra as a person uses it ---------------===//
//
// The moves of a person at Kelvra's browser window, on top of the desk's
// mouse, keys and screen: start the program on a folder and answer its
// first-start question, find the window, choose a menu item by its titles,
// find a photo's cell by its picture, wait for thumbnails, quit.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADKELVRA_H
#define TOOLS_ROAD_ROADKELVRA_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/road/RoadFixtures.h"
#include "tools/road/RoadInput.h"
#include "tools/road/RoadProgram.h"

namespace road {

struct Point {
  int x = 0, y = 0;
};

/// Generous time-outs: they fail a hang, never measure speed.
inline constexpr std::chrono::seconds kShortWait{40};
inline constexpr std::chrono::seconds kLongWait{120};

/// Kelvra's folder of the user's application support.
std::string SupportFolder(const Home& home);
/// Makes Kelvra's first start of HOME skip its start-at-login question, as
/// an administrator's install may.
void SkipFirstStartQuestion(const Home& home);
/// Clicks the text of WINDOW's picture that reads best as TEXT, in any
/// program's window; false (with WHY) when nothing reads so.
bool ClickWindowText(const Desk& desk, const Window& window, const std::string& text, std::string* why = nullptr);
/// Names PATH in the file or folder dialog DIALOG (the toolkit's own, of
/// any program) and presses Return, as a person does: once the dialog takes
/// the keys, clicks into its name field (the row above Files of type, at
/// its bottom), selects what the field holds and types PATH over it. False
/// (with WHY) when the dialog never takes the keys.
bool TypePathInFileDialog(const Desk& desk, const Window& dialog, const std::string& path, std::string* why = nullptr);

/// Waits until keys pressed go to WINDOW (it or a window inside it has the
/// keyboard focus, or the focus follows the pointer over it): a person
/// types into a dialog once it shows its focus. False, saying in WHY where
/// the keys go instead, when they never do.
bool WaitKeysGoTo(const Desk& desk, const Window& window, std::string* why = nullptr);

/// One of Kelvra's own windows that a step opens (a dialog, an alert, a
/// question, the review, slideshow or full-screen window), as a wait looks
/// for it. A popup (a menu, a tooltip, a completion list) never is one, nor
/// the browser window.
struct Awaited {
  /// What it is, for the failure: "the Batch Rename dialog".
  std::string what = {};
  /// A pattern (ECMAScript) its name matches; empty: any name.
  std::string name = {};
  /// Its least size.
  int minWidth = 0, minHeight = 0;
  /// A window of Kelvra's that it is not: the dialog whose button opened
  /// it, which may still be up while Kelvra answers the click.
  const Window* besides = nullptr;
  /// Whether keys pressed go to it too (the step types into it next).
  bool keys = false;
};

/// The name of Kelvra's alerts and questions.
inline constexpr const char* kAlertName = "^Tovik Kelvra$";

class Kelvra {
public:
  /// Starts Kelvra on FOLDER (empty: as the user's last start left it), its
  /// output in LOG, and waits for its browser window. On the first start of
  /// HOME it answers the start-at-login question with No. Throws
  /// std::runtime_error when no window comes. COMMAND, when given, is the
  /// whole command line in place of the built "kelvra" and FOLDER (an
  /// installed program started as its desktop entry says).
  Kelvra(const Desk& desk, const Home& home, const std::string& folder, const std::string& log,
         std::vector<std::string> wrapper = {}, std::vector<std::string> command = {});

  Program& Prog() { return *program_; }
  const Desk& Screen() const { return desk_; }
  /// The browser window, as it is now.
  const Window& Browser();
  /// The browser window's picture now.
  Image Shot();

  /// Chooses a menu item of the browser window's menu bar by its titles,
  /// {"View", "Sort", "By Rating"}; says in WHY what could not be found.
  bool Choose(const std::vector<std::string>& path, std::string* why = nullptr);
  /// Opens the menu of TITLE and returns its picture and place (for a test
  /// that reads an item's state); closes nothing.
  std::optional<Window> OpenMenu(const std::string& title, std::string* why = nullptr);

  /// Whether the menu TITLE of the menu bar offers ITEM: an item reads so,
  /// drawn in the dark ink of an enabled item (a disabled one is grey, and
  /// its key does nothing). Opens the menu and closes it again; says in WHY
  /// what it saw when not.
  bool Offers(const std::string& title, const std::string& item, std::string* why = nullptr);
  /// Waits until the menu TITLE offers ITEM, looking again and again, as a
  /// person looks before pressing the item's key: Ctrl+Z once the Edit menu
  /// offers "Undo Copy". False, saying in WHY what the menu showed last, when
  /// it never does within TIMEOUT.
  bool WaitOffers(const std::string& title, const std::string& item, std::string* why = nullptr,
                  std::chrono::milliseconds timeout = kShortWait);

  /// Clicks the text of WINDOW that reads as TEXT (a button, an item).
  bool ClickText(const Window& window, const std::string& text, std::string* why = nullptr);
  /// Where the text of WINDOW that reads best as TEXT lies, on the screen;
  /// none when nothing there reads as it.
  std::optional<Rect> FindText(const Window& window, const std::string& text);
  /// Where the paragraph TEXT of WINDOW lies, on the screen, read as drawn:
  /// on one line or wrapped at its word spaces over lines one under the
  /// other (an alert's message); none when it does not read so.
  std::optional<Rect> FindParagraph(const Window& window, const std::string& text);
  /// The program's windows other than the browser (alerts, dialogs, menus).
  std::vector<Window> OtherWindows();
  /// Waits for a window other than the browser to show; the largest: a
  /// menu that a click opens. Just after a click on a menu item that may be
  /// the menu still, and a tooltip may show at any time: a window the
  /// program opens is waited for with WaitWindow.
  std::optional<Window> WaitOtherWindow(std::chrono::milliseconds timeout = kShortWait);
  /// Waits for a window that AWAITED describes to show, mapped, and to be
  /// drawn (still for a moment); the window. When none shows within
  /// TIMEOUT, says in WHY what was awaited and which windows Kelvra showed
  /// instead. The menu whose item opened it, open still while Kelvra
  /// answers the click, is a popup and never taken for it.
  std::optional<Window> WaitWindow(const Awaited& awaited, std::string* why,
                                   std::chrono::milliseconds timeout = kShortWait);
  /// Waits for a dialog of Kelvra's other than BESIDES (the dialog that
  /// opened it) to show and take the keyboard focus, and for it to be drawn;
  /// the dialog. A menu is neither a dialog nor given the focus, so the menu
  /// whose item opened the dialog, open still while Kelvra answers the
  /// click, is not taken for it.
  std::optional<Window> WaitDialog(const Window* besides = nullptr, std::chrono::milliseconds timeout = kShortWait);
  /// Waits for a window other than the browser and than NOT (a menu that
  /// opened it) to show TEXT; the first such.
  std::optional<Window> WaitWindowShowing(const std::string& text, const Window& not_,
                                          std::chrono::milliseconds timeout = kShortWait);
  /// Waits until only the browser window shows; false, failing the test
  /// with the windows still up, when others stay.
  bool WaitGone(pid_t pid);
  /// Makes the browser window WIDTH x HEIGHT as a person who wants the
  /// room for the centre does: drags its corner, and when it grew wider
  /// drags the dividers of its sides back to where they were, the left side
  /// as wide as before and the right as wide as before (the program gives
  /// the sides their shares of a widened window). The tests' places in the
  /// side panels are theirs at the first window's widths.
  void Resize(int width, int height);
  /// Makes the browser window WIDTH x HEIGHT, as a person drags its corner,
  /// and no more: the sides take what the program gives them.
  void ResizeCorner(int width, int height);
  /// The upright bars between the browser window's columns (the side
  /// panels' dividers) as drawn: the column of each bar's left edge in the
  /// window, left to right, drawn at SCALE screen pixels a pixel (the
  /// program's QT_SCALE_FACTOR). A closed side shows none.
  std::vector<int> Dividers(int scale = 1);
  /// Drags the divider whose left edge is the window's column FROM so that
  /// it lies at TO, as a person drags it; whether it lies there then (to
  /// the pixel of its SCALE).
  bool DragDivider(int from, int to, int scale = 1);

  /// Where PHOTO's thumbnail shows in the browser window (the centre of its
  /// signature colour's largest area), on the screen.
  std::optional<Point> CellOf(const Photo& photo);
  /// Whether the cells of PHOTOS all show, one after the other in reading
  /// order (rows from the top, each from the left).
  bool InReadingOrder(const std::vector<Photo>& photos);
  /// Waits until every one of PHOTOS shows its picture; says in MISSING which
  /// did not.
  bool WaitThumbnails(const std::vector<Photo>& photos, std::chrono::milliseconds timeout,
                      std::string* missing = nullptr);
  /// Waits until the window stops changing for QUIET, at most TIMEOUT;
  /// whether it did. A miss is no failure of its own: a window may rightly
  /// keep drawing for longer (a large folder's pictures arriving under
  /// load), and a step that depends on what it shows checks that itself.
  bool Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(700),
              std::chrono::milliseconds timeout = kShortWait);

  /// Waits until the program's work is done: it spends under 40 ms of CPU
  /// in 2 s; false when it is still working after TIMEOUT.
  bool WaitRested(std::chrono::milliseconds timeout);

  /// The windows waited for (WaitWindow, WaitDialog) that showed with the
  /// program's bare name as their title, or none: "the dialog is titled
  /// "kelvra"" each.
  const std::vector<std::string>& BareTitledWindows() const { return bareTitled_; }

  /// Ctrl+Q, then waits for the program to end; how it ended (hung when it
  /// did not end within TIMEOUT and had to be stopped).
  Ending Quit(std::chrono::milliseconds timeout = kLongWait);

private:
  const Desk& desk_;
  std::unique_ptr<Program> program_;
  Window browser_;
  std::vector<std::string> bareTitled_;
};

/// The CPU time PID has used, in clock ticks (user and system); 0 when
/// its stat line cannot be read.
uint64_t CpuTicksOf(pid_t pid);

}  // namespace road

#endif
