//===- application/content/PaneUserOrder.h - The folder's manual order ---===//
//
// PaneUserOrder is a content pane's side of the folder's dirinfo document:
// the item keys, the manual order read into the user-order map, the
// document (the manual order and the stacks) written and saved, and the
// deferred re-sort and save that join the requests of 0.2 s. The pane
// owns one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANEUSERORDER_H
#define APPLICATION_CONTENT_PANEUSERORDER_H

#include <memory>
#include <string>

#include "framework/runtime/CTimer.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class UserSortOrderMap;

class PaneUserOrder {
public:
  explicit PaneUserOrder(BrowserPane& pane);
  ~PaneUserOrder();
  PaneUserOrder(const PaneUserOrder&) = delete;
  PaneUserOrder& operator=(const PaneUserOrder&) = delete;

  /// The cell's key: its node's URI checksum in an assortment, else its
  /// sort name (with the creation stamp unless nameOnly).
  bool GetItemKey(const BrowserCell& cell, Tarvo::CString& key, bool nameOnly) const;
  UserSortOrderMap* GetUserOrder() const { return fUserOrder.get(); }
  /// Reads the folder's order when sorting by "user".
  void LoadUserOrder();
  void ParseUserOrder(const Tarvo::CString& text);
  void DiscardUserOrder();
  /// Asks for a re-sort and a save 0.2 s from now, requests of the pane
  /// coming in meanwhile joined; nothing during a batch rename.
  void ScheduleDeferredUpdate(bool resort, bool save);
  static constexpr double kDeferredUpdatePeriod = 0.2;
  const Tarvo::CTimer* GetDeferredUpdateTimer() const { return fDeferredUpdateTimer.get(); }
  static Tarvo::CString EscapeForXml(const Tarvo::CString& text);
  /// The whole document: the manual order when forced or sorting by
  /// "user" (and there are shown cells), then the stacks; false with an
  /// empty text when there is neither.
  bool MakeDirinfoText(std::string& text, bool forceUserOrder);
  void WriteUserSortOrder(std::string& text);
  /// The pane's SaveDirinfo.
  void Save(bool forceUserOrder, bool ignoreSuspend);
  /// A pending deferred update is dropped.
  void StopDeferredUpdate() {
    if (fDeferredUpdateTimer)
      fDeferredUpdateTimer->StopTicking();
  }
  /// The deferred-update timer stops for good.
  void ReleaseTimer();

private:
  static void OnDeferredUpdateTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                    const Tarvo::CSystemTime& elapsed, void* data);

  BrowserPane& fPane;
  std::unique_ptr<UserSortOrderMap> fUserOrder;
  std::unique_ptr<Tarvo::CTimer> fDeferredUpdateTimer;
  // Each pane keeps its own requests, so that a pane whose timer fires
  // first cannot take another pane's save away.
  bool fResortRequested = false;
  bool fSaveRequested = false;
};

} // namespace KelvraUI

#endif
