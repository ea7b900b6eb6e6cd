//===- framework/views/CSwitchPane.cpp - Panes that show one of their cases ===//
#include "framework/views/CSwitchPane.h"

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

// Takes over the plain pane builder and replaces Build alone. The specialisation has to stand
// before GetBuilder, whose static object is the first use that needs it.
template <> class CPaneBuilder<CSwitchPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // The new pane attaches itself to parent while it is constructed, and the parent deletes its
  // children, so the caller does not own the result.
  CPane* Build(CView& parent, CExpressView& view) override { return new CSwitchPane(parent, view); }
};

template <> class CPaneBuilder<CCasePane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CCasePane(parent, view); }
};

// The static is built on the first call and shared by all later ones, so the returned pointer
// stays valid and must not be deleted.
CViewBuilderBase* CSwitchPane::GetBuilder() {
  static CPaneBuilder<CSwitchPane> builder("CSwitchPane");
  return &builder;
}

CViewBuilderBase* CCasePane::GetBuilder() {
  static CPaneBuilder<CCasePane> builder("CCasePane");
  return &builder;
}

// CCasePane --------------------------------------------------------------------

namespace {

// Localises here because the layout constructor fills fTitle in its initialiser list; the other
// constructor converts in its body.
CString LayoutTitle(const CExpressView& view) {
  CString title = YvoTitle(view, CString());
  return title.ConvertZString();
}

} // namespace

// kView_Target is added whatever the layout's options say, as in the other constructors of both
// classes.
CCasePane::CCasePane(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_Target,
            YvoViewBinding(view), YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)),
      fTitle(LayoutTitle(view)) {}

CCasePane::CCasePane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                     CObjID id, const CString& title)
    : CPane(parent, frame, options | kView_Target, binding, id), fTitle(title) {
  fTitle.ConvertZString();
}

// CSwitchPane ------------------------------------------------------------------

CSwitchPane::CSwitchPane(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view) | kView_Target,
            YvoViewBinding(view), YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)),
      fCaseID(CObjID(view.Get_num32("case_id", 0))) {}

CSwitchPane::CSwitchPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, CObjID caseID)
    : CPane(parent, frame, options | kView_Target, binding, id), fCaseID(caseID) {}

// The constructors can only store the wanted ID, since the cases are attached later as children.
// An ID that no case carries leaves all cases hidden and the current ID null.
void CSwitchPane::InitializeView() {
  CPane::InitializeView();
  SetCaseID(fCaseID);
}

unsigned long CSwitchPane::GetCaseCount() const {
  unsigned long count = 0;
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (dynamic_cast<CCasePane*>(GetChild(i)) != nullptr)
      ++count;
  return count;
}

// With children case A, a plain pane and case B, position 2 gives B: the counter moves only on
// case panes because the cast is tested first. A position past the last case gives null.
CCasePane* CSwitchPane::GetCaseByPosition(unsigned long position) const {
  if (position == 0)
    return nullptr;
  unsigned long at = 0;
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (auto* c = dynamic_cast<CCasePane*>(GetChild(i)); c != nullptr && ++at == position)
      return c;
  return nullptr;
}

CCasePane* CSwitchPane::GetCaseByIndex(unsigned long index) const {
  if (index == 0 || ChildCount() == 0)
    return nullptr;
  return GetCaseByPosition(IndexToPosition(index));
}

// When several cases share an ID, the first in child order is returned, although SetCaseID shows
// them all.
CCasePane* CSwitchPane::GetCaseByID(CObjID id) const {
  if (id == kID_NULL)
    return nullptr;
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (auto* c = dynamic_cast<CCasePane*>(GetChild(i)); c != nullptr && c->ID() == id)
      return c;
  return nullptr;
}

CObjID CSwitchPane::CaseIndexToID(unsigned long index) const {
  const CCasePane* c = GetCaseByIndex(index);
  return c != nullptr ? c->ID() : kID_NULL;
}

// Counts cases up to the first match and maps that position back through PositionToIndex, so an
// override of one mapping needs the matching override of the other. An unknown ID gives 0.
unsigned long CSwitchPane::CaseIDToIndex(CObjID id) const {
  if (id == kID_NULL)
    return 0;
  unsigned long position = 0;
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (auto* c = dynamic_cast<CCasePane*>(GetChild(i)); c != nullptr) {
      ++position;
      if (c->ID() == id)
        return PositionToIndex(position);
    }
  return 0;
}

// The ID comes by value, so InitializeView can pass fCaseID itself even though it is reset here
// before the search.
void CSwitchPane::SetCaseID(CObjID id) {
  fCaseID = kID_NULL;
  for (int32_t i = 0; i < ChildCount(); ++i) {
    auto* c = dynamic_cast<CCasePane*>(GetChild(i));
    if (c == nullptr)
      continue;
    // The null test keeps a case without an ID from being shown when no case is asked for.
    if (id != kID_NULL && c->ID() == id) {
      c->Show();
      fCaseID = id;
    } else {
      c->Hide();
    }
  }
}

void CSwitchPane::SetCaseIndex(unsigned long index) {
  fCaseID = kID_NULL;
  // Index 0 bypasses the mapping and becomes target 0, which no case can match because the count
  // below starts at 1.
  const unsigned long target = index != 0 ? IndexToPosition(index) : 0;
  unsigned long position = 0;
  for (int32_t i = 0; i < ChildCount(); ++i) {
    auto* c = dynamic_cast<CCasePane*>(GetChild(i));
    if (c == nullptr)
      continue;
    // Matches by position, so one case at most is shown even when IDs repeat.
    if (++position == target) {
      c->Show();
      fCaseID = c->ID();
    } else {
      c->Hide();
    }
  }
}

} // namespace Tarvo
