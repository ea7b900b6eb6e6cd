//===- application/shell/ApplicationStandIns.cpp --------------------------===//
#include "application/shell/ApplicationStandIns.h"

#include <cstdlib>
#include <string>

#include "application/shell/SingleCopy.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/PlatSys.h"

namespace KelvraUI {
namespace {

// The bodies named for nothing or none stand in until the program's browser installs its own
// calls: each ignores its arguments and answers null, false, zero or an empty value, so a caller
// must accept those answers as normal.
ShellDocument* OpenNothing(BrowserTarget, const Tarvo::CString&) { return nullptr; }
void CloseNothing(ShellDocument*) {}

// Finds the volume that holds the home folder, then asks that volume for its free bytes. Zero also
// means that either query failed, so it is no proof of a full disk.
uint64_t FreeBytesOfHome() {
  const char* home = std::getenv("HOME");
  // Only an absolute HOME is used; an unset, empty or relative one falls back to the root folder's
  // volume.
  plat::fs::Ref ref;
  ref.path = home != nullptr && *home == '/' ? home : "/";
  int16_t refNum = 0;
  plat::fs::VolumeInfo info;
  // The order matters: the second query needs the refNum the first one fills in, and the short
  // circuit skips it when the first fails.
  if (plat::fs::GetVolumeOf(ref, refNum) != 0 || plat::fs::GetVolumeInfo(refNum, info) != 0)
    return 0;
  return info.freeBytes;
}

uint32_t SystemVersion() {
  // Gestalt answers 0 on success. The packed digits read as hexadecimal, so 0x1068 means 10.6.8.
  int32_t version = 0;
  return plat::sys::Gestalt(0x73797376 /* 'sysv' */, version) == 0 ? static_cast<uint32_t>(version)
                                                                   : 0;
}

void NoJobStatusText(ShellDocument*, const Tarvo::CString&) {}
ShellDocument* NoCurrentBrowserDocument() { return nullptr; }
boost::shared_ptr<KelvraCore::KelvraNode> NoFolderNode(ShellDocument*) { return {}; }
void ExportFolderCache(const boost::shared_ptr<KelvraCore::KelvraNode>& folder) {
  // NoFolderNode answers an empty pointer, so the default pair of hooks exports nothing.
  if (folder)
    folder->ExportCache(2);
}
bool RunsNoOperation(ShellDocument*) { return false; }
BrowserMenuState NoBrowserMenuState() { return {}; }
void RecentFoldersChanged(int32_t) {}
void RepaintNoWindows() {}
int32_t NoWindowGroup(ShellDocument*) { return 0; }
void RefreshNoPresetMenus() {}
Tarvo::CMenuBar* NoMenuBar() { return nullptr; }

ApplicationCalls Defaults() {
  ApplicationCalls c;
  c.openBrowserDocument = &OpenNothing;
  c.closeBrowserDocument = &CloseNothing;
  // This hook, the core's and the system queries do real work by default, so a test that leaves
  // startCore null starts the real core.
  c.otherCopyRuns = &OtherCopyRuns;
  c.startCore = &KelvraCore::StartCore;
  c.stopCore = &KelvraCore::StopCore;
  c.physicalMemory = &plat::sys::PhysicalMemory;
  c.freeDiskBytes = &FreeBytesOfHome;
  c.systemVersion = &SystemVersion;
  c.pendingJobCount = &KelvraCore::GetPendingJobCount;
  c.setJobStatusText = &NoJobStatusText;
  c.currentBrowserDocument = &NoCurrentBrowserDocument;
  c.folderNodeOf = &NoFolderNode;
  c.exportFolderCache = &ExportFolderCache;
  c.runsOperation = &RunsNoOperation;
  c.browserMenuState = &NoBrowserMenuState;
  c.recentFoldersChanged = &RecentFoldersChanged;
  c.repaintBrowserWindows = &RepaintNoWindows;
  c.windowGroupSize = &NoWindowGroup;
  c.refreshRawPresetMenus = &RefreshNoPresetMenus;
  c.makeMainMenuBar = &NoMenuBar;
  return c;
}

ApplicationCalls gCalls = Defaults();

// Both arguments must have the same function pointer type, so a fallback of another signature does
// not compile.
template <typename F> void Fill(F& entry, F fallback) {
  if (entry == nullptr)
    entry = fallback;
}

} // namespace

const ApplicationCalls& GetApplicationCalls() { return gCalls; }

// Null entries take the defaults, not the calls in use: installing a set that holds only
// closeBrowserDocument puts openBrowserDocument back to OpenNothing. To change one hook, copy
// GetApplicationCalls(), edit the copy and install it; to undo, install the answer.
ApplicationCalls SetApplicationCalls(const ApplicationCalls& calls) {
  const ApplicationCalls previous = gCalls;
  const ApplicationCalls d = Defaults();
  ApplicationCalls c = calls;
  Fill(c.openBrowserDocument, d.openBrowserDocument);
  Fill(c.closeBrowserDocument, d.closeBrowserDocument);
  Fill(c.otherCopyRuns, d.otherCopyRuns);
  Fill(c.startCore, d.startCore);
  Fill(c.stopCore, d.stopCore);
  Fill(c.physicalMemory, d.physicalMemory);
  Fill(c.freeDiskBytes, d.freeDiskBytes);
  Fill(c.systemVersion, d.systemVersion);
  Fill(c.pendingJobCount, d.pendingJobCount);
  Fill(c.setJobStatusText, d.setJobStatusText);
  Fill(c.currentBrowserDocument, d.currentBrowserDocument);
  Fill(c.folderNodeOf, d.folderNodeOf);
  Fill(c.exportFolderCache, d.exportFolderCache);
  Fill(c.runsOperation, d.runsOperation);
  Fill(c.browserMenuState, d.browserMenuState);
  Fill(c.recentFoldersChanged, d.recentFoldersChanged);
  Fill(c.repaintBrowserWindows, d.repaintBrowserWindows);
  Fill(c.windowGroupSize, d.windowGroupSize);
  Fill(c.refreshRawPresetMenus, d.refreshRawPresetMenus);
  Fill(c.makeMainMenuBar, d.makeMainMenuBar);
  // Assigned last, after the copies are taken, so calls may refer to gCalls itself. References
  // from GetApplicationCalls() see the new entries from here on.
  gCalls = c;
  return previous;
}

} // namespace KelvraUI
