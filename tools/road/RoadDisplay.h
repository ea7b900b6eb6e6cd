//===- tools/road/RoadDisplay.h - A private X display for one road test ---===//
//
// Each road test runs on an X server of its own: Xvfb on the first free
// display number (-displayfd), keeping its frame buffer in a file of the
// test's folder (-fbdir) that RoadScreen reads, with or without a window
// manager (openbox, from the distribution). Tests side by side never share a
// display.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADDISPLAY_H
#define TOOLS_ROAD_ROADDISPLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/road/RoadProcess.h"

namespace road {

enum class WindowManager { None, Openbox };

const char* Name(WindowManager wm);

class Display {
public:
  /// Starts Xvfb of WIDTH x HEIGHT in FOLDER (made if needed) and, when
  /// asked, the window manager. Throws std::runtime_error when either does
  /// not come up.
  Display(const std::string& folder, int width, int height, WindowManager wm);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// ":N".
  const std::string& Name() const { return name_; }
  /// The frame buffer file Xvfb keeps (an XWD image).
  const std::string& FrameBuffer() const { return frameBuffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  WindowManager Manager() const { return wm_; }
  /// BASE with DISPLAY set to this display.
  Environment With(Environment base) const;
  /// Sets the root window's property NAME to BYTES (8-bit CARDINAL), as a
  /// desktop does to publish, say, the monitor's colour profile
  /// (_ICC_PROFILE). Throws std::runtime_error when the server refuses.
  void SetRootProperty(const std::string& name, const std::vector<uint8_t>& bytes) const;
  /// Holds the window manager still, or lets it go on: a desktop too busy
  /// to answer for a while. Nothing without a window manager.
  void HoldManager(bool held);
  /// Whether the X server still runs.
  bool Alive() { return xvfb_.Running(); }

private:
  /// Waits until the window manager has finished its start and answers in
  /// its event loop. Throws std::runtime_error when it does not.
  void WaitManagerAnswering();

  std::string folder_, name_, frameBuffer_;
  int width_, height_;
  WindowManager wm_;
  Process xvfb_, manager_;
};

}  // namespace road

#endif
