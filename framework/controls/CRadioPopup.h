//===- framework/controls/CRadioPopup.h - Pop-up menu buttons -------------===//
//
//   CRadioPopupItem  one entry: text, disabled and divider flags, an owned
//                    icon set, indent, icon space and user data
//   CRadioPopup      a system pop-up button (plat::ctl procID 401) showing
//                    its chosen item, the station; its items are mirrored
//                    one to one in an OS menu (plat::menu) inserted as a
//                    hierarchical menu
//
// Positions count from 1 with 0 for none; out-of-range positions make
// getters answer false, empty or null and setters do nothing. Pop-ups with
// the same view identifier share one OS menu (its ID comes from a name
// spelled from the identifier); the last one to go disposes of it.
//
// A choice by the user sends CValMsg<unsigned long> kind 2 (new, old,
// start positions) to the supervisor; plain setters send nothing.
//
// The platform's pop-up button has no menu of its own: a press opens the
// OS menu here with the chosen item over the button and the choice
// becomes the control's value, as the system's pop-up would leave it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CRADIOPOPUP_H
#define FRAMEWORK_CONTROLS_CRADIOPOPUP_H

#include <vector>

#include "framework/controls/CSystemControl.h"
#include "framework/drawing/CIcon.h"
#include "platform/menu/PlatMenu.h"

namespace Tarvo {

class CRadioPopup;

enum : unsigned long { kRadioItem_Disabled = 0x01, kRadioItem_Divider = 0x02 };
enum : unsigned long { kRadio_NoOptions = 0, kRadio_CustomItems = 0x1 };

class CRadioPopupItem {
public:
  CRadioPopupItem(CRadioPopup* popup, unsigned long flags, void* userData);
  CRadioPopupItem(CRadioPopup* popup, const CString& text, unsigned long flags, int32_t indent,
                  void* userData);
  virtual ~CRadioPopupItem();
  CRadioPopupItem(const CRadioPopupItem&) = delete;
  CRadioPopupItem& operator=(const CRadioPopupItem&) = delete;

  virtual void SetText(const CString& text, bool redraw);
  virtual void SetEnabled(bool enabled, bool redraw);
  virtual void SetIcon(const CIconSet* icon, bool redraw);
  virtual void SetIconSpace(int32_t space, bool redraw);
  virtual void SetIndent(int32_t indent, bool redraw);
  virtual void SetUserData(void* data) { fUserData = data; }

  bool IsEnabled() const { return !(fFlags & kRadioItem_Disabled); }
  bool IsDivider() const { return fFlags & kRadioItem_Divider; }
  bool IsSelectable() const { return IsEnabled() && !IsDivider(); }
  const CString& Text() const { return fText; }
  void* UserData() const { return fUserData; }
  const CIconSet* Icon() const { return fIcon; }
  int32_t Indent() const { return fIndent; }
  int32_t IconSpace() const { return fIconSpace; }

private:
  void Changed(bool redraw);

  CRadioPopup* fPopup;
  unsigned long fFlags;
  CString fText;
  CIconSet* fIcon = nullptr;
  int32_t fIndent = 0;
  int32_t fIconSpace = 0;
  void* fUserData;
};

class CRadioPopup : public CSystemControl {
public:
  CRadioPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              unsigned long radioOptions, const CFont& font, int32_t maxItems);
  CRadioPopup(CView& parent, CExpressView& layout);
  ~CRadioPopup() override;
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  void ClickControl(const CMouseClick& click) override;
  void HandleAction(ETrackAction action, TTrackData& data, void* userData, int16_t part) override;

  // Station
  virtual unsigned long GetStation() const { return fStation; }
  virtual CRadioPopupItem* GetStationItem() const { return GetItemByPosition(fStation); }
  virtual void SetStation(unsigned long position, bool redraw);

