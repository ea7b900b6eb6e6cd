//===- tools/road/RoadInput.h - Windows, the mouse and the keys -----------===//
//
// What a road test does and reads through the X server alone: the windows a
// program shows (their names and places, found by the program's process id
// or by name), and the mouse and the keys through XTEST (xdotool), so that
// every press takes the program's own input path, exactly as a person's.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADINPUT_H
#define TOOLS_ROAD_ROADINPUT_H

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadScreen.h"

namespace road {

struct Window {
  unsigned long id = 0;
  std::string name;
  Rect frame;  // on the screen
};

struct XConnection;

class Desk {
public:
  explicit Desk(const Display& display);
  ~Desk();

  const Display& Screen() const { return display_; }
  /// The screen as it is now.
  Image Grab() const { return road::Grab(display_.FrameBuffer()); }
  /// The screen's area R as it is now (clipped to the screen).
  Image Grab(const Rect& r) const { return road::Grab(display_.FrameBuffer(), r); }

  // Windows.
  /// The mapped windows of process PID, largest first.
  std::vector<Window> WindowsOf(pid_t pid) const;
  /// The mapped windows whose name matches PATTERN (ECMAScript), largest first.
  std::vector<Window> WindowsNamed(const std::string& pattern) const;
  /// Waits for a mapped window of PID whose name matches PATTERN.
  std::optional<Window> WaitWindowOf(pid_t pid, const std::string& pattern,
                                     std::chrono::milliseconds timeout) const;
  /// Waits for a mapped window of any program whose name matches PATTERN.
  std::optional<Window> WaitWindowNamed(const std::string& pattern, std::chrono::milliseconds timeout) const;
  /// Waits until no mapped window of PID has a name matching PATTERN.
  bool WaitGone(pid_t pid, const std::string& pattern, std::chrono::milliseconds timeout) const;
  /// The process that shows window W (0 when unknown).
  pid_t PidOf(const Window& w) const;
  /// A window's name and place, as the X server has them now.
  std::optional<Window> Refresh(const Window& w) const;
  /// The window that has the keyboard focus: the one keys go to (0 when
  /// none, 1 when keys go to the window under the pointer).
  unsigned long FocusWindow() const;
  /// Whether keys pressed now go to window W: it or a window inside it has
  /// the keyboard focus, or the focus follows the pointer and the pointer is
  /// over it.
  bool KeysGoTo(const Window& w) const;
  /// Whether W is a window that no window manager frames or focuses (a
  /// menu, a tooltip, a completion list: override-redirect).
  bool Popup(const Window& w) const;

  /// Asks for window W to be WIDTH x HEIGHT, as a person drags its corner.
  void Resize(const Window& w, int width, int height) const;
  /// Moves window W to (X, Y).
  void Move(const Window& w, int x, int y) const;

  // The mouse.
  void MoveTo(int x, int y) const;
  void Click(int x, int y, int button = 1) const;
  void DoubleClick(int x, int y) const;
  /// A click with keys held (for example "shift" or "ctrl").
  void ClickWith(const std::string& modifiers, int x, int y) const;
  /// Press at FROM, move in steps, release at TO.
  void Drag(int fromX, int fromY, int toX, int toY) const;
  /// Turns the wheel NOTCHES notches at (X, Y): positive down, negative up.
  void Wheel(int x, int y, int notches) const;

  /// Waits until the X server has taken every press sent before and passed
  /// it on: no client holds the pointer or the keys grabbed or frozen (as a
  /// window manager does with a click it takes to focus a window until it
  /// lets the click through). Answers whether that came within TIMEOUT.
  bool WaitInputPassedOn(std::chrono::milliseconds timeout) const;
  /// Takes the keyboard from every program, as another client's grab does
  /// (a desktop's key binding, a screenshot tool), or gives it back to the
  /// window that had it; once this returns the server has done so.
  /// Answers whether it could.
  bool HoldKeyboard(bool held) const;

  // The keys.
  /// Presses a key combination in xdotool's notation ("ctrl+3", "Return").
  void Key(const std::string& combination) const;
  /// Types TEXT as key presses.
  void Type(const std::string& text) const;

private:
  /// The mapped windows, each level of the tree before the next, that
  /// MATCHES takes (it reads their properties through the connection).
  std::vector<Window> Search(bool (*matches)(XConnection&, unsigned long, const void*), const void* with) const;
  void Xdo(const std::vector<std::string>& args) const;
  /// xdotool's arguments that move the pointer to (X, Y): none when it is
  /// there already.
  std::vector<std::string> MoveArgs(int x, int y) const;

  const Display& display_;
  Environment env_;
  // Windows are read through a connection of the desk's own, without a
  // tool started for each question.
  std::unique_ptr<XConnection> x_;
};

}  // namespace road

#endif
