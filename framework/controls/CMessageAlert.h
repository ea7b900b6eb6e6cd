//===- framework/controls/CMessageAlert.h - The framework's standard alert ==//
//
// A modal alert laid out in code: a message, an optional smaller
// explanation, an optional alert icon, one to four push buttons of a fixed
// style, an optional prompt field and an optional "Don't show again" check
// box. It sizes itself to its texts and buttons, runs modally and answers
// the identifier of the button that ended it. Several button words share
// one identifier, so the answer tells the button's place, not its word.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CMESSAGEALERT_H
#define FRAMEWORK_CONTROLS_CMESSAGEALERT_H

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {

class CCheckButton;
class CEditString;
class CStaticText;

class CMessageAlert : public CAlert {
public:
  CMessageAlert(CExecutable* owner, EAlertStyle style, EAlertIcon icon, const CString& message,
                const CString& explanation, const CString& title, CObjID defaultButton,
                bool showDoNotShowAgain, bool doNotShowAgain, bool showPrompt, bool buttonsRight);
  ~CMessageAlert() override;

  CView* InitTabStop() override;
  void Draw(const CRegion& region) override;
  CPushButton* GetCancelButton() const override;
  bool HandleCommand(const CCommandMessage& msg) override;
  void DoBuild() override;
  void DoDispose() override;

  /// Runs the alert modally; the check box starts from *doNotShowAgain
  /// (when given) and its last value is written back. Answers the button
  /// that ended the alert, kID_NULL when it was closed otherwise.
  virtual CObjID RunAlert(bool* doNotShowAgain);
  bool HandleMenu(const CMenuMessage& msg) override;
  bool HandleValue(const CValueMessage& msg) override;

  void SetPromptText(const CString& text);
  const CString& GetPromptText() const { return fPrompt; }
  void SetDoNotShowAgainLabel(const CString& label);
  void SetCancelButtonID(CObjID id) { fCancelID = id; }
  /// Relabels the first button with identifier id.
  void SetButtonLabel(CObjID id, const CString& label);

  CObjID ButtonID(int index) const { return fButtonID[index]; }
  const CString& ButtonLabel(int index) const { return fLabel[index]; }
  /// The buttons, message, explanation, prompt and check box while built.
  CPushButton* Button(int index) const { return fButton[index]; }
  CStaticText* MessageText() const { return fMessageText; }
  CStaticText* ExplanationText() const { return fExplanationText; }
  CEditString* PromptField() const { return fPromptField; }
  CCheckButton* CheckBox() const { return fCheck; }
  /// The window size RunAlert runs with.
  CPointL RunSize() const { return fRunSize; }

private:
  bool Present(int index) const { return fButtonID[index] != CObjID() && !fLabel[index].IsEmpty(); }

  EAlertStyle fStyle;
  EAlertIcon fIcon;
  CPointL fRunSize;
  CString fMessage;
  CString fExplanation;
  CString fTitle;
  CString fPrompt;
  CString fLabel[4];
  CString fCheckLabel;
  CObjID fButtonID[4];
  CObjID fDefaultID;
  CObjID fCancelID;
  CObjID fResult;
  bool fShowCheck;
  bool fCheckValue;
  bool fShowPrompt;
  bool fButtonsRight;
  CStaticText* fMessageText = nullptr;
  CStaticText* fExplanationText = nullptr;
  CEditString* fPromptField = nullptr;
  CPushButton* fButton[4] = {};
  CCheckButton* fCheck = nullptr;
};

} // namespace Tarvo

#endif
