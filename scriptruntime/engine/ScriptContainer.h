//===- scriptruntime/engine/ScriptContainer.h - Script files to run together -===//
//
// Holds script files and runs them, in the order compiled, in an engine as
// a user's scripts (through the preprocessor, so their directives and
// includes are honoured). compile reads a file and, when an engine is
// current, checks that it compiles; nothing runs until execute. After a
// failure, getError names the file that failed (the compiled file or one
// it includes) and errorMessage says why.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_ENGINE_SCRIPTCONTAINER_H
#define SCRIPTRUNTIME_ENGINE_SCRIPTCONTAINER_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/String.h"

namespace RiReravi {

class Engine;

class ScriptContainer {
public:
  explicit ScriptContainer(bool unused) { (void)unused; }

  /// Reads the file and adds it; 0 on success, kErrIO when it cannot be
  /// read, the compile error's code when it does not compile. Only a
  /// regular file (or a link to one) of at most
  /// ScriptPreprocessor::kMaxIncludeBytes is read; any other is refused
  /// before a byte is read ("The script file is not a regular file: PATH",
  /// "The script file is too large: PATH").
  int32_t compile(const NbCore::FileSpec& file, bool unused, void* unused2);
  /// Runs the files compiled so far, in order, until one fails; 0 on
  /// success, otherwise the error's code.
  int32_t execute(Engine* engine, int32_t unused);

  /// The file that failed; empty when unknown.
  const NbCore::String& getError() const { return fFailedFile; }
  const NbCore::String& errorMessage() const { return fMessage; }

private:
  struct Compiled {
    NbCore::String path;
    NbCore::String text;
  };
  int32_t Fail(const NbCore::Error& error, const NbCore::String& file);

  std::vector<Compiled> fFiles;
  NbCore::String fFailedFile;
  NbCore::String fMessage;
};

} // namespace RiReravi

#endif
