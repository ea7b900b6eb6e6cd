//===- scriptruntime/engine/tests/ScriptEval.h - Running test scripts -----===//
#ifndef SCRIPTRUNTIME_ENGINE_TESTS_SCRIPTEVAL_H
#define SCRIPTRUNTIME_ENGINE_TESTS_SCRIPTEVAL_H

#include <string>

#include "scriptruntime/engine/Engine.h"

namespace NbObjects::testing {

/// The script's value as text, or "ERROR <code>" (the error is cleared).
/// file, when given, names the script's file.
inline std::string EvalIn(RiReravi::Engine* engine, const std::string& text, const NbCore::String* file = nullptr) {
  NbCore::Variant result;
  if (!engine->evaluate(NbCore::String(text.c_str()), &result, 0, 0, 0, file, 0)) {
    const int32_t code = engine->getError().getCode();
    engine->clearError();
    return "ERROR " + std::to_string(code);
  }
  return result.toString().encode();
}

} // namespace NbObjects::testing

#endif
