//===- application/shell/CompanionLauncher.cpp - Fetchora and camera hot-plug ===//
#include "application/shell/CompanionLauncher.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SystemServices.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/app/PlatDesktop.h"
#include "platform/app/PlatMimeApps.h"
#include "platform/devices/PlatDevices.h"
#include "platform/fs/PlatMounts.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

/// The hook's buffer for the executable's path, with its terminator.
constexpr size_t kCompanionPathBytes = 1024;
const char kCompanionExecutable[] = "/fetchora";

using RunFetchoraEntry = int32_t (*)(int32_t, const char*, void*);

plat::EventHandlerRef gDeviceHandler = nullptr;

std::vector<std::string> HotPlugIds(const plat::app::MimeAppsGroups& groups, const char* group) {
  auto g = groups.find(group);
  if (g == groups.end())
    return {};
  auto t = g->second.find(kHotPlugMimeType);
  return t == g->second.end() ? std::vector<std::string>() : t->second;
}

/// Whether the registered default names the program.
bool RegisteredIn(const plat::app::MimeAppsGroups& groups) {
  const std::vector<std::string> ids = HotPlugIds(groups, plat::app::kDefaultApplicationsGroup);
  return !ids.empty() && ::strcasecmp(ids.front().c_str(), kApplicationDesktopId) == 0;
}

bool AskToLaunchOnAttach() {
  MessageAlertSpec spec;
  spec.owner = Tarvo::GetAppModalOwner();
  spec.style = Tarvo::kAlertStyle_YesNo;
  spec.icon = Tarvo::kAlertIcon_Note;
  spec.message = CString("$$$/Kelvra/Alert/QXF/PlugPath/Mac=Do you want Fetchora to automatically "
                         "launch whenever a camera or card reader is connected?");
  spec.detail =
      CString("$$$/Kelvra/Alert/QXF/PlugPath/Sub/Mac=This option can be changed later via Preferences.");
  spec.title = GetDialogTitle();
  // Neither Yes nor No is the default button (Yes shares OK's identifier).
  spec.defaultButton = Tarvo::CObjID();
  spec.showCheckBox = true;
  const MessageAlertAnswer answer = RunMessageAlert(spec);
  const bool yes = answer.button == Tarvo::kAlert_Yes.ID();
  if (yes || answer.checked)
    if (PPreferences* prefs = GetPreferences())
      prefs->SetDNSAQXFAutoplayMsg(true, true);
  return yes;
}

void StartCompanion() {
  const CompanionLocation location = HostingSystem().Companion();
  const std::string& hook = location.hookLibrary;
  const std::string& folder = location.executableFolder;
  if (folder.empty() || hook.empty() || hook.front() != '/')
    return;
  void* library = ::dlopen(hook.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return;
  auto entry = reinterpret_cast<RunFetchoraEntry>(::dlsym(library, "RunFetchora"));
  if (entry == nullptr) {
    ::dlclose(library);
    return;
  }
  char path[kCompanionPathBytes] = {};
  const size_t executable = sizeof kCompanionExecutable; // with its terminator
  if (folder.size() + executable > kCompanionPathBytes)
    return;
  std::memcpy(path, folder.data(), folder.size());
  std::memcpy(path + folder.size(), kCompanionExecutable, executable);
  entry(1, path, nullptr);
  // The library stays loaded for the rest of the run.
}

plat::OSStatus HandleDeviceEvent(plat::EventHandlerCallRef, plat::EventRef event, void*) {
  if (event == nullptr)
    return plat::eventNotHandledErr;
  if (event->Class() == plat::devices::kEventClassImageCapture) {
    LaunchFetchoraIfDevicePresent();
  } else if (event->Class() == plat::fs::kEventClassVolume) {
    uint32_t refNum = 0;
    if (event->GetParameter(plat::kEventParamDirectObject, refNum) &&
        plat::devices::IsImageVolume(static_cast<int16_t>(refNum)))
      LaunchFetchoraIfDevicePresent();
  }
  return plat::eventNotHandledErr;
}

} // namespace

void LaunchFetchora() {
  PPreferences* prefs = GetPreferences();
  if (prefs != nullptr && !prefs->GetDNSAQXFAutoplayMsg() && !IsHotPlugApplication())
    if (AskToLaunchOnAttach())
      SetHotPlugApplication(true);
  StartCompanion();
}

void LaunchFetchoraIfDevicePresent() {
  if (!IsHotPlugApplication())
    return;
  if (HostingSystem().ImageDeviceCount() != 0)
    LaunchFetchora();
}

bool IsHotPlugApplication() {
  plat::app::MimeAppsGroups groups;
  plat::app::ParseMimeAppsList(plat::app::ReadUserMimeAppsList(), groups);
  return RegisteredIn(groups);
}

void SetHotPlugApplication(bool enable) {
  const std::string before = plat::app::ReadUserMimeAppsList();
  plat::app::MimeAppsGroups groups;
  plat::app::ParseMimeAppsList(before, groups);
  const bool registered = RegisteredIn(groups);
  if (enable == registered)
    return;
  std::string text = before;
  if (enable) {
    std::vector<std::string> added = HotPlugIds(groups, plat::app::kAddedAssociationsGroup);
    bool listed = false;
    for (const std::string& id : added)
      listed = listed || id == kApplicationDesktopId;
    if (!listed) {
      added.insert(added.begin(), kApplicationDesktopId);
      text = plat::app::SetMimeAppsEntry(text, plat::app::kAddedAssociationsGroup, kHotPlugMimeType,
                                         added);
    }
    text = plat::app::SetMimeAppsEntry(text, plat::app::kDefaultApplicationsGroup, kHotPlugMimeType,
                                       {kApplicationDesktopId});
  } else {
    text = plat::app::SetMimeAppsEntry(text, plat::app::kDefaultApplicationsGroup, kHotPlugMimeType,
                                       {});
  }
  if (text != before)
    plat::app::WriteUserMimeAppsList(text);
}

void StartImageCaptureNotifications() {
  if (gDeviceHandler != nullptr)
    return;
  static const plat::EventTypeSpec kTypes[] = {
      {plat::devices::kEventClassImageCapture, plat::devices::kEventImageDeviceAdded},
      {plat::fs::kEventClassVolume, plat::fs::kEventVolumeMounted}};
  if (plat::InstallEventHandler(plat::GetApplicationEventTarget(), &HandleDeviceEvent, 2, kTypes,
                                nullptr, &gDeviceHandler) != plat::noErr) {
    gDeviceHandler = nullptr;
    return;
  }
  plat::devices::StartDeviceMonitor();
}

void StopImageCaptureNotifications() {
  plat::devices::StopDeviceMonitor();
  if (gDeviceHandler != nullptr)
    plat::RemoveEventHandler(gDeviceHandler);
  gDeviceHandler = nullptr;
}

} // namespace KelvraUI
