//===- framework/controls/CSwitchPopup.cpp - A pop-up that picks a case ---===//
#include "framework/controls/CSwitchPopup.h"

#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CSwitchPane.h"

namespace Tarvo {

CSwitchPopup::CSwitchPopup(CView& parent, CExpressView& layout)
    : CRadioPopup(parent, layout), fSwitchID(layout.Get_num32("switch_id", 0)) {}

CSwitchPopup::CSwitchPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, CObjID switchID)
    : CRadioPopup(parent, frame, options, binding, id, kRadio_NoOptions, parent.ControlFont(), 0),
      fSwitchID(switchID) {}

CSwitchPane* CSwitchPopup::GetSwitchPane() const {
  if (fSwitchID == CObjID() || GetContext() == nullptr)
    return nullptr;
  return dynamic_cast<CSwitchPane*>(GetContext()->FindChildPane(fSwitchID, true));
}

void CSwitchPopup::InitializeView() {
  CRadioPopup::InitializeView();
  BuildSwitchMenu();
  UpdateSwitchMenu();
}

void CSwitchPopup::BuildSwitchMenu() {
  RemoveAllItems(true, false);
  if (CSwitchPane* pane = GetSwitchPane()) {
    const unsigned long count = pane->GetCaseCount();
    for (unsigned long index = 1; index <= count; ++index) {
      const CCasePane* c = pane->GetCaseByIndex(index);
      AppendItem(c != nullptr ? c->Title() : CString(), true, false);
    }
  }
  UpdateItems(false);
}

void CSwitchPopup::UpdateSwitchMenu() {
  const CSwitchPane* pane = GetSwitchPane();
  SetStation(pane != nullptr ? pane->GetCaseIndex() : 0, false);
}

CObjID CSwitchPopup::GetCaseID() const {
  const CSwitchPane* pane = GetSwitchPane();
  return pane != nullptr ? pane->GetCaseID() : CObjID();
}

unsigned long CSwitchPopup::GetCaseIndex() const {
  const CSwitchPane* pane = GetSwitchPane();
  return pane != nullptr ? pane->GetCaseIndex() : 0;
}

void CSwitchPopup::SetCaseID(CObjID id) {
  CSwitchPane* pane = GetSwitchPane();
  if (pane != nullptr)
    pane->SetCaseID(id);
  SetStation(pane != nullptr ? pane->GetCaseIndex() : 0, false);
}

void CSwitchPopup::SetCaseIndex(unsigned long index) {
  CSwitchPane* pane = GetSwitchPane();
  if (pane != nullptr)
    pane->SetCaseIndex(index);
  SetStation(pane != nullptr ? pane->GetCaseIndex() : 0, false);
}

void CSwitchPopup::StationChanged(unsigned long start, unsigned long oldPosition,
                                  unsigned long newPosition, bool live, bool post) {
  if (live || oldPosition == newPosition)
    return;
  if (CSwitchPane* pane = GetSwitchPane())
    pane->SetCaseIndex(newPosition);
  CRadioPopup::StationChanged(start, oldPosition, newPosition, false, post);
}

namespace {
class CSwitchPopupBuilder : public CPaneBuilder<CPane> {
public:
  explicit CSwitchPopupBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    static_cast<CPaneBuilderBase*>(CRadioPopup::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CSwitchPopup(parent, view);
  }
};
} // namespace

CViewBuilderBase* CSwitchPopup::GetBuilder() {
  static CSwitchPopupBuilder builder("CSwitchPopup");
  return &builder;
}

} // namespace Tarvo
