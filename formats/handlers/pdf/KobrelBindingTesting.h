//===- formats/handlers/pdf/KobrelBindingTesting.h - A stand-in library record ===//
//
// How tests put a fake library behind the binding of
// formats/handlers/pdf/KobrelBinding.h. Only the tests include it, besides
// the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_KOBRELBINDINGTESTING_H
#define FORMATS_HANDLERS_PDF_KOBRELBINDINGTESTING_H

#include "formats/handlers/pdf/KobrelBinding.h"

namespace Velmira::kobrel_detail {

/// Replaces the calling thread's record (tests with a fake library); null
/// goes back to the library's record.
void SetThreadRecordForTesting(kobrel::HFTRecord* record);

/// What the setter above changes, which the binding reads.
extern thread_local kobrel::HFTRecord* tTestRecord;

} // namespace Velmira::kobrel_detail

#endif
