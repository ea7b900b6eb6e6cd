//===- application/content/PaneUserOrder.cpp - The folder's manual order --===//
//
// The pane's side of the folder's dirinfo document: the item keys, the
// manual order read into the user-order map, the document written and
// saved, and the deferred re-sort and save.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneUserOrder.h"

#include "application/content/BrowserPane.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ItemKeys.h"
#include "application/content/PaneSorting.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "core/cache/KelvraNode.h"
#include <cstring>

namespace KelvraUI {

using Tarvo::CString;

// Turns the order of the shown cells into the folder's dirinfo text and reads such text back into
// fUserOrder. Save builds the document, hands it to the host and, when the order is forced, parses
// the same text again so that the map agrees with what was written. ScheduleDeferredUpdate gathers
// re-sort and save requests in two flags, which the timer callback later carries out. Writing and
// reading both depend on whether the pane is in an assortment, as that decides the kind of key.
PaneUserOrder::PaneUserOrder(BrowserPane& pane) : fPane(pane) {}

// Defined where UserSortOrderMap is complete, as deleting it through unique_ptr requires.
PaneUserOrder::~PaneUserOrder() = default;

void PaneUserOrder::ReleaseTimer() { fDeferredUpdateTimer.reset(); }

// Keys and the user order ------------------------------------------------------------------

bool PaneUserOrder::GetItemKey(const BrowserCell& cell, CString& key, bool nameOnly) const {
  if (fPane.IsInAssortment())
    return MakeUriKey(cell.GetNode(), key);
  return MakeItemSortKey(cell.GetNode(), key, nameOnly);
}

void PaneUserOrder::LoadUserOrder() {
  // Under another sort criterion the map is left as it is, not emptied. Under "user" it is dropped
  // first, so a folder without a stored order ends up with none.
  if (fPane.Sorting().GetSortCriterion().key.UTF8String() != "user")
    return;
  fUserOrder.reset();
  CString text;
  if (fPane.GetHost().GetUserSortOrderText(text))
    ParseUserOrder(text);
}

void PaneUserOrder::ParseUserOrder(const CString& text) {
  fUserOrder = ReadUserOrder(text, fPane.IsInAssortment());
}

void PaneUserOrder::DiscardUserOrder() { fUserOrder.reset(); }

// The document --------------------------------------------------------------------------------

CString PaneUserOrder::EscapeForXml(const CString& text) {
  std::string out;
  // Going byte by byte is fine for UTF-8: the bytes of a multi-byte character are all 0x80 or
  // above and cannot match these five ASCII characters. For example, a<b becomes a&lt;b.
  for (const char c : text.UTF8String()) {
    switch (c) {
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    default: out += c; break;
    }
  }
  return CString::FromUTF8(out);
}

void PaneUserOrder::WriteUserSortOrder(std::string& text) {
  const bool assortment = fPane.IsInAssortment();
  text += "\n<files>";
  // The order is carried only by the sequence of the items, so the loop must follow the shown
  // cells from first to last.
  for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i) {
    const BrowserNodeRef node = fPane.GetAliasedNode(fPane.GetShownCell(i));
    CString key;
    // A node for which no key can be made is left out, and the others keep their relative order.
    if (!(assortment ? MakeUriKey(node, key) : MakeItemSortKey(node, key, false)))
      continue;
    text += "\n<item key='";
    text += EscapeForXml(key).UTF8String();
    text += "' />";
  }
  text += "\n</files>";
}

bool PaneUserOrder::MakeDirinfoText(std::string& text, bool forceUserOrder) {
  text.clear();
  bool orderWritten = false;
  if ((forceUserOrder || fPane.Sorting().GetSortCriterion().key.UTF8String() == "user") &&
      fPane.GetShownCellCount() > 0) {
    text += kDirinfoHeader;
    WriteUserSortOrder(text);
    orderWritten = true;
  }
  const bool stacks = fPane.GetStacks().AnyStackInUse();
  // orderWritten tells the stacks' writer whether the header and the file list are already in the
  // text.
  if (stacks)
    fPane.GetStacks().WriteStacks(fPane, text, orderWritten);
  if (!orderWritten && !stacks) {
    text.clear();
    return false;
  }
  // If the stacks added nothing and no order was written, the text stays empty, gets no closing
  // tag, and the result is still true.
  if (!text.empty())
    text += "\n</dirinfo>\n";
  return true;
}

void PaneUserOrder::Save(bool forceUserOrder, bool ignoreSuspend) {
  if (fPane.GetHost().IsBatchRenaming() && !ignoreSuspend)
    return;
  std::string text;
  // When there is neither an order nor a stack, the host is not called and keeps the text it has.
  if (MakeDirinfoText(text, forceUserOrder))
    fPane.GetHost().SetUserSortOrderText(CString::FromUTF8(text));
  if (forceUserOrder) {
    fUserOrder.reset();
    ParseUserOrder(CString::FromUTF8(text));
  }
}

// The deferred update ------------------------------------------------------------------------

void PaneUserOrder::ScheduleDeferredUpdate(bool resort, bool save) {
  if (fPane.GetHost().IsBatchRenaming())
    return;
  // Requests add up: a re-sort followed by a save within the period leaves both flags set for one
  // firing.
  fResortRequested = fResortRequested || resort;
  fSaveRequested = fSaveRequested || save;
  if (!fDeferredUpdateTimer)
    fDeferredUpdateTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kDeferredUpdatePeriod), &PaneUserOrder::OnDeferredUpdateTimer, this);
  // Each request starts the wait again. One at 0 s and another at 0.15 s lead to a single update
  // at about 0.35 s.
  if (fDeferredUpdateTimer->IsTicking())
    fDeferredUpdateTimer->ResetTime();
  else
    fDeferredUpdateTimer->StartTicking();
}

void PaneUserOrder::OnDeferredUpdateTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                          const Tarvo::CSystemTime&, void* data) {
  auto* order = static_cast<PaneUserOrder*>(data);
  // Stopped first, so the update runs once and a request made during the work below can start the
  // timer afresh.
  timer.StopTicking();
  if (order->fResortRequested) {
    // Cleared before the call, so that a request raised by the re-sort itself is not wiped out
    // afterwards.
    order->fResortRequested = false;
    order->fPane.Sorting().Resort();
  }
  // The save follows the re-sort because it writes the cells in the order they are then shown. Its
  // arguments force the manual order whatever the criterion, and let a batch rename that has begun
  // meanwhile hold the save back.
  if (order->fSaveRequested) {
    order->fSaveRequested = false;
    order->fPane.SaveDirinfo(true, false);
  }
}

} // namespace KelvraUI
