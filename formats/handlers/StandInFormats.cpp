//===- formats/handlers/StandInFormats.cpp - Built-in handlers to come ----===//

#include "formats/handlers/StandInFormats.h"

#include "formats/handlers/FileFormatManager.h"

namespace Velmira {

// Each class's singleton, made on first use from any thread.
#define VELMIRA_STANDIN_SINGLETON(Class)                                                                     \
  FBFileFormatPtr Class::Instance() {                                                                        \
    static const FBFileFormatPtr sInstance(new Class);                                                       \
    return sInstance;                                                                                        \
  }                                                                                                          \
  void Class::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

// Defines how FB3DFormat is created and registered. Its handler lives in a function-local static,
// which C++ constructs once even when several threads ask together, and Initialize adds that same
// shared object to the FileFormatManager, so direct callers of Instance and the manager work with
// one handler.
VELMIRA_STANDIN_SINGLETON(FB3DFormat)

#undef VELMIRA_STANDIN_SINGLETON

} // namespace Velmira
