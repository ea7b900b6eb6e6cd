//===- framework/support/CException.h - The framework's exceptions --------===//
//
// Everything the framework throws derives from CException. An exception
// knows two texts, the task that failed and the error that made it fail,
// both as localised-string keys ("$$$/path=default text"), and two
// switches: silent (report nothing at all) and show-alert (an alert, or
// only a beep). The reporter (CReporter.h) turns them into what the user
// sees.
//
//   CException     the default texts; the task "The operation could not be
//                  completed.", no error
//   CAbort         the user's cancel; thrown silent and without alert
//   CSystemError   an operating-system result code with its user text
//   CError         a failure with texts of its own (runtime/CError.h: it
//                  carries strings, and strings include this header)
//
// The RSThrow functions turn failing system calls into system errors.
// Exceptions are value objects thrown and caught on any thread. They are
// declared below the strings that throw them and implemented above them,
// with their texts (framework/runtime/CException.cpp).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_SUPPORT_CEXCEPTION_H
#define FRAMEWORK_SUPPORT_CEXCEPTION_H

#include <cstdint>

namespace Tarvo {

class CString;

/// Base of everything the framework throws. Not silent; shows an alert.
class CException {
public:
  CException() = default;
  CException(const CException&) = default;
  CException& operator=(const CException&) = default;
  virtual ~CException() = default;

  // Switches
  virtual bool IsSilent() const;
  virtual bool ShowAlert() const;

  // Texts (localised-string keys)
  /// What GetTask puts into a fresh string.
  virtual CString Task() const;
  virtual void GetTask(CString& text) const;
  /// Does nothing here; classes with texts of their own store it.
  virtual void SetTask(const CString& text);
  virtual CString Error() const;
  /// Empty here.
  virtual void GetError(CString& text) const;
  virtual void SetError(const CString& text);
};

/// The user's cancel. The framework throws CAbort(true, false): silent.
class CAbort : public CException {
public:
  CAbort(bool silent, bool showAlert) : fSilent(silent), fShowAlert(showAlert) {}
  CAbort(const CAbort&) = default;
  CAbort& operator=(const CAbort&) = default;

  bool IsSilent() const override { return fSilent; }
  bool ShowAlert() const override { return fShowAlert; }
  void GetTask(CString& text) const override;
  void GetError(CString& text) const override;

private:
  bool fSilent;
  bool fShowAlert;
};

/// A failure of an operating-system call, carrying its result code. Its
/// error text is the user text for the code (one of 35, or the text for
/// unknown codes); its task is the base's.
class CSystemError : public CException {
public:
  CSystemError() = default;
  explicit CSystemError(long code) : fCode(static_cast<int32_t>(code)) {}
  CSystemError(const CSystemError&) = default;
  CSystemError& operator=(const CSystemError&) = default;

  int32_t Code() const { return fCode; }
  void GetError(CString& text) const override;

  /// The localised-string key of the user text for a result code.
  static const char* ErrorKey(int32_t code);

private:
  int32_t fCode = 0;
};

// Result codes the framework throws itself.
constexpr int32_t kMemFullErr = -108;
constexpr int32_t kResNotFound = -192;

// Throwing functions: each throws CSystemError with the code named and
// otherwise returns.
/// Throws CSystemError(result) unless result is 0.
void RSThrow(long result);
/// Throws the memory-full error when p is null.
void RSThrowNull(const void* p);
/// Throws the Memory Manager's last error (or memory-full when that is 0)
/// when p is null.
void RSThrowMemNull(const void* p);
/// Throws the Resource Manager's last error (or resource-not-found when
/// that is 0) when p is null.
void RSThrowResNull(const void* p);
/// Throws QuickDraw's last error (or memory-full when that is 0) when p is
/// null.
void RSThrowQDNull(const void* p);

} // namespace Tarvo

#endif
