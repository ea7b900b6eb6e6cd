//===- framework/controls/CSheet.h - The scrolling base of data views -----===//
//
// CSheet is the scroll pane under the cell sheet and the list sheet. It adds
// a context menu for clicks on empty space (stored, never owned), one
// in-place text field for renaming an entry (owned; hidden and disabled
// when closed, replaced by a new one at each opening) and a second layer of
// message hooks that the subclasses call after their cells or rows.
//
// Scrolling, resizing, window deactivation and the loss of the target close
// the field; the sheet commits nothing itself. The OK key closes the field
// while the field is the target.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSHEET_H
#define FRAMEWORK_CONTROLS_CSHEET_H

#include "framework/controls/CScrollPane.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

class CEditString;
class CMenu;
class CValueMessage;

class CSheet : public CScrollPane {
public:
  /// From a layout: "view_id", the bounds size, "view_binding" (default
  /// sizeable, scrollable, limited top-left), "view_options" (default
  /// context click) and the frame; invalid-on-activate is always set and
  /// drawing in parts always cleared.
  CSheet(CView& parent, CExpressView& layout);
  CSheet(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
         int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  ~CSheet() override;

  static CViewBuilderBase* GetBuilder();

  /// The default binding and options of the layout constructor.
  static constexpr uint32_t kDefaultBinding =
      kBind_Sizeable | kBind_Scrollable | kBind_LimitTopLeft;
  static constexpr uint32_t kDefaultOptions = kView_ContextClick;
  /// The options a sheet passes on: invalid-on-activate set, parts cleared,
  /// and big coordinates set: thousands of rows or cells reach past the
  /// drawing system's 16-bit coordinates, and a sheet that scrolls its
  /// bounds instead of its view keeps what is shown near its origin.
  static constexpr uint32_t SheetOptions(uint32_t options) {
    return (options | kView_InvalidOnActivate | kView_BigCoordinates) &
           ~uint32_t(kView_DrawParts);
  }
  /// The editor's frame for a requested rectangle: grown by one pixel and
  /// clamped into the view rectangle.
  static CRectL ClampEditFrame(const CRectL& requested, const CRectL& view);

  virtual CMenu* GetSheetContextMenu() const { return fContextMenu; }
  virtual void SetSheetContextMenu(CMenu* menu) { fContextMenu = menu; }
  /// The edit field while it is open, else null.
  virtual CEditString* GetEditField() const;
  virtual bool IsEditFieldOpen() const;
  virtual CEditString* OpenEditField(const CRectL& rect, const CFont& font, const CString& text,
                                     ETextAlign align, bool select);
  virtual void CloseEditField();
  virtual bool HandleSheetMenu(const CMenuMessage&) { return false; }
  virtual bool HandleSheetCommand(const CCommandMessage&) { return false; }
  virtual bool HandleSheetValue(const CValueMessage&) { return false; }
  /// The OK key closes the field while the field is the target.
  virtual bool HandleSheetKeyboard(const CKeyboardMessage& message);
  virtual CEditString* MakeEditField(const CRectL& rect, const CFont& font, ETextAlign align);

  void AdjustView(const CRectL& delta) override;
  void PreScroll(int32_t dx, int32_t dy) override;
  void DoDeactivate() override;
  void Target_Deactivate() override;

  /// The field object whether open or not (for subclasses and tests).
  CEditString* EditFieldObject() const { return fEditField; }

protected:
  void DestructPane() override;
  /// Whether the sheet's teardown has run (each destructor runs it once).
  bool SheetDestructed() const { return fDestructed; }

private:
  CMenu* fContextMenu = nullptr;
  bool fDestructed = false;
  CEditString* fEditField = nullptr;
};

} // namespace Tarvo

#endif
