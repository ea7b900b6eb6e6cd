//===- application/dialogs/LinkAndCommandAlerts.h - Two more alerts -------===//
//
// Two modal alerts on the framework's alert window, each with the note
// icon at the top left (dimmed while the window is inactive):
//
//   MessageAlertWithURL: an OK alert with a message, a link below it (its
//   address in blue, opened in the browser when clicked) and an optional
//   don't-show-again box; 445 pixels wide, 465 with the box, wider when a
//   button or the link needs it, and as high as its texts.
//   TripleCommandAlert: three commands in a row under the message (No, Yes
//   to All, Yes, left to right, 16 pixels apart), an explanation under
//   them and Cancel at the bottom right, each relabelled by its caller;
//   495 by 185 pixels, growing downwards with a long message.
//
// The caller runs the alert (RunAlert answers the command that closed it,
// null when it closed otherwise) and deletes it. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_LINKANDCOMMANDALERTS_H
#define APPLICATION_DIALOGS_LINKANDCOMMANDALERTS_H

#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CCheckButton;
class CHyperLinkText;
class CPushButton;
class CStaticText;
} // namespace Tarvo

namespace KelvraUI {

class MessageAlertWithURL : public Tarvo::CAlert {
public:
  MessageAlertWithURL(Tarvo::CExecutable* owner, const Tarvo::CString& message, const Tarvo::CString& link,
                      const Tarvo::CString& title, Tarvo::CObjID defaultCommand, bool showCheckBox,
                      bool checked);
  ~MessageAlertWithURL() override;

  void Draw(const Tarvo::CRegion& region) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  void DoBuild() override;
  void DoDispose() override;

  /// Runs modally; the box starts from *checked (when given) and its last
  /// state is written back.
  virtual Tarvo::CObjID RunAlert(bool* checked);

  Tarvo::CPointL RunSize() const { return fRunSize; }
  Tarvo::CHyperLinkText* LinkText() const { return fLink; }
  Tarvo::CStaticText* MessageText() const { return fMessageText; }
  Tarvo::CPushButton* OKButton() const { return fOK; }
  Tarvo::CCheckButton* CheckBox() const { return fCheck; }

private:
  Tarvo::CString fMessage;
  Tarvo::CString fLinkText;
  Tarvo::CString fTitle;
  Tarvo::CString fOKLabel;
  Tarvo::CString fCheckLabel;
  Tarvo::CObjID fDefault;
  Tarvo::CObjID fCancel;
  Tarvo::CObjID fResult;
  bool fShowCheck;
  bool fChecked;
  Tarvo::CPointL fRunSize;
  Tarvo::CStaticText* fMessageText = nullptr;
  Tarvo::CHyperLinkText* fLink = nullptr;
  Tarvo::CPushButton* fOK = nullptr;
  Tarvo::CCheckButton* fCheck = nullptr;
};

class TripleCommandAlert : public Tarvo::CAlert {
public:
  /// flag is kept and not used.
  TripleCommandAlert(Tarvo::CExecutable* owner, const Tarvo::CString& message,
                     const Tarvo::CString& explanation, const Tarvo::CString& title,
                     Tarvo::CObjID defaultCommand, bool flag);
  ~TripleCommandAlert() override;

  /// The label of Yes, Cancel, Yes to All or No (others are ignored);
  /// before the alert is built.
  void SetButtonLabel(Tarvo::CObjID command, const Tarvo::CString& label);

  void Draw(const Tarvo::CRegion& region) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  Tarvo::CPushButton* GetCancelButton() const override;
  void DoBuild() override;
  void DoDispose() override;
  virtual Tarvo::CObjID RunAlert();

  Tarvo::CPointL RunSize() const { return fRunSize; }
  /// 0 Yes, 1 Cancel, 2 Yes to All, 3 No.
  Tarvo::CPushButton* Button(int index) const { return fButton[index]; }
  Tarvo::CStaticText* MessageText() const { return fMessageText; }
  Tarvo::CStaticText* ExplanationText() const { return fExplanationText; }

private:
  Tarvo::CString fMessage;
  Tarvo::CString fExplanation;
  Tarvo::CString fTitle;
  Tarvo::CString fLabel[4];
  Tarvo::CObjID fCommand[4];
  Tarvo::CObjID fDefault;
  Tarvo::CObjID fCancel;
  Tarvo::CObjID fResult;
  bool fFlag;
  Tarvo::CPointL fRunSize;
  Tarvo::CStaticText* fMessageText = nullptr;
  Tarvo::CStaticText* fExplanationText = nullptr;
  Tarvo::CPushButton* fButton[4] = {};
};

} // namespace KelvraUI

#endif
