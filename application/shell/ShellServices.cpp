//===- application/shell/ShellServices.cpp --------------------------------===//
#include "application/shell/ShellServices.h"

#include <algorithm>

#include "common/ZFileSpec.h"
#include "framework/runtime/CApplication.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "platform/app/PlatDesktop.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

namespace {
constexpr int16_t kFnfErr = -43;
constexpr int16_t kProcNotFound = -600;
constexpr int32_t kMakeVisible = 1;

// Only zero or non-zero matters here. Start, start, stop, stop answers kPlayerLibraryNotStarted,
// 0, kPlayerLibraryNotStarted, 0.
uint32_t gPlayerLibraryStarts = 0;

// The folder holding path ("/" for the root and for what lies in it).
std::string ParentOf(const std::string& path) {
  // "/a/b.txt" has its last slash at 2 and gives "/a"; "/b.txt" has it at 0, where a plain substr
  // would give an empty string, so "/" is answered instead.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}
} // namespace

int16_t SendFinderEvent(const Tarvo::FSRef& item, int32_t mode) {
  if (item.IsNull())
    return kFnfErr;
  // Opening the parent folder stands in for making the item visible; the item itself is not
  // selected or passed on.
  const std::string target = mode == kMakeVisible ? ParentOf(item.path) : item.path;
  return plat::app::OpenItem(target) ? 0 : kProcNotFound;
}

bool OpenWithFinder(const ZFileSpec& file, int32_t mode) {
  try {
    Tarvo::FSRef ref;
    if (file.AsFSRef(ref) != 0)
      return false;
    // Folds both error codes into false, so callers that need to tell a null reference from a
    // failed launch must call SendFinderEvent themselves.
    return SendFinderEvent(ref, mode) == 0;
  } catch (...) {
    return false;
  }
}

bool OpenWithFinder(const std::vector<Tarvo::CString>& paths) {
  bool opened = true;
  // A failure does not end the loop: the remaining paths are still tried. An empty list answers
  // true.
  for (const Tarvo::CString& path : paths)
    if (path.IsEmpty() || !plat::app::OpenItem(path.UTF8String()))
      opened = false;
  return opened;
}

void HideApplication() {
  try {
    // The windows are gathered before the first one is minimised, so the system's window list is
    // not changed while it is being walked.
    std::vector<Tarvo::CWindow*> windows;
    for (plat::WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w))
      if (Tarvo::CWindow* window = Tarvo::CWindow::OSWinToWindow(w);
          window != nullptr && plat::IsWindowVisible(w))
        windows.push_back(window);
    for (Tarvo::CWindow* window : windows)
      if (Tarvo::CWindow::OSWinToWindow(window->GetOSWindow()) == window && !window->IsCollapsed())
        window->Minimize();
  } catch (...) {
  }
}

bool ShowInFinder(const ZFileSpec& spec) {
  try {
    Tarvo::FSRef ref;
    if (spec.AsFSRef(ref) != 0)
      return true;
    // The sense is the reverse of OpenWithFinder: a non-zero status, meaning failure, becomes
    // true.
    return SendFinderEvent(ref, kMakeVisible) != 0;
  } catch (...) {
    return true;
  }
}

bool ShowInFinder(const Tarvo::CVolEntry& entry) {
  try {
    Tarvo::FSRef ref;
    if (!Tarvo::GetFSRefFromPath(entry.Path(), ref))
      return true;
    return SendFinderEvent(ref, kMakeVisible) != 0;
  } catch (...) {
    return true;
  }
}

bool MakeWindowGroup(plat::WindowRef window, plat::WindowRef other, uint32_t attributes,
                     plat::WindowGroupRef* out) {
  if (!plat::IsValidWindowPtr(window) || !plat::IsValidWindowPtr(other))
    return false;
  plat::WindowGroupRef group = nullptr;
  if (plat::CreateWindowGroup(attributes, &group) != plat::noErr)
    return false;
  // The parent must be read before window is moved below; afterwards GetWindowGroup would answer
  // the new group itself.
  plat::SetWindowGroupParent(group, plat::GetWindowGroup(window));
  // Stays null when there is no application, current document or document window; both windows
  // then join the group.
  plat::WindowRef current = nullptr;
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    if (Tarvo::CDocument* document = app->GetCurrentDocument())
      if (Tarvo::CWindow* shown = document->GetDocumentWindow())
        current = shown->GetOSWindow();
  if (window != current)
    plat::SetWindowGroup(other, group);
  plat::SetWindowGroup(window, group);
  // The reference from CreateWindowGroup has one owner: the caller when out is given, otherwise it
  // is dropped here.
  if (out != nullptr)
    *out = group;
  else
    plat::ReleaseWindowGroup(group);
  return true;
}

uint32_t GetLargestDisplayDimension() {
  // This is both the floor and the answer when there is no desktop. If an exception ends the walk,
  // the largest value found so far is kept.
  uint32_t largest = 1024;
  try {
    if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true)) {
      desktop->UpdateMonitors();
      for (unsigned long i = 0; i < desktop->MonitorCount(); ++i)
        if (const Tarvo::CMonitor* m = desktop->GetMonitor(i)) {
          const Tarvo::CRectL& b = m->Bounds();
          // Bounds of 2560 by 1440 raise the result to 2560, while 800 by 600 leave it at 1024.
          // Portrait displays count by their height.
          largest = std::max<uint32_t>(
              largest, static_cast<uint32_t>(std::max(b.right - b.left, b.bottom - b.top)));
        }
    }
  } catch (...) {
  }
  return largest;
}

int32_t InitializeZPELibrary() {
  // The count goes up even though the first start reports "not started", so a second call answers
  // 0 without a library running.
  if (gPlayerLibraryStarts++ != 0)
    return 0;
  return kPlayerLibraryNotStarted;
}

int32_t TerminateZPELibrary() {
  if (gPlayerLibraryStarts == 0)
    return 0;
  // Reset rather than decremented, so a single stop cancels three starts and the next start counts
  // as the first again.
  gPlayerLibraryStarts = 0;
  return kPlayerLibraryNotStarted;
}

} // namespace KelvraUI
