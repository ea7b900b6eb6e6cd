// The DCT codec's error stops.
#include "fetchora/dct/MDErrorStop.h"

#include "fetchora/dct/DCTErrorStop.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQFormat.h"

// Formats a codec failure into text and hands it to the record's procedure, which must leave by
// raising.
const char kDCTErrorReportedMessage[] = "error already reported";

void FErrorStop1(const DCTErrorRec* record, int32_t errorClass, const char* format, va_list arguments) {
  if (record == nullptr || format == nullptr || record->proc == nullptr)
    ZQCantHappenCalled();
  char text[96];
  os_vsnprintf_no_float(text, sizeof text, format, arguments);
  // The text lives in this stack frame, so a procedure must copy whatever it keeps before raising.
  record->proc(errorClass, record->clientData, record->prefix != nullptr ? record->prefix : "", text);
  ZQCantHappenCalled();
}

void FDefaultErrorStop(int32_t, void*, const char*, const char*) {
  // The class and formatted text are dropped here; only this fixed code and message are raised.
  ZQRaiseException(kDCTErrorReportedCode, kDCTErrorReportedMessage);
}
