//===- application/dialogs/VideoMemoryCheck.h - May views use OpenGL? ------===//
//
// Whether the accelerated preview, review and slideshow views may draw with
// OpenGL: not when the renderer's video memory divided by the monitors is
// below 64 MB, in which case software rendering is forced and the log says
// so once. A renderer that cannot be asked counts as unknown: OpenGL stays
// allowed (the "UseSoftwareRendering" preference decides) and one log line
// says so; no monitor counts as one. The first call measures; later calls
// answer the same. It is the presentation surfaces' graphics check, which
// they ask once per process before they choose between an accelerated
// view and software drawing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_VIDEOMEMORYCHECK_H
#define APPLICATION_DIALOGS_VIDEOMEMORYCHECK_H

#include <cstdint>
#include <optional>

namespace KelvraUI {

class PreviewViewChoice;

class OpenGLCheck {
public:
  using Query = std::optional<uint32_t> (*)(); // megabytes
  using Monitors = unsigned long (*)();
  using Log = void (*)(const char* line);
  OpenGLCheck(Query query, Monitors monitors, Log log);

  bool IsAllowed();

private:
  Query fQuery;
  Monitors fMonitors;
  Log fLog;
  bool fMeasured = false;
  bool fAllowed = true;
};

/// The program's check: the platform's renderer query, the desktop's
/// monitors and the log.
bool IsOpenGLAllowed();
/// The presentation surfaces' view choice (ApplicationServices.h):
/// IsOpenGLAllowed is its graphics check, and it has no accelerated view.
/// One for the program, which its entry hands to the application object.
PreviewViewChoice& GetPreviewViewChoice();

} // namespace KelvraUI

#endif
