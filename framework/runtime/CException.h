//===- framework/runtime/CException.h - Framework exceptions (stand-in) ---===//
//
// STAND-IN: only the part of the exception family that memory, blocks and
// strings throw today: the base class and the system error with its result
// code, and the throwing helpers they call. The full family (texts, the
// cancel and general errors, the reporter) replaces this file.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CEXCEPTION_H
#define FRAMEWORK_RUNTIME_CEXCEPTION_H

#include <cstdint>

namespace Tarvo {

/// Base of everything the framework throws. Not silent; shows an alert.
class CException {
public:
  virtual ~CException() = default;
  virtual bool IsSilent() const { return false; }
  virtual bool ShowAlert() const { return true; }
};

/// A failure of an operating-system call, carrying its result code.
class CSystemError : public CException {
public:
  CSystemError() = default;
  explicit CSystemError(long code) : fCode(static_cast<int32_t>(code)) {}
  int32_t Code() const { return fCode; }

private:
  int32_t fCode = 0;
};

constexpr int32_t kMemFullErr = -108;

/// Throws CSystemError(result) unless result is 0.
void RSThrow(long result);
/// Throws the memory-full error when p is null.
void RSThrowNull(const void* p);
/// Throws the Memory Manager's last error (or memory-full when that is 0)
/// when p is null.
void RSThrowMemNull(const void* p);

} // namespace Tarvo

#endif
