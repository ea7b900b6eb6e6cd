//===- framework/runtime/CError.h - A failure with texts of its own -------===//
//
// CError carries its own task and error texts (usually localised-string
// keys) and its own switches. The program throws CError(key, false, true).
// A standard exception turned into a CError keeps none of its message: it
// is reported with the default texts.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CERROR_H
#define FRAMEWORK_RUNTIME_CERROR_H

#include <exception>

#include "framework/support/CException.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CError : public CException {
public:
  // Construction
  /// Both texts empty.
  CError(bool silent, bool showAlert) : fSilent(silent), fShowAlert(showAlert) {}
  /// The error text is the given text, the task empty.
  CError(const char* error, bool silent, bool showAlert)
      : fError(error), fSilent(silent), fShowAlert(showAlert) {}
  CError(const CString& error, bool silent, bool showAlert)
      : fError(error), fSilent(silent), fShowAlert(showAlert) {}
  /// Both texts empty, not silent, shows an alert; e's message is not used.
  explicit CError(const std::exception& e);
  CError(const CError&) = default;
  CError& operator=(const CError&) = default;

  // Switches
  bool IsSilent() const override { return fSilent; }
  bool ShowAlert() const override { return fShowAlert; }

  // Texts
  void GetTask(CString& text) const override { text = fTask; }
  void SetTask(const CString& text) override { fTask = text; }
  void GetError(CString& text) const override { text = fError; }
  void SetError(const CString& text) override { fError = text; }

private:
  CString fTask;
  CString fError;
  bool fSilent;
  bool fShowAlert;
};

} // namespace Tarvo

#endif
