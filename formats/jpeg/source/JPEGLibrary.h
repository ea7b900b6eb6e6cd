// JPEGLibrary.h - process-wide state of the codec: the host records stored by DexJPEGLibInit.
#pragma once

#include "formats/jpeg/DexJPEG.h"

namespace DexJPEG::Impl {

// The records of the last DexJPEGLibInit; the defaults before the first one.
const DexJPEGMemoryManager& LibraryMemory();
const DexJPEGTaskManager& LibraryTasks();

}  // namespace DexJPEG::Impl
