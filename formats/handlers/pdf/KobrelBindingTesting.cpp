//===- formats/handlers/pdf/KobrelBindingTesting.cpp - Test seams ---------===//
//
// The thread records the tests set: compiled into the test-only library
// formats_handlers_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "formats/handlers/pdf/KobrelBindingTesting.h"

namespace Velmira::kobrel_detail {

void SetThreadRecordForTesting(kobrel::HFTRecord* record) { tTestRecord = record; }

} // namespace Velmira::kobrel_detail
