//===- application/dialogs/VideoMemoryCheck.cpp ---------------------------===//
#include "application/dialogs/VideoMemoryCheck.h"

#include "application/shell/PreviewViewChoice.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatVideoMemory.h"

namespace KelvraUI {

namespace {

// Answers once per process whether views may draw with OpenGL, by dividing the video memory by the
// number of monitors, and passes that answer on as the view choice's graphics check. The class
// reaches the renderer, the desktop and the log only through function pointers.
constexpr uint32_t kLeastMegabytesPerMonitor = 64;

unsigned long DesktopMonitors() {
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  return desktop != nullptr ? desktop->MonitorCount() : 0;
}

void ToLog(const char* line) { KelvraCommon::LogString("%s", line); }

} // namespace

OpenGLCheck::OpenGLCheck(Query query, Monitors monitors, Log log)
    : fQuery(query), fMonitors(monitors), fLog(log) {}

bool OpenGLCheck::IsAllowed() {
  if (fMeasured)
    return fAllowed;
  // Set before the query runs, so a failed reading is final too and its log line is not repeated.
  fMeasured = true;
  fAllowed = true;
  const std::optional<uint32_t> megabytes = fQuery != nullptr ? fQuery() : std::nullopt;
  if (!megabytes) {
    fLog("OpenGL video memory could not be read, leaving the choice of rendering to the preferences");
    return fAllowed;
  }
  unsigned long monitors = fMonitors != nullptr ? fMonitors() : 1;
  // The desktop count is 0 without a desktop; 1 keeps the division below defined.
  if (monitors == 0)
    monitors = 1;
  // Integer division drops the remainder: 191 MB on three monitors gives 63 and is refused, 192 MB
  // gives 64 and passes.
  if (*megabytes / monitors < kLeastMegabytesPerMonitor) {
    fAllowed = false;
    fLog("OpenGL detected less than 64 MB of VRAM per monitor, forcing software rendering");
  }
  return fAllowed;
}

bool IsOpenGLAllowed() {
  static OpenGLCheck check(&plat::QueryVideoMemoryMegabytes, &DesktopMonitors, &ToLog);
  return check.IsAllowed();
}

PreviewViewChoice& GetPreviewViewChoice() {
  static struct Choice final : PreviewViewChoice {
    bool PassesGraphicsCheck() override { return IsOpenGLAllowed(); }
  } choice;
  return choice;
}

} // namespace KelvraUI
