//===- scripting/host/HostDialogScripts.cpp - The host's side of the dialogs ===//
#include "scripting/host/HostDialogScripts.h"

#include "common/ZFileSpec.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/StartupScripts.h"

namespace KelvraScripting {

void HostDialogScripts::dispatchEvent(NbCore::LiveObject* object, int32_t kind, int32_t location,
                                      const EventProperties& extra) {
  DispatchEvent(object, nullptr, kind, location, extra, nullptr);
}

bool HostDialogScripts::executeScript(const Tarvo::CString& source, Tarvo::CString* caption, Tarvo::CString* text) {
  return ExecuteScript(source, caption, text);
}

Tarvo::CString HostDialogScripts::startupScriptFolder(int32_t index) { return StartupScriptFolder(index); }

bool HostDialogScripts::isStartupScriptFile(const NbCore::FileSpec& entry) { return IsStartupScriptFile(entry); }

KelvraUI::DialogScripts::ScriptInfo HostDialogScripts::scriptInfo(const ZFileSpec& file) {
  const KelvraScripting::ScriptInfo info = GetScriptInfo(file);
  return {info.title, info.description};
}

HostDialogScripts& GetHostDialogScripts() {
  static HostDialogScripts scripts;
  return scripts;
}

} // namespace KelvraScripting