  // Queries
  virtual unsigned long ItemCount() const { return static_cast<unsigned long>(fItems.size()); }
  virtual CRadioPopupItem* GetItemByIndex(unsigned long index) const;
  virtual CRadioPopupItem* GetItemByPosition(unsigned long position) const;
  virtual unsigned long ItemToIndex(const CRadioPopupItem* item) const;
  virtual unsigned long ItemToPosition(const CRadioPopupItem* item) const;
  virtual bool IsItemEnabled(unsigned long position) const;
  virtual bool IsItemDivider(unsigned long position) const;
  virtual bool IsItemSelectable(unsigned long position) const;
  virtual CString GetItemText(unsigned long position) const;
  virtual void* GetItemData(unsigned long position) const;

  // Changes
  virtual void SetItemText(unsigned long position, const CString& text, bool redraw);
  virtual void SetItemEnabled(unsigned long position, bool enabled, bool redraw);
  virtual void SetItemData(unsigned long position, void* data);
  virtual void AppendNewItem(CRadioPopupItem* item, bool update, bool redraw);
  virtual void PrependNewItem(CRadioPopupItem* item, bool update, bool redraw);
  virtual void InsertNewItem(CRadioPopupItem* item, unsigned long position, bool update,
                             bool redraw);
  virtual void RemoveItem(unsigned long position, bool update, bool redraw);
  virtual void RemoveAllItems(bool update, bool redraw);
  virtual void UpdateItems(bool redraw);
  virtual void UpdateItem(unsigned long position, bool redraw);
  virtual void SetItemStyle(unsigned long position, unsigned long style);
  virtual void StationChanged(unsigned long start, unsigned long oldPosition,
                              unsigned long newPosition, bool live, bool post);

  // Events of the OS menu while the user tracks the pop-up; hooks.
  virtual plat::OSStatus HandleMenuBeginTracking(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuEndTracking(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuChangeTrackingMode(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuOpening(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuClosed(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuTargetItem(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuMatchKey(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuEnableItems(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleMenuDispose(THandlerInfo& info) {
    return HandleDefaultMenuEvent(info);
  }
  virtual plat::OSStatus HandleDefaultMenuEvent(THandlerInfo& info);
  virtual plat::OSStatus HandleMenuEvent(THandlerInfo& info);

  void InsertItem(const CString& text, unsigned long position, bool update, bool redraw);
  void AppendItem(const CString& text, bool update, bool redraw);
  void InsertTextItem(const CString& text, unsigned long position, void* userData, bool enabled,
                      bool update, bool redraw);
  void PrependTextItem(const CString& text, void* userData, bool enabled, bool update, bool redraw);
  void AppendTextItem(const CString& text, void* userData, bool enabled, bool update, bool redraw);
  void InsertDivider(unsigned long position, bool update, bool redraw);
  void PrependDivider(bool update, bool redraw);
  void AppendDivider(bool update, bool redraw);
  void SetListSelection(unsigned long value, bool redraw);

  plat::MenuRef OSMenu() const { return fMenu; }
  plat::MenuID OSMenuID() const { return fMenuID; }
  unsigned long RadioOptions() const { return fRadioOptions; }
  int32_t MaxItems() const { return fMaxItems; }
  /// Whether the menu event handler is installed (while the user tracks).
  bool IsTracking() const { return fMenuHandler != nullptr; }

  static CRectL MakeCushion();
  static int32_t DefaultWidth();
  static int32_t DefaultHeight(const CFontMetrics& metrics);
  static plat::OSStatus MenuHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                        void* userData);
  /// The name of the OS menu of pop-ups with that view identifier.
  static CString MenuName(CObjID viewID);

protected:
  void DestructPane() override;
  void Construct();
  void Destruct();

private:
  std::vector<CRadioPopupItem*> fItems;
  unsigned long fRadioOptions;
  unsigned long fStation = 0;
  int32_t fMaxItems;
  CRadioPopup* fNext = nullptr;
  plat::MenuRef fMenu = nullptr;
  plat::MenuID fMenuID = 0;
  plat::EventTargetRef fMenuTarget = nullptr;
  plat::EventHandlerRef fMenuHandler = nullptr;
};

} // namespace Tarvo

#endif
