//===- application/dialogs/InputDialog.h - One line of text ---------------===//
//
// A small modal dialog that asks for one line of text under a title, with
// OK and Cancel, built from "InputDialog.yvo". OK is enabled exactly while
// the field is not empty (from the first edit on; before it, as the layout
// has it); pressing Return with OK disabled does nothing. Cancel leaves the
// caller's text as it was, even after edits. The text is shown as given,
// never read as a localised-string key; a text of blanks is accepted (the
// caller trims).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_INPUTDIALOG_H
#define APPLICATION_DIALOGS_INPUTDIALOG_H

#include "framework/text/CString.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CEditString;
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class InputDialog : public Tarvo::CDialog {
public:
  InputDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  /// The builder registered under "InputDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;

  virtual bool HandleOK();
  virtual bool HandleCancel();

  /// Stores the text and puts it into the field as it is.
  void SetText(const Tarvo::CString& text);
  const Tarvo::CString& GetText() const { return fText; }
  bool IsCancelled() const { return fCancelled; }

private:
  Tarvo::CEditString* Field() const;

  Tarvo::CString fText;
  bool fCancelled = true;
};

/// Asks for a text under title for owner; true exactly when OK ended the
/// dialog, and then text holds the answer (otherwise it is left alone).
bool RunInputDialog(Tarvo::CExecutable* owner, const Tarvo::CString& title, Tarvo::CString& text);

} // namespace KelvraUI

#endif
