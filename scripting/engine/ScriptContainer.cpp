//===- scripting/engine/ScriptContainer.cpp - A script file to run --------===//

#include "scripting/engine/ScriptContainer.h"

#include "scripting/engine/Engine.h"

namespace RiReravi {

namespace {
// The options of a script that the user runs.
constexpr int32_t kUserScriptOptions = 0x51;
} // namespace

int32_t ScriptContainer::compile(const NbCore::FileSpec& file, bool, void*) {
  // Cleared before the read, so that a failed compile makes execute answer kErrBadArgument instead
  // of running text from an earlier one.
  fCompiled = false;
  fFailedFile = NbCore::String();
  fMessage = NbCore::String();
  fPath = file.getPath();
  NbCore::File reader(file);
  if (reader.open("r", 0, 0) != 0 || reader.read(-1, fText) != 0) {
    fFailedFile = fPath;
    fMessage = NbCore::Error::textOfCode(NbCore::kErrIO);
    return NbCore::kErrIO;
  }
  fCompiled = true;
  return 0;
}

int32_t ScriptContainer::execute(Engine* engine, int32_t) {
  if (!engine || !fCompiled) {
    return NbCore::kErrBadArgument;
  }
  // A true result from evaluate means the script ran; fPath goes with the text.
  if (engine->evaluate(fText, nullptr, 0, kUserScriptOptions, 0, &fPath, 0)) {
    return 0;
  }
  const NbCore::Error& error = engine->getError();
  fFailedFile = error.getSource();
  fMessage = error.getMessage();
  // An error can carry code 0, which callers of execute would take for success, so kErrGeneral
  // replaces it.
  return error.getCode() ? error.getCode() : NbCore::kErrGeneral;
}

} // namespace RiReravi
