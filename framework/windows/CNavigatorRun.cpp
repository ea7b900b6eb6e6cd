//===- framework/windows/CNavigatorRun.cpp - A file dialog's modal run ----===//
// The frame that the open, save and folder dialogs share: the desktop
// holds its modal state while the system's dialog runs.
#include "framework/files/CNavigator.h"

#include <optional>
#include <string>

#include "framework/support/CException.h"
#include "framework/text/CString.h"
#include "framework/windows/CDesktop.h"
#include "platform/nav/PlatNav.h"

namespace Tarvo {

bool CNavigator::RunDialog(int kind, const CString& saveName, uint32_t expectedAction,
                           std::string& path, bool* replacing) {
  CDesktop* desktop = CDesktop::Get(true);
  plat::nav::Options options;
  options.optionFlags = kind == plat::nav::kGetFile ? 0x0007u
                        : kind == plat::nav::kPutFile ? 0x0005u
                                                      : 0x00E4u;
  if (fFlags.Any(2))
    options.optionFlags |= plat::nav::kNavAllowInvisibleFiles;
  if (kind == plat::nav::kGetFile && fFlags.Any(0x10))
    options.optionFlags |= plat::nav::kNavSupportPackages;
  auto text = [](const std::optional<CString>& s) { return s ? s->UTF8String() : std::string(); };
  options.clientName = text(fClient);
  options.windowTitle = text(fTitle);
  options.actionButtonLabel = text(fAction);
  options.cancelButtonLabel = text(fCancel);
  options.message = text(fMessage);
  if (kind == plat::nav::kPutFile && !saveName.IsEmpty())
    options.saveFileName = saveName.UTF8String();
  options.preferenceKey = static_cast<uint32_t>(fPreferenceKey);
  options.noNewFolder = kind == plat::nav::kChooseFolder && fFlags.Any(8);
  if (fDefaultDirectory) {
    try {
      options.location = fDefaultDirectory->Path().UTF8String();
    } catch (...) {
      // A default folder that cannot be named is skipped.
    }
  }
  // Modal state from here; left on every path.
  desktop->EnterModalState();
  struct Leave {
    CDesktop* desktop;
    ~Leave() { desktop->LeaveModalState(); }
  } leave{desktop};
  uint32_t action = 0;
  plat::nav::Reply reply;
  RSThrow(plat::nav::Run(static_cast<plat::nav::EKind>(kind), options,
                         Filters() ? &CNavigator::FilterProc : nullptr, this, &action, &reply));
  if (action != expectedAction || !reply.valid)
    return false;
  path = reply.path;
  if (replacing != nullptr)
    *replacing = reply.replacing;
  return true;
}

} // namespace Tarvo
