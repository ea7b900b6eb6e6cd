// JPEGException.h - the exception that carries a result code inside the codec's implementation.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <exception>

namespace DexJPEG::Impl {

// Thrown inside the implementation; the flat interface turns it back into
// its result code, so it never reaches a caller.
class Exception : public std::exception {
 public:
  explicit Exception(DexJPEGResult code) : fCode(code) {}
  const char* what() const noexcept override { return "DexJPEG implementation error"; }
  DexJPEGResult Code() const { return fCode; }

 private:
  DexJPEGResult fCode;
};

}  // namespace DexJPEG::Impl
