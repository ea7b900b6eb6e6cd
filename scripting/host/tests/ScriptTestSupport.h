//===- scripting/host/tests/ScriptTestSupport.h - Running test scripts ----===//
#ifndef SCRIPTING_HOST_TESTS_SCRIPTTESTSUPPORT_H
#define SCRIPTING_HOST_TESTS_SCRIPTTESTSUPPORT_H

#include <string>
#include <vector>

#include "application/shell/ShellAlerts.h"
#include "framework/runtime/FrameworkIDs.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting::testing {

/// The script's value in the main engine as text, or "ERROR <code>".
inline std::string EvalScript(const std::string& text) {
  RiReravi::Engine* engine = GetScriptEngine();
  NbCore::Variant result;
  if (!engine->evaluate(ToNbString(text), &result, 0, 0, 0, nullptr, 0)) {
    const int32_t code = engine->getError().getCode();
    engine->clearError();
    return "ERROR " + std::to_string(code);
  }
  return result.toString().encode();
}

/// The answers the tests give to the host's questions (a message alert
/// runner), and the questions asked.
struct Questions {
  static inline std::vector<std::string> asked;
  static inline bool yes = true;
  static inline bool tick = false;
  static void Reset() {
    asked.clear();
    yes = true;
    tick = false;
  }
  static KelvraUI::MessageAlertAnswer Answer(const KelvraUI::MessageAlertSpec& spec) {
    Tarvo::CString text = spec.message;
    asked.push_back(text.ConvertZString().UTF8String());
    return {yes ? Tarvo::kAlert_Yes.ID() : Tarvo::kAlert_No.ID(), tick && spec.showCheckBox};
  }
};

} // namespace KelvraScripting::testing

#endif
