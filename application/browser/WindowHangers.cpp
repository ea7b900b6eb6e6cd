//===- application/browser/WindowHangers.cpp - Bars over the content -----===//
//
// The hangers: thin bars that stack from the top and the bottom of the
// thumbnails group (the search, collection, linked-files and list-view
// bars and the two navigation-bar frames), shrinking the content area by
// the space they take, and the collection bar's missing-files report.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowHangers.h"

#include "application/browser/BrowserWindow.h"

#include <list>

#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/HangerIDs.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/InterfaceTheme.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"
#include "framework/controls/CStaticText.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CFramePane.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

/// The immediate descriptor of files linked into a document.
constexpr int32_t kHasIngredients = 0x1000000;

} // namespace

// The pointer goes into fHangers, so it holds only until InitHangers assigns the vector anew. Null
// for an id that has no record.
HangerRecord* WindowHangers::FindHangerRecord(CObjID id) {
  for (HangerRecord& record : fHangers)
    if (record.id == id)
      return &record;
  return nullptr;
}

const HangerRecord* WindowHangers::FindHanger(CObjID id) const {
  for (const HangerRecord& record : fHangers)
    if (record.id == id)
      return &record;
  return nullptr;
}

bool WindowHangers::IsHangerShown(CObjID id) const {
  const HangerRecord* record = FindHanger(id);
  return record != nullptr && record->shown;
}

bool WindowHangers::IsTopHangerShown() const {
  for (const HangerRecord& record : fHangers)
    if (record.shown && record.position == 0)
      return true;
  return false;
}

bool WindowHangers::IsBottomHangerShown() const {
  for (const HangerRecord& record : fHangers)
    if (record.shown && record.position == 1)
      return true;
  return false;
}

void WindowHangers::ResetViewFlags() {
  // Flags 0, 1, 4 and 5 are left alone here: the navigation-bar frames write those when they are
  // shown or hidden.
  for (int flag : {2, 3, 6, 7})
    fHangerFlags[flag] = false;
}

void WindowHangers::InitHangers() {
  // Each entry is id, shown, height, position. The order matters: LayOutHangers walks the list
  // from front to back, so an earlier bar lies nearer its edge. With all of them shown the top
  // bars begin at 0, 32, 68, 104 and 140 and end at 158.
  fHangers = {{TopFrameHangerID(), false, 32, 0},   {SearchHangerID(), false, 36, 0},
              {CollectionHangerID(), false, 36, 0}, {LinkedFilesHangerID(), false, 36, 0},
              {ListViewHangerID(), false, 18, 0},   {BottomFrameHangerID(), false, 32, 1}};
}

// Show and hide ------------------------------------------------------------------------------

/// The bar's content, made anew.
void WindowHangers::RefreshHanger(CObjID id) {
  // The ids of the two navigation-bar frames match no branch, so refreshing them does nothing.
  if (id == SearchHangerID())
    UpdateSearchHanger();
  else if (id == LinkedFilesHangerID())
    UpdateLinkedFilesHanger();
  else if (id == CollectionHangerID())
    UpdateCollectionHanger();
  else if (id == ListViewHangerID())
    UpdateListViewHeader();
}

void WindowHangers::ShowHanger(CObjID id) {
  HangerRecord* record = FindHangerRecord(id);
  // A bar that is already shown is neither refreshed nor laid out again; RefreshOrShowHanger is
  // the way to renew its content.
  if (record == nullptr || record->shown)
    return;
  // The record must say shown before the refresh, because UpdateCollectionHanger returns early for
  // a bar whose record is hidden.
  record->shown = true;
  RefreshHanger(id);
  LayOutHangers();
}

void WindowHangers::HideHanger(CObjID id) {
  HangerRecord* record = FindHangerRecord(id);
  if (record == nullptr || !record->shown)
    return;
  record->shown = false;
  // The list view's header goes with its bar, so it is updated on hiding too, once the record says
  // hidden. The other bars keep their content and are refreshed when next shown.
  if (id == ListViewHangerID())
    UpdateListViewHeader();
  LayOutHangers();
}

void WindowHangers::ShowSearchHanger() { ShowHanger(SearchHangerID()); }
void WindowHangers::HideSearchHanger() { HideHanger(SearchHangerID()); }
void WindowHangers::ShowCollectionHanger() { ShowHanger(CollectionHangerID()); }
void WindowHangers::HideCollectionHanger() { HideHanger(CollectionHangerID()); }
void WindowHangers::ShowLinkedFilesHanger() { ShowHanger(LinkedFilesHangerID()); }
void WindowHangers::HideLinkedFilesHanger() { HideHanger(LinkedFilesHangerID()); }
void WindowHangers::ShowListViewHanger() { ShowHanger(ListViewHangerID()); }
void WindowHangers::HideListViewHanger() { HideHanger(ListViewHangerID()); }

