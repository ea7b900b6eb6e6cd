//===- framework/windows/CPopup.h - Transient pop-up windows ---------------===//
//
// A pop-up window opens at a point, takes the click that opened it, and
// closes on Return, Enter, Escape, a click outside it or the application's
// deactivation. The open pop-ups form one process-wide stack (oldest
// first, newest on top); the process's event pre-processing asks
// PassWindowClick about every mouse-down while one is open.
//
// A pop-up made for an owner view sends the messages it does not handle
// to the owner, and kMsg_PopupClosed when it closes. When the owner view
// goes while the pop-up lives, the pop-up closes and stops sending to it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CPOPUP_H
#define FRAMEWORK_WINDOWS_CPOPUP_H

#include "framework/runtime/CLinkList.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

class CPopup : public CWindow, public CLink<CPopup> {
public:
  /// From a layout; no owner view.
  CPopup(CExecutable* owner, CExpressView& view);
  /// Owned by owner's executable; owner's messenger supervises the pop-up.
  CPopup(CView& owner, CFlags<unsigned long> features, const CWindowState& state, CObjID id);
  ~CPopup() override;

  /// The builder registered under "CPopup".
  static CViewBuilderBase* GetBuilder();

  CView* OwnerView() const { return fOwnerView; }

  void Draw(const CRegion& region) override;
  /// Tracks a click on the window itself until the release.
  void Click(const CMouseClick& click) override;
  /// Return, Enter, Escape and Command-period close the pop-up.
  bool HandleKeyboard(const CKeyboardMessage& msg) override;
  void OpenDisplay() override;
  void DoOpen() override;
  void DoClose() override;

  /// Whether a click outside this (newest) pop-up may reach what is under it.
  virtual bool AllowClicksBehind() const { return true; }
  /// The view that takes the opening click.
  virtual CView* PopupView() { return this; }
  /// The content size.
  virtual CPointL PopupSize() const { return {100, 100}; }
  /// Opens the pop-up with its point (xFraction, yFraction) of its size at
  /// where (global); nothing when it is open already.
  virtual void Popup(const CPointL& where, double xFraction, double yFraction, RoundFn round);
  /// Hands the opening click (global) to the pop-up view; true for a
  /// press-drag-release longer than the double-click time.
  virtual bool PopupClick(const CMouseClick& click);
  virtual bool PopupWithClick(const CMouseClick& click, const CPointL& where, double xFraction,
                              double yFraction, RoundFn round);

  // The open pop-ups -----------------------------------------------------------
  static bool PopupsAreOpen();
  /// The newest open pop-up; null when none is.
  static CPopup* TopPopup();
  /// Closes every open pop-up, newest first; whether one was open. With
  /// update, the windows are redrawn at once afterwards.
  static bool CloseAllPopups(bool update);
  /// Closes the pop-ups above popup (all of them when it is none of the
  /// open ones); ClosePopupsTo closes popup as well.
  static bool ClosePopupsAbove(CPopup* popup, bool update);
  static bool ClosePopupsTo(CPopup* popup, bool update);
  /// Some open pop-up was made for view.
  static bool IsPopupOwner(const CView* view);
  /// The decision for a mouse-down at where (global) in window (null: in
  /// no window) while pop-ups are open; false swallows the click.
  static bool PassWindowClick(CWindow* window, const CPointL& where);

private:
  class COwnerLink;
  friend class COwnerLink;

  bool IsListed() const;
  /// The owner view went: forget it and close.
  void OwnerGone();
  static bool CloseDownTo(CPopup* popup, bool inclusive, bool update);

  CView* fOwnerView = nullptr;
  COwnerLink* fOwnerLink = nullptr;
};

} // namespace Tarvo

#endif
