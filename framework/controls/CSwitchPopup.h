//===- framework/controls/CSwitchPopup.h - A pop-up that picks a case -----===//
//
// A radio pop-up listing the case titles of a switch pane in its window,
// found by the identifier "switch_id". Choosing an item shows that case
// and reports the change as the radio pop-up does; the setters change the
// case and the station without a message. Case indexes are used directly
// as stations. The item list is built when the view is initialised and
// again only on BuildSwitchMenu.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSWITCHPOPUP_H
#define FRAMEWORK_CONTROLS_CSWITCHPOPUP_H

#include "framework/controls/CRadioPopup.h"

namespace Tarvo {

class CSwitchPane;

class CSwitchPopup : public CRadioPopup {
public:
  CSwitchPopup(CView& parent, CExpressView& layout);
  CSwitchPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               CObjID switchID);
  static CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  void StationChanged(unsigned long start, unsigned long oldPosition, unsigned long newPosition,
                      bool live, bool post) override;

  /// The switch pane of that identifier in this window; null when none.
  virtual CSwitchPane* GetSwitchPane() const;
  virtual CObjID GetCaseID() const;
  virtual void SetCaseID(CObjID id);
  virtual unsigned long GetCaseIndex() const;
  virtual void SetCaseIndex(unsigned long index);
  virtual void BuildSwitchMenu();
  virtual void UpdateSwitchMenu();

  CObjID SwitchID() const { return fSwitchID; }

private:
  CObjID fSwitchID;
};

} // namespace Tarvo

#endif
