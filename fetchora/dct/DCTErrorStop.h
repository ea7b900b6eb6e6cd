// Error reporting of the codec's parameter records: formatting a message
// and handing it to the client's error procedure.
//
// STAND-IN: these two operations belong to the imaging library, which is not
// built yet; this is the least the codec needs of them and moves there when
// that library lands.
#pragma once

#include <cstdarg>
#include <cstdint>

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

// Formats `format` with `arguments` into a 96-byte buffer and calls the
// record's procedure with (class, client data, prefix or "", text). A missing
// record, format or procedure, or a procedure that returns, ends in the
// support layer's can't-happen failure.
[[noreturn]] void FErrorStop1(const DCTErrorRec* record, int32_t errorClass, const char* format,
                              va_list arguments);

// The default error procedure: raises kDCTErrorReportedCode with
// kDCTErrorReportedMessage.
[[noreturn]] void FDefaultErrorStop(int32_t errorClass, void* clientData, const char* prefix,
                                    const char* message);
