// The error stops through which the DCT codec reports its failures.
#pragma once

#include <cstdarg>
#include <cstdint>

struct DCTErrorRec;

// Formats `format` with `arguments` into a 96-byte buffer and calls the
// record's procedure with (class, client data, prefix or "", text). A missing
// record, format or procedure, or a procedure that returns, ends in the
// support layer's can't-happen failure.
[[noreturn]] void FErrorStop1(const DCTErrorRec* record, int32_t errorClass, const char* format,
                              va_list arguments);

// The default error procedure: raises the support-layer error 514 with the
// codec's "already reported" message, so that failures unwind to the nearest
// exception frame (which the library's entry points turn into -8).
[[noreturn]] void FDefaultErrorStop(int32_t errorClass, void* clientData, const char* prefix,
                                    const char* message);
