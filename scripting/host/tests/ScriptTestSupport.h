//===- scripting/host/tests/ScriptTestSupport.h - Running test scripts ----===//
#ifndef SCRIPTING_HOST_TESTS_SCRIPTTESTSUPPORT_H
#define SCRIPTING_HOST_TESTS_SCRIPTTESTSUPPORT_H

#include <string>

#include "scripting/engine/Engine.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"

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

} // namespace KelvraScripting::testing

#endif
