//===- scripting/host/KelvraDomGlobals.h - alert, confirm, prompt, app ----===//
//
// The component of the engine's global object that gives every script the
// globals "app" (the one KelvraDomApp, made with the component and held
// for its life), alert, confirm and prompt. The dialogs are the
// application's own alerts, owned by its alert owner, and run inside an
// NbCore::DialogModality, so the program knows a script dialog is up.
//
//   alert(message[, explanation])    undefined
//   confirm(message[, explanation])  true only for Yes (true as well when
//                                    the application shows no alerts)
//   prompt(message[, default])       the text entered, null when cancelled
// Any other number of arguments answers 24 (prompt's result is null).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_KELVRADOMGLOBALS_H
#define SCRIPTING_HOST_KELVRADOMGLOBALS_H

#include <cstdint>

#include "framework/text/CString.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraScripting {

class KelvraDomApp;

class KelvraDomGlobals : public NbCore::LiveComponent {
public:
  KelvraDomGlobals();
  /// The class's member table.
  static const NbCore::LivePropertyInfo* MemberTable();
  ~KelvraDomGlobals() override;

  KelvraDomApp* App() const { return fApp; }

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

  /// The text-entry alert of prompt: true for OK with the text in entered.
  using PromptRunner = bool (*)(const Tarvo::CString& message, const Tarvo::CString& initial,
                                Tarvo::CString& entered);
  /// Installs runner (null: the framework's alert); answers the previous.
  static PromptRunner SetPromptRunner(PromptRunner runner);

private:
  NbCore::LivePropertyManager fManager;
  KelvraDomApp* fApp = nullptr;
};

/// The script library's alert, confirmation and prompt as the framework's
/// message alerts over the application's alert owner, with the caller's
/// title; the host installs it while scripting runs.
NbCore::Dialogs::Presenter& ScriptDialogPresenter();

} // namespace KelvraScripting

#endif
