//===- framework/runtime/CAlertPresenter.h - Where alerts and beeps go ----===//
//
// The reporter shows its alerts through Tarvo::CSystemAlert::Run and beeps
// through Tarvo::Beep (framework/windows). Both show the standard alert and
// sound the system beep, unless a presenter is installed, which then takes
// the request instead:
//
//   CStandardErrorPresenter  for a run without a display (the alerts'
//                            choice when windows cannot be made): writes
//                            each alert as text to standard error, a beep
//                            as the terminal bell; answers the alert's
//                            default button
//   CRecordingPresenter      keeps every request, for tests
//
// The presenter also resolves the localised-string keys of the texts
// through the loaded dictionaries (CString::ConvertZString): a key no
// dictionary has gives the text behind its equals sign; a text that is not
// a key stays as it is.
//
// Main thread only, like the alerts themselves.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CALERTPRESENTER_H
#define FRAMEWORK_RUNTIME_CALERTPRESENTER_H

#include <cstdint>
#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace Tarvo {

// Standard alert parameters, with the system's numbers; every alert of the
// framework (the system alert, the message alert) takes these.
enum EAlertStyle : int32_t {
  kAlertStyle_OK = 0,
  kAlertStyle_OKCancel = 1,
  kAlertStyle_YesNo = 2,
  kAlertStyle_YesNoCancel = 3,
  kAlertStyle_RetryCancel = 4,
  kAlertStyle_RetryAbortIgnore = 5,
  kAlertStyle_SaveCancelDontSave = 6,
  kAlertStyle_ApplyDontApply = 7,
  kAlertStyle_ApplyCancelDontApply = 8,
  kAlertStyle_YesCancelAllNo = 9,
};

/// 0 none; 3 caution; 4 stop; any other the note icon.
enum EAlertIcon : int32_t {
  kAlertIcon_None = 0,
  kAlertIcon_Note = 1,
  kAlertIcon_Caution = 3,
  kAlertIcon_Stop = 4,
};

enum EAlertMode : int32_t { kAlertMode_App = 2 };

/// One alert as the caller asked for it; the texts are localised-string
/// keys (or plain texts).
struct CAlertRequest {
  int style = 0;
  int icon = 0;
  int mode = 0;
  CString message;
  CString explanation;
  CString title;
  CObjID defaultButton;
};

class CAlertPresenter {
public:
  virtual ~CAlertPresenter() = default;

  /// Shows the alert and answers the button that closed it.
  virtual CObjID Show(const CAlertRequest& request) = 0;
  virtual void Beep() = 0;

  /// The installed presenter; the standard-error presenter when none is.
  static CAlertPresenter& Current();
  /// The installed presenter; null when none is.
  static CAlertPresenter* Installed();
  /// Installs p (null: the standard-error presenter again) and answers the
  /// one it replaces. Does not take ownership.
  static CAlertPresenter* Install(CAlertPresenter* p);

  /// The text a localised-string key stands for.
  static CString LookUp(const CString& key);
};

class CStandardErrorPresenter : public CAlertPresenter {
public:
  CObjID Show(const CAlertRequest& request) override;
  void Beep() override;
};

class CRecordingPresenter : public CAlertPresenter {
public:
  struct Entry {
    bool beep = false; ///< a beep rather than an alert
    CAlertRequest request;
    CString message; ///< resolved texts
    CString explanation;
    CString title;
  };

  CObjID Show(const CAlertRequest& request) override;
  void Beep() override;

  const std::vector<Entry>& Entries() const { return fEntries; }
  void Clear() { fEntries.clear(); }

private:
  std::vector<Entry> fEntries;
};

/// Installs a presenter for the lifetime of a scope.
class CScopedPresenter {
public:
  explicit CScopedPresenter(CAlertPresenter& p) : fPrevious(CAlertPresenter::Install(&p)) {}
  ~CScopedPresenter() { CAlertPresenter::Install(fPrevious); }
  CScopedPresenter(const CScopedPresenter&) = delete;
  CScopedPresenter& operator=(const CScopedPresenter&) = delete;

private:
  CAlertPresenter* fPrevious;
};

/// The system beep (framework/views/CCursor.cpp).
void Beep();

/// The standard system alert (framework/windows/CSystemAlert.cpp).
class CSystemAlert {
public:
  /// Looks the texts up, holds the desktop's modal state, shows the alert
  /// (an empty explanation is left out, a non-empty title becomes the
  /// window title), sets the arrow cursor, beeps, waits for a button and
  /// answers kAlert_OK, kAlert_Cancel or kAlert_Other by the button's
  /// position. The parent window is not used: the alert is always
  /// application-modal.
  static CObjID Run(EAlertStyle style, EAlertIcon icon, EAlertMode mode, const CString& message,
                    const CString& explanation, const CString& title, CObjID defaultButton,
                    void* parent);
};

} // namespace Tarvo

#endif
