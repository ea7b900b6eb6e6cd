//===- application/shell/ShellAlerts.h - The program's alerts -------------===//
//
// The alerts every window of the program uses, with the application's
// title, and the do-not-show-again questions. They obey the application's
// dialog display mode: 0 "all" shows everything, 1 "error" only ShowAlert
// (information and error alerts), 2 "none" nothing; a question that is
// not shown counts as answered Yes. While a slideshow is the current
// document, ShowAlert's and ShowMessageAlert's texts show inside the show
// instead (the presentations' host, DocumentHost.h).
//
// A do-not-show-again answer is a boolean preference under the question's
// key (persistent questions) or an entry of this run's answers, which are
// never written (run-only questions). Only a Yes records the box.
//
// Nothing happens without an application object. Main thread only. The
// framework's alert classes may throw; their exceptions pass to the caller.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLALERTS_H
#define APPLICATION_SHELL_SHELLALERTS_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CExecutable;
class CMessageAlert;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

/// The question of ShowDontShowAgainAlert.
struct AlertRequest {
  Tarvo::CExecutable* owner = nullptr;
  Tarvo::CString message;
  Tarvo::CString detail;
  /// The framework's alert style (0 OK ... 6 Save/Cancel/Don't Save).
  int32_t style = 0;
  /// The do-not-show-again key; null for none.
  const char* key = nullptr;
  /// true: the answer is kept in the preferences; false: for this run only.
  bool persistent = true;
};

/// The localised dialog title.
const Tarvo::CString& GetDialogTitle();
/// The running executable when it is a window, else the current keyboard
/// target's window owner, else the framework's window owner.
Tarvo::CExecutable* GetAlertOwner();

/// Whether the application's current document is a slideshow.
bool IsSlideshowCurrent();
/// Hands the texts to the current slideshow, which shows them inside the
/// show; false (nothing done) when no slideshow is current.
bool ShowInCurrentSlideshow(const Tarvo::CString& message, const Tarvo::CString& detail);

/// An information alert; the button pressed, or no identifier when nothing
/// was shown.
Tarvo::CObjID ShowAlert(Tarvo::CWindow* window, const Tarvo::CString& message,
                        const Tarvo::CString& detail);
/// A caution alert; with a key, a do-not-show-again box.
void ShowMessageAlert(Tarvo::CExecutable* owner, const Tarvo::CString& message,
                      const Tarvo::CString& detail, const char* key);
void ShowScriptAlert(const Tarvo::CString& message, const Tarvo::CString& detail);
/// True for Yes, or when the question was not asked.
bool ShowDontShowAgainAlert(const AlertRequest& request);
bool ShowScriptConfirm(const Tarvo::CString& message, const Tarvo::CString& detail);
/// A Yes/No question with an apply-to-all box; true for Yes.
bool AskApplyToAll(Tarvo::CExecutable* owner, const Tarvo::CString& message,
                   const Tarvo::CString& detail, bool& applyToAll);

/// Forgets this run's do-not-show-again answers (tests).
void ForgetRunOnlyAnswers();

// The message alerts' seam --------------------------------------------------------------------

/// One message alert as the shell asks for it.
struct MessageAlertSpec {
  Tarvo::CExecutable* owner = nullptr;
  int32_t style = 0;
  int32_t icon = 0;
  Tarvo::CString message;
  Tarvo::CString detail;
  Tarvo::CString title;
  Tarvo::CObjID defaultButton;
  bool showCheckBox = false;
  /// Replaces the box's label when not empty.
  Tarvo::CString checkBoxLabel;
  /// Relabelled buttons: each identifier's first button gets the text.
  std::vector<std::pair<Tarvo::CObjID, Tarvo::CString>> buttonLabels;
  /// The answer of the button that the cancel key (Escape) presses, when
  /// not empty; else the framework's, Cancel.
  Tarvo::CObjID cancelButton;
};
struct MessageAlertAnswer {
  Tarvo::CObjID button;
  bool checked = false;
};
/// The framework's alert that spec describes, not yet built or run.
std::unique_ptr<Tarvo::CMessageAlert> MakeMessageAlert(const MessageAlertSpec& spec);
/// Runs the framework's alert that spec describes, its box starting clear,
/// and answers how it ended.
MessageAlertAnswer RunFrameworkMessageAlert(const MessageAlertSpec& spec);
/// Runs one message alert through the hosting application's system
/// services (SystemServices.h); without an application, the framework's.
MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec);

} // namespace KelvraUI

#endif