/// Refreshes a bar that is shown, shows one that is not.
void WindowHangers::RefreshOrShowHanger(CObjID id) {
  const HangerRecord* record = FindHanger(id);
  // ShowHanger would return at once for a shown bar, so its content is renewed directly. The stack
  // is not laid out again, since neither the records' heights nor their shown states change here.
  if (record != nullptr && record->shown)
    RefreshHanger(id);
  else
    ShowHanger(id);
}

// Navigation-bar frames ----------------------------------------------------------------------

void WindowHangers::HideNavbarFrame(bool bottom) {
  HangerRecord* record = FindHangerRecord(bottom ? BottomFrameHangerID() : TopFrameHangerID());
  if (record == nullptr || !record->shown)
    return;
  // The frame's two flags are cleared with it: 0 and 4 for the top, 1 and 5 for the bottom.
  record->shown = false;
  fHangerFlags[bottom ? 1 : 0] = false;
  fHangerFlags[bottom ? 5 : 4] = false;
  LayOutHangers();
}

void WindowHangers::ShowNavbarFrame(bool bottom, int32_t height, bool withNavbar) {
  HangerRecord* record = FindHangerRecord(bottom ? BottomFrameHangerID() : TopFrameHangerID());
  if (record == nullptr)
    return;
  // Unlike ShowHanger this does not stop at a frame already shown, so a call can change its
  // height, or swap the program's navbar for an empty frame, and the layout follows.
  record->shown = true;
  record->height = height;
  if (Tarvo::CPane* navbar = bottom ? fWindow.GetBottomNavbar() : fWindow.GetTopNavbar())
    navbar->SetVisible(withNavbar);
  // The flag tells the two kinds of shown frame apart: true with the program's navbar, false for
  // the empty one.
  fHangerFlags[bottom ? 1 : 0] = withNavbar;
  LayOutHangers();
}

void WindowHangers::HideTopNavbarFrame() { HideNavbarFrame(false); }
void WindowHangers::ShowTopNavbarFrame(int32_t height) { ShowNavbarFrame(false, height, true); }
void WindowHangers::ShowTopNavbarFrameEmpty(int32_t height) { ShowNavbarFrame(false, height, false); }
void WindowHangers::HideBottomNavbarFrame() { HideNavbarFrame(true); }
void WindowHangers::ShowBottomNavbarFrame(int32_t height) { ShowNavbarFrame(true, height, true); }
void WindowHangers::ShowBottomNavbarFrameEmpty(int32_t height) {
  ShowNavbarFrame(true, height, false);
}

// Layout -------------------------------------------------------------------------------------

void WindowHangers::LayOutHangers() {
  // Without the group nothing is laid out and the insets keep their last values.
  Tarvo::CFramePane* group = fWindow.GetThumbnailsGroup();
  if (group == nullptr)
    return;
  // The hangers are the group's children: their frames are in its
  // coordinates, from its top to its bottom.
  const CRectL frame = group->EnclosureView();
  const int32_t top0 = 0;
  const int32_t bottom0 = frame.Height();
  int32_t top = top0, bottom = bottom0;
  // top and bottom are the edges of the space still free, and each shown bar moves one of them
  // inwards. In a group 600 high with the top frame (32), the search bar (36) and the bottom frame
  // (32) shown, the bars get 0 to 32, 32 to 68 and 568 to 600, which leaves insets of 68 and 32.
  for (const HangerRecord& record : fHangers) {
    Tarvo::CPane* view = fWindow.FindChildPane(record.id, true);
    // A record whose view is not found takes no space, even when it is marked shown.
    if (view == nullptr)
      continue;
    if (!record.shown) {
      view->Hide();
      continue;
    }
    CRectL r = view->EnclosureView();
    // The record's height wins over the view's own, so a height given to ShowNavbarFrame takes
    // effect here. The horizontal edges stay as the view has them.
    if (r.Height() != record.height)
      r.bottom = r.top + record.height;
    const int32_t height = r.Height();
    if (record.position == 1) {
      r.bottom = bottom;
      r.top = bottom - height;
      bottom = r.top;
    } else {
      r.top = top;
      r.bottom = top + height;
      top = r.bottom;
    }
    view->SetEnclosureView(r);
    view->Show();
  }
  fHangerInsets[0] = top - top0;
  fHangerInsets[1] = bottom0 - bottom;
  ApplyHangerInsets();
}

void WindowHangers::ApplyHangerInsets() {
  fWindow.GetNodeAdapter()->SetContentInsets(fHangerInsets[0], fHangerInsets[1]);
}

// The shown container's hangers --------------------------------------------------------------------

