//===- application/rename/BatchRenamePane.h - One element row -------------===//
//
// One row of the batch rename dialog edits one element of the tool's normal
// list: its kind, option and format pop-ups (only the codes the element
// accepts; a pop-up without entries is hidden), a text field (Text, New
// Extension) or a number field (Sequence Number), and for String
// Substitution two more lines with the find and replace fields and three
// checks. Minus and plus remove the row or add a Text row after it.
//
// The row's controls are made in code; the pop-ups take ids of their own
// per row (pop-ups sharing an id would share one menu). Every change the
// user makes goes to the element at once and marks the dialog's settings
// modified. The element belongs to the tool; the dialog rebinds rows
// whenever the tool's elements may have been replaced.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEPANE_H
#define APPLICATION_RENAME_BATCHRENAMEPANE_H

#include <cstdint>

#include "application/rename/BatchRenameElement.h"
#include "framework/views/CPane.h"

namespace Tarvo {
class CCheckButton;
class CEditNumber;
class CEditString;
class CIconButton;
class CRadioPopup;
class CStaticText;
} // namespace Tarvo

namespace KelvraUI {

class BatchRenameDialog;

class BatchRenamePane : public Tarvo::CPane {
public:
  /// A one-line row's height; a String Substitution row is 3h - 8.
  static constexpr int32_t kLineHeight = 32;

  BatchRenamePane(Tarvo::CView& parent, const Tarvo::CRectL& frame, BatchRenameDialog* dialog);
  ~BatchRenamePane() override;

  void SetElement(BatchRenameElement* element);
  BatchRenameElement* GetElement() const { return fElement; }
  int32_t GetKind() const { return fKind; }
  /// The height the row's kind asks for.
  int32_t WantedHeight() const;
  void UpdateAddRemoveButtons(bool redraw);
  /// Focuses the control an element's validation names (0 to 8).
  void FocusControl(int32_t control);

  /// The open hand over the row's background; a click there drags the row.
  void SetCursor(const Tarvo::CMouseState& state) override;
  void Click(const Tarvo::CMouseClick& click) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;

  // The controls (tests drive them).
  Tarvo::CRadioPopup* TypePopup() const { return fTypePopup; }
  Tarvo::CRadioPopup* ValuePopup() const { return fValuePopup; }
  Tarvo::CRadioPopup* FormatPopup() const { return fFormatPopup; }
  Tarvo::CEditString* ValueEditString() const { return fValueEditString; }
  Tarvo::CEditNumber* ValueEditNumber() const { return fValueEditNumber; }
  Tarvo::CIconButton* AddButton() const { return fAddButton; }
  Tarvo::CIconButton* RemoveButton() const { return fRemoveButton; }
  Tarvo::CEditString* FindEditString() const { return fFindEditString; }
  Tarvo::CEditString* ReplaceEditString() const { return fReplaceEditString; }
  /// The element codes behind the entries of a pop-up, in entry order.
  std::vector<int32_t> Codes(const Tarvo::CRadioPopup* popup) const;

private:
  void BuildControls();
  void FillKindPopup();
  void FillOptionPopup();
  void FillFormatPopup();
  void UpdateTextFields();
  void UpdateSubstitutionControls();
  void Fill(Tarvo::CRadioPopup* popup, std::vector<int32_t>& codes, const std::vector<int32_t>& all,
            int32_t current, Tarvo::CString (*label)(uint32_t));
  void OnKindChanged();
  void OnOptionChanged();
  void OnFormatChanged();
  void OnNumberFieldValue(long code);
  void OnSubstitutionCheck();
  void OnAddButton();
  void OnRemoveButton(const Tarvo::CCommandMessage& message);
  void Modified();
  void OnTextFieldValue(Tarvo::CEditString* field, bool& shown, long code);

  BatchRenameDialog* fDialog; // not owned
  unsigned long fSlot;
  BatchRenameElement* fElement = nullptr;
  int32_t fKind = 0;
  bool fDestroying = false;
  bool fValueShown = false, fFindShown = false, fReplaceShown = false;
  std::vector<int32_t> fKindCodes, fOptionCodes, fFormatCodes;
  Tarvo::CRadioPopup* fTypePopup = nullptr;
  Tarvo::CRadioPopup* fValuePopup = nullptr;
  Tarvo::CRadioPopup* fFormatPopup = nullptr;
  Tarvo::CEditString* fValueEditString = nullptr;
  Tarvo::CEditNumber* fValueEditNumber = nullptr;
  Tarvo::CStaticText* fFindLabel = nullptr;
  Tarvo::CEditString* fFindEditString = nullptr;
  Tarvo::CStaticText* fReplaceLabel = nullptr;
  Tarvo::CEditString* fReplaceEditString = nullptr;
  Tarvo::CCheckButton* fIgnoreCaseCheck = nullptr;
  Tarvo::CCheckButton* fReplaceAllCheck = nullptr;
  Tarvo::CCheckButton* fUseRegularExpressionCheck = nullptr;
  Tarvo::CIconButton* fAddButton = nullptr;
  Tarvo::CIconButton* fRemoveButton = nullptr;
  Tarvo::CRectL fTypeFrame, fValueFrame, fFormatFrame, fMiddleFormatFrame;
};

} // namespace KelvraUI

#endif
