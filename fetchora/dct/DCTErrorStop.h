// Error reporting of the codec's parameter records: the error record, and
// the error stops (MDErrorStop.h) that format a
// message and hand it to the client's error procedure.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "fetchora/dct/MDErrorStop.h"
#include "fetchora/dct/ZQDCT.h"

// The error record: procedure, client data, message formats, message prefix.
struct DCTErrorRec {
  DCTErrorProc proc;
  void* clientData;
  const char* const* formats;
  const char* prefix;
};

// The support-layer error that an error procedure raises once it has
// reported; raised with kDCTErrorReportedMessage as its message, which the
// codec's handlers recognise as "already reported".
enum : int32_t { kDCTErrorReportedCode = 514 };
extern const char kDCTErrorReportedMessage[];

inline bool DCTIsErrorReported(const char* message) { return message == kDCTErrorReportedMessage; }
