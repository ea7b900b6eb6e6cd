//===- framework/tests/WindowTestSupport.h - Fixtures for window tests -----===//
//
// One 1024 x 768 monitor (work area below a 22-pixel panel) unless a test
// injects others, a fresh desktop, and panes that paint a colour and count
// their drawing. The tests run on Qt's offscreen platform.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TESTS_WINDOWTESTSUPPORT_H
#define FRAMEWORK_TESTS_WINDOWTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo::testing {

inline plat::MonitorInfo Monitor(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                 int16_t workTop, bool main, uint32_t id) {
  plat::MonitorInfo m;
  m.bounds = plat::Rect{top, left, bottom, right};
  m.work = plat::Rect{workTop, left, bottom, right};
  m.main = main;
  m.displayID = id;
  return m;
}

/// A pane that fills its bounds with a colour and counts its drawing.
class Swatch : public CPane {
public:
  Swatch(CView& parent, const CRectL& frame, uint32_t colour)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()), fColour(colour) {}
  void Draw(const CRegion&) override {
    ++draws;
    GetPort()->FillRect(Bounds(), CBrush(CColor(fColour)));
  }
  int draws = 0;

private:
  uint32_t fColour;
};

/// A window that records the value messages it hears (id text and value).
class RecordingWindow : public CWindow {
public:
  RecordingWindow(long kind, unsigned long features, const CRectL& bounds,
                  CExecutable* owner = nullptr)
      : CWindow(owner, kind, CFlags<unsigned long>(features),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {}
  ~RecordingWindow() override { DestructWindow(); }

  std::vector<std::string> values;
  std::vector<std::string> commands;
  bool HandleValue(const CValueMessage& msg) override {
    const CString name = msg.ID().GetNameString();
    values.push_back(std::string(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes()) +
                     " " + std::to_string(msg.Kind()));
    return true;
  }
  bool HandleCommand(const CCommandMessage& msg) override {
    const CString name = msg.ID().GetNameString();
    commands.push_back(std::string(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes()));
    return CWindow::HandleCommand(msg);
  }
};

/// A built dialog window for control tests.
class DialogHost : public CWindow {
public:
  explicit DialogHost(const CRectL& bounds)
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  ~DialogHost() override { DestructWindow(); }
};

/// A built document window that can take the keyboard focus, for controls
/// that open pop-ups; the pop-ups close before it goes.
class PopupHost : public CWindow {
public:
  PopupHost()
      : CWindow(nullptr, kWin_Document, CFlags<unsigned long>(kWin_CanTarget),
                CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false) {
    BuildWindow();
  }
  ~PopupHost() override {
    CPopup::CloseAllPopups(false);
    DestructWindow();
  }
};

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!plat::HaveWindows())
      GTEST_SKIP() << "no GUI platform";
    plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{Monitor(0, 0, 1024, 768, 22, true, 0)});
    // Frames as the offscreen platform has them once shown, from the start.
    plat::SetFrameMarginsForTesting(std::array<int16_t, 4>{0, 0, 0, 0});
    delete CDesktop::Get(false);
    desktop = CDesktop::Get(true);
  }
  void TearDown() override {
    plat::SetFrameMarginsForTesting(std::nullopt);
    plat::SetMonitorsForTesting(std::nullopt);
    plat::SetMouseForTesting(std::nullopt, false);
  }
  /// Lets the main loop run until it would sleep (the updates happen then).
  static void Idle() { plat::RunCurrentEventLoop(0.05); }

  CDesktop* desktop = nullptr;
};

} // namespace Tarvo::testing

#endif
