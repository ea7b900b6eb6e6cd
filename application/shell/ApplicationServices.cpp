//===- application/shell/ApplicationServices.cpp - What the application asks ===//
#include "application/shell/ApplicationServices.h"

#include "application/shell/PApplication.h"

namespace KelvraUI {

bool ScriptServices::SendScriptAppEvent(const char*) { return false; }
bool ScriptServices::ExecuteScript(const Tarvo::CString&, Tarvo::CString*) { return false; }
bool ScriptServices::ScriptUICommand(const Tarvo::CCommandMessage&) { return false; }
bool ScriptServices::ScriptUIValue(const Tarvo::CValueMessage&) { return false; }

bool ExportServices::ExportJobsRunning() { return false; }
void ExportServices::ExportQuitting() {}

void DialogServices::LoadFileAssociations() {}

namespace {

template <typename Part> Part& OrOwn(Part* part) {
  static Part own;
  return part != nullptr ? *part : own;
}

template <typename Part> Part* Replace(Part*& part, Part* given) {
  Part* previous = part;
  part = given;
  return previous;
}

} // namespace

ScriptServices& ApplicationServices::Scripts() const { return OrOwn(fScripts); }
ExportServices& ApplicationServices::Exports() const { return OrOwn(fExports); }
DialogServices& ApplicationServices::Dialogs() const { return OrOwn(fDialogs); }

ScriptServices* ApplicationServices::SetScripts(ScriptServices* services) { return Replace(fScripts, services); }
ExportServices* ApplicationServices::SetExports(ExportServices* services) { return Replace(fExports, services); }
DialogServices* ApplicationServices::SetDialogs(DialogServices* services) { return Replace(fDialogs, services); }

const ApplicationServices& Services() {
  if (PApplication* app = PApplication::Hosting())
    return app->Services();
  static const ApplicationServices none;
  return none;
}

} // namespace KelvraUI
