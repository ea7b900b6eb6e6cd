//===- scriptruntime/engine/ScriptContainer.cpp - Script files to run together -===//

#include "scriptruntime/engine/ScriptContainer.h"

#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/ScriptPreprocessor.h"

namespace RiReravi {

namespace {
// The options of a script that the user runs.
constexpr int32_t kUserScriptOptions = 0x51;
} // namespace

int32_t ScriptContainer::Fail(const NbCore::Error& error, const NbCore::String& file) {
  fFailedFile = error.getSource().empty() ? file : error.getSource();
  fMessage = error.getMessage().empty() ? NbCore::Error::textOfCode(error.getCode()) : error.getMessage();
  return error.getCode() ? error.getCode() : NbCore::kErrGeneral;
}

int32_t ScriptContainer::compile(const NbCore::FileSpec& file, bool, void*) {
  fFailedFile = NbCore::String();
  fMessage = NbCore::String();
  Compiled compiled{file.getPath(), NbCore::String()};
  // As an include is read: a device or a pipe could give bytes without
  // end or block, so only a regular file of bounded size is taken.
  const ScriptPreprocessor::FileRead read = ScriptPreprocessor::ReadScriptFile(compiled.path, compiled.text);
  if (read != ScriptPreprocessor::FileRead::kRead) {
    fFailedFile = compiled.path;
    if (read == ScriptPreprocessor::FileRead::kNotRegular) {
      fMessage = NbCore::String("The script file is not a regular file: ") + compiled.path;
    } else if (read == ScriptPreprocessor::FileRead::kTooLarge) {
      fMessage = NbCore::String("The script file is too large: ") + compiled.path;
    } else {
      fMessage = NbCore::Error::textOfCode(NbCore::kErrIO);
    }
    return NbCore::kErrIO;
  }
  if (Engine* engine = Engine::getCurrent()) {
    if (!engine->checkSyntax(compiled.text, kUserScriptOptions, &compiled.path)) {
      const int32_t code = Fail(engine->getError(), compiled.path);
      engine->clearError();
      return code;
    }
  }
  fFiles.push_back(std::move(compiled));
  return 0;
}

int32_t ScriptContainer::execute(Engine* engine, int32_t) {
  if (!engine) {
    return NbCore::kErrBadArgument;
  }
  for (const Compiled& file : fFiles) {
    if (!engine->evaluate(file.text, nullptr, 0, kUserScriptOptions, 0, &file.path, 0)) {
      return Fail(engine->getError(), file.path);
    }
  }
  return 0;
}

} // namespace RiReravi
