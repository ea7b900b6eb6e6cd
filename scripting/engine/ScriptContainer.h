//===- scripting/engine/ScriptContainer.h - A script file to run ----------===//
//
// Reads a script file and runs it in an engine as a user's script (through
// the preprocessor, so its directives and includes are honoured). After a
// failure, getError names the file that failed (the including file or an
// included one) and errorMessage says why.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_ENGINE_SCRIPTCONTAINER_H
#define SCRIPTING_ENGINE_SCRIPTCONTAINER_H

#include <cstdint>

#include "scripting/nbcore/Error.h"
#include "scripting/nbcore/FileSpec.h"
#include "scripting/nbcore/String.h"

namespace RiReravi {

class Engine;

class ScriptContainer {
public:
  explicit ScriptContainer(bool unused) { (void)unused; }

  /// Reads the file; 0 on success, kErrIO when it cannot be read.
  int32_t compile(const NbCore::FileSpec& file, bool unused, void* unused2);
  /// Runs what compile read; 0 on success, otherwise the error's code.
  int32_t execute(Engine* engine, int32_t unused);

  /// The file that failed; empty when unknown.
  const NbCore::String& getError() const { return fFailedFile; }
  const NbCore::String& errorMessage() const { return fMessage; }

private:
  NbCore::String fPath;
  NbCore::String fText;
  bool fCompiled = false;
  NbCore::String fFailedFile;
  NbCore::String fMessage;
};

} // namespace RiReravi

#endif
