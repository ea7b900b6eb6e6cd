//===- framework/controls/CSheet.cpp - The scrolling base of data views ---===//
#include "framework/controls/CSheet.h"

#include <algorithm>

#include "framework/controls/CEditString.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

// Puts a scroll pane on screen that can lay one text field over its content and takes it away when
// the content moves or the focus leaves. The sheet owns the field through fEditField, and an
// opening deletes the previous object, so a pointer kept from an earlier OpenEditField is dead
// after the next one. OpenEditField takes its object from the virtual MakeEditField and then
// enables, fills and shows it. The four overridden pane hooks let CScrollPane do its part first
// and then end in CloseEditField.
template <> class CPaneBuilder<CSheet> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CSheet(parent, view); }
};

CViewBuilderBase* CSheet::GetBuilder() {
  static CPaneBuilder<CSheet> builder("CSheet");
  return &builder;
}

namespace {

// A layout's own options pass through SheetOptions as well, so a layout that asks for drawing in
// parts still gets a sheet without it.
uint32_t SheetLayoutOptions(const CExpressView& layout) {
  return CSheet::SheetOptions(
      static_cast<uint32_t>(YvoViewOptions(layout, CSheet::kDefaultOptions)));
}

uint32_t LayoutBinding(const CExpressView& layout) {
  return static_cast<uint32_t>(YvoViewBinding(layout, CSheet::kDefaultBinding));
}

} // namespace

CSheet::CSheet(CView& parent, CExpressView& layout)
    : CScrollPane(parent, layout, YvoFrame(layout, &parent), SheetLayoutOptions(layout),
                  LayoutBinding(layout), YvoBoundsWidth(layout), YvoBoundsHeight(layout),
                  YvoViewID(layout)) {}

CSheet::CSheet(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
               int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CScrollPane(parent, frame, SheetOptions(options), binding, boundsWidth, boundsHeight, id) {}

CSheet::~CSheet() {
  // A subclass destructor may already have run the teardown; the flag keeps it from running twice.
  if (!fDestructed)
    CSheet::DestructPane();
}

void CSheet::DestructPane() {
  fDestructed = true;
  CloseEditField();
  if (fEditField != nullptr) {
    // The member is cleared before the delete, so code that runs while the field is being
    // destroyed finds null and not a half-destroyed object.
    CEditString* field = fEditField;
    fEditField = nullptr;
    delete field;
  }
  // The base goes last because the field was built with this sheet as its parent.
  CScrollPane::DestructPane();
}

// With a view of (0, 0, 100, 50), a request of (90, 40, 120, 60) gives (89, 39, 100, 50). A
// request wholly to the right, from 200 to 220, gets left and right both 100: an empty frame at
// the edge, never an inverted one.
CRectL CSheet::ClampEditFrame(const CRectL& r, const CRectL& v) {
  return CRectL(std::max(v.left, std::min(r.left - 1, v.right)),
                std::max(v.top, std::min(r.top - 1, v.bottom)),
                std::min(v.right, std::max(v.left, r.right + 1)),
                std::min(v.bottom, std::max(v.top, r.bottom + 1)));
}

bool CSheet::IsEditFieldOpen() const {
  return fEditField != nullptr && fEditField->IsVisible() && fEditField->IsEnabled();
}

CEditString* CSheet::GetEditField() const { return IsEditFieldOpen() ? fEditField : nullptr; }

CEditString* CSheet::OpenEditField(const CRectL& rect, const CFont& font, const CString& text,
                                   ETextAlign align, bool select) {
  CloseEditField();
  // Closing keeps the object, so the old one has to be deleted here before its pointer is
  // overwritten.
  if (fEditField != nullptr) {
    CEditString* old = fEditField;
    fEditField = nullptr;
    delete old;
  }
  fEditField = MakeEditField(rect, font, align);
  if (fEditField != nullptr) {
    fEditField->Enable();
    // The text goes in while the field is still invisible, so it first appears with its content.
    fEditField->SetString(text, true, false);
    fEditField->Show();
    UpdateView();
    if (select) {
      fEditField->BecomeBullseye(false);
      fEditField->SelectAll();
    }
  }
  return fEditField;
}

void CSheet::CloseEditField() {
  if (fEditField != nullptr) {
    fEditField->Hide();
    fEditField->Disable();
  }
}

CEditString* CSheet::MakeEditField(const CRectL& rect, const CFont& font, ETextAlign align) {
  CRectL view;
  GetView(view);
  // Starting invisible and disabled makes IsEditFieldOpen answer false until OpenEditField has
  // finished its setup.
  return new CEditString(*this, ClampEditFrame(rect, view), CRectL(1, 1, 1, 1),
                         CFlags<unsigned long>(kView_Invisible | kView_Disabled),
                         CFlags<unsigned long>(kBind_FixedTopLeft), kID_SheetEditField,
                         CFlags<unsigned long>(kEdit_NoFrame), font, align, 0);
}

bool CSheet::HandleSheetKeyboard(const CKeyboardMessage& message) {
  if (fEditField != nullptr && fEditField->IsVisible() && fEditField->IsEnabled() &&
      fEditField->IsActive() && message.IsOK() && fEditField->IsTarget()) {
    // The target is given up while the field is still visible and enabled; only then is it closed.
    fEditField->RetireTarget(false);
    CloseEditField();
    return true;
  }
  return false;
}

void CSheet::AdjustView(const CRectL& delta) {
  CScrollPane::AdjustView(delta);
  if (fEditField != nullptr)
    CloseEditField();
}

void CSheet::PreScroll(int32_t dx, int32_t dy) {
  CScrollPane::PreScroll(dx, dy);
  if (fEditField != nullptr)
    CloseEditField();
}

void CSheet::DoDeactivate() {
  CScrollPane::DoDeactivate();
  CloseEditField();
}

void CSheet::Target_Deactivate() {
  CScrollPane::Target_Deactivate();
  CloseEditField();
}

} // namespace Tarvo