void WindowHangers::UpdateHangers() {
  fWindow.SetUserClicked(false);
  // Stays false on every path but the flat-view search, and is handed to the adapter at the end
  // either way, so moving on from a flat view switches it off.
  bool flat = false;
  BrowserDocument* document = fWindow.GetDocument();
  // Outside thumbnails only the search bar is hidden; the collection and linked-files bars keep
  // their state. Without a folder no bar changes.
  if (fWindow.GetContentMode() != kContentThumbnails) {
    HideSearchHanger();
  } else if (KelvraCore::KelvraNodeRef folder =
                 document != nullptr ? document->GetLeaf() : KelvraCore::KelvraNodeRef()) {
    folder->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    KelvraCore::SearchSpecification search;
    CString target;
    // The tests run from the most specific down and the first match wins: a search, then a
    // document with linked files, then a hand-made collection. Each branch hides the bars of the
    // others, so at most one of the three is left shown.
    if (folder->IsAssortment() && folder->GetSearchDetails(search, target)) {
      HideCollectionHanger();
      HideLinkedFilesHanger();
      KelvraCore::KelvraNodeRef targetNode = KelvraCore::KelvraNode::GetNode(target);
      // A search that is the target's own flat view gets no search bar; the content is marked flat
      // instead.
      if (IsFlatViewSearch(search, targetNode)) {
        HideSearchHanger();
        flat = true;
      } else {
        RefreshOrShowHanger(SearchHangerID());
      }
    } else if (folder->IsAssortment() &&
               folder->TestDescriptor(kHasIngredients, KelvraCore::CallbackRef()) == 1) {
      HideSearchHanger();
      HideCollectionHanger();
      RefreshOrShowHanger(LinkedFilesHangerID());
    } else if (folder->IsArbitraryCollection(nullptr)) {
      HideSearchHanger();
      HideLinkedFilesHanger();
      RefreshOrShowHanger(CollectionHangerID());
    } else {
      HideSearchHanger();
      HideCollectionHanger();
      HideLinkedFilesHanger();
    }
  }
  fWindow.GetNodeAdapter()->SetFlatView(flat);
  // A visible ultra-compact window is given its content height back, so that the container just
  // chosen can be seen.
  if (fWindow.GetDisplayMode() == kDisplayCompact && fWindow.CompactMode().IsUltraCompact() && fWindow.IsVisible())
    fWindow.CompactMode().SetUltraCompact(false);
}

void WindowHangers::UpdateCollectionHanger() {
  const HangerRecord* record = FindHanger(CollectionHangerID());
  Tarvo::CPane* fix =
      fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/CollectionHanger/FixCollectionButton"), true);
  Tarvo::CPane* remove = fWindow.FindChildPane(
      CObjID("Kelvra/BrowserWindow/CollectionHanger/RemoveFromCollectionButton"), true);
  auto* text = dynamic_cast<Tarvo::CStaticText*>(
      fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/CollectionHanger/MissingFileText"), true));
  // All three views are needed; a hidden bar is skipped because ShowHanger refreshes it when it
  // appears.
  if (record == nullptr || !record->shown || fix == nullptr || remove == nullptr ||
      text == nullptr)
    return;
  // Set before the count is looked at, so the button follows the selection even when no file is
  // missing.
  remove->SetAble(fWindow.GetNodeAdapter()->GetSelectionCount() > 0);
  std::list<CString> missing;
  if (const KelvraCore::KelvraNodeRef& watched = fWindow.GetWatchedNode())
    watched->IsArbitraryCollection(&missing);
  const size_t count = missing.size();
  // A count of zero hides the report even during a scan, so the calculating text appears only once
  // at least one member is known to be missing.
  if (count == 0) {
    fix->Hide();
    text->Hide();
    return;
  }
  const CString message = MissingFilesText(count, fWindow.IsScanning());
  text->SetText(message, false);
  Tarvo::CFont font = text->Font();
  font.SetForeground(Tarvo::CColor(IsUIDark() ? 0xFFF0F0F0 : 0xFF000000));
  text->SetFont(font, false);
  text->Show();
  fix->Show();
  // During a scan the button is visible but disabled, as the list of missing files may still
  // change.
  fix->SetAble(!fWindow.IsScanning());
}

CString WindowHangers::MissingFilesText(size_t count, bool scanning) {
  // A scan takes precedence over the count. Otherwise 3 gives "3 Missing Files Detected" in the
  // default text, and 1 gives the singular text without a number.
  CString message;
  if (scanning) {
    message = CString("$$$/Kelvra/AssortmentNode/Hanger/CalculatingMissingFiles="
                      "Calculating Missing Files...");
    message.ConvertZString();
  } else if (count > 1) {
    message = CString("$$$/Kelvra/AssortmentNode/Hanger/NumMissingFile=^0 Missing Files Detected");
    message.ConvertZString();
    // The number goes in after the conversion, because the ^0 it replaces belongs to the converted
    // text.
    message.ReplaceHatParam(0, CString::FromUTF8(std::to_string(count)));
  } else {
    message = CString("$$$/Kelvra/AssortmentNode/Hanger/MissingFile=Missing File Detected");
    message.ConvertZString();
  }
  return message;
}

} // namespace KelvraUI
