//===- scripting/host/HostDialogScripts.h - The host's side of the dialogs ===//
//
// The scripting host's answers to what the dialogs ask of scripts
// (application/dialogs/DialogScripts.h): events through the host's
// dispatch, script text through ExecuteScript, and the start-up script
// folders and their ScriptInfo blocks. The program hands the one object
// to the application with its services. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_HOSTDIALOGSCRIPTS_H
#define SCRIPTING_HOST_HOSTDIALOGSCRIPTS_H

#include "application/dialogs/DialogScripts.h"

namespace KelvraScripting {

class HostDialogScripts final : public KelvraUI::DialogScripts {
public:
  void dispatchEvent(NbCore::LiveObject* object, int32_t kind, int32_t location,
                     const EventProperties& extra) override;
  bool executeScript(const Tarvo::CString& source, Tarvo::CString* caption, Tarvo::CString* text) override;
  Tarvo::CString startupScriptFolder(int32_t index) override;
  bool isStartupScriptFile(const NbCore::FileSpec& entry) override;
  ScriptInfo scriptInfo(const ZFileSpec& file) override;
};

/// The process's one object.
HostDialogScripts& GetHostDialogScripts();

} // namespace KelvraScripting

#endif
