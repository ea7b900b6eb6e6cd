//===- application/find/PSearchCriteriaPane.h - One criteria row ----------===//
//
// One row of the find dialog: the field pop-up, the operator pop-up, the
// value (a pop-up of values or a text field, by the field), and the
// buttons that remove this row and add one after it. Each live row holds
// one of the 13 slots of its ids' blocks, so every row's pop-ups have ids
// (and menus) of their own.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_PSEARCHCRITERIAPANE_H
#define APPLICATION_FIND_PSEARCHCRITERIAPANE_H

#include <cstdint>
#include <vector>

#include "application/find/SearchCriteriaRows.h"
#include "framework/views/CPane.h"

namespace Tarvo {
class CEditString;
class CIconButton;
class CRadioPopup;
} // namespace Tarvo

namespace KelvraUI {

class PSearchDialog;

class PSearchCriteriaPane : public Tarvo::CPane {
public:
  static constexpr int32_t kLineHeight = 30;
  static constexpr int32_t kMaxRows = 13;

  PSearchCriteriaPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, PSearchDialog* dialog,
                      const KelvraCore::SearchDefinition& definition);
  ~PSearchCriteriaPane() override;

  /// Shows the row's choices (a criterion of the definition, an operator,
  /// a value); a criterion out of range or a divider takes the first field.
  void SetRow(const CriteriaRow& row);
  const CriteriaRow& GetRow() const { return fRow; }
  /// The remove button is enabled when the dialog has another row, the add
  /// button while it has room for one more.
  void UpdateAddRemoveButtons(int32_t rows);
  /// Puts the text cursor in the value field, when the row shows one.
  void FocusValue();

  Tarvo::CRadioPopup* FieldPopup() const { return fFieldPopup; }
  Tarvo::CRadioPopup* OperatorPopup() const { return fOperatorPopup; }
  Tarvo::CRadioPopup* ValuePopup() const { return fValuePopup; }
  Tarvo::CEditString* ValueField() const { return fValueField; }

  bool HandleValue(const Tarvo::CValueMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

private:
  void BuildControls();
  void FillFieldPopup();
  void FillOperatorPopup();
  void FillValueEntry();
  const KelvraCore::SearchCriteria* Criterion() const;

  PSearchDialog* fDialog;
  const KelvraCore::SearchDefinition& fDefinition;
  unsigned long fSlot;
  CriteriaRow fRow;
  std::vector<int32_t> fFieldIndexes;  ///< popup position - 1 to criterion
  std::vector<int32_t> fOperatorCodes; ///< popup position - 1 to code
  std::vector<Tarvo::CString> fValues; ///< popup position - 1 to value
  Tarvo::CRadioPopup* fFieldPopup = nullptr;
  Tarvo::CRadioPopup* fOperatorPopup = nullptr;
  Tarvo::CRadioPopup* fValuePopup = nullptr;
  Tarvo::CEditString* fValueField = nullptr;
  Tarvo::CIconButton* fRemoveButton = nullptr;
  Tarvo::CIconButton* fAddButton = nullptr;
  bool fDestroying = false;
};

} // namespace KelvraUI

#endif
