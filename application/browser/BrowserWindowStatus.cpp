//===- application/browser/BrowserWindowStatus.cpp - Selection follow-up ---===//
//
// The status text at the window's foot, the one-shot window timer after
// selection changes, the tool buttons that depend on the selection, the
// selection tests of the menus and the three view flags.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include "application/browser/StatusBarFrame.h"

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/NumberFormatters.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CStaticText.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CFramePane.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CString;

CString StatusText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Formats the count as plain digits, with no grouping separators: 1234 gives "1234".
CString Decimal(long n) { return CString::FromUTF8(std::to_string(n)); }

/// The key's text with ^1 as the count.
CString Counted(const char* key, long count) {
  return FormatCountString(StatusText(key), 1, count);
}

// The values go in by position: values[0] replaces ^1, values[1] replaces ^2 and so on. "^1
// selected" with {Decimal(3)} reads "3 selected". The list must follow the numbering of the
// markers in the key's text, not the order in which a translation places them.
CString Filled(const char* key, const std::vector<CString>& values) {
  CString text = StatusText(key);
  for (size_t i = 0; i < values.size(); ++i)
    text.ReplaceHatParam(static_cast<unsigned long>(i + 1), values[i]);
  return text;
}

} // namespace

// Status text --------------------------------------------------------------------------------

CString BrowserWindow::ComposeStatusText(bool& busy) const {
  // The out parameter is set before the first return, so a caller gets a defined value on every
  // path. Only a count that can't be given yet, or activity reported by the adapter, turns it
  // true.
  busy = false;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return CString();
  // The disk space warning replaces the whole text, counts and activity included, and leaves busy
  // false.
  if (KelvraCore::GetCacheRelay().IsCacheVolumeFull())
    return StatusText("$$$/Kelvra/BrowserWindow/StatusBar/LowDiskspaceTips=Disk space is low. "
                      "Thumbnails and previews will not be generated or cached to disk.");

  CString text;
  const BrowserController* controller = fDocument != nullptr ? fDocument->GetController() : nullptr;
  // Item counts are shown only while neither the window scans nor the controller updates. During
  // either, the text stays empty at this point and the adapter's activity text, if there is one,
  // takes its place further down.
  const bool counting = !(fScanning || (controller != nullptr && controller->IsUpdating()));
  if (!counting) {
    busy = true;
  } else {
    const int32_t items = adapter->GetItemCount();
    if (items == 0)
      text = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/NoItems=No items");
    else if (items == 1)
      text = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/OneItem=1 item");
    else
      text = Counted("$$$/Kelvra/BrowserWindow/StatusBar/ManyItems=^1 items", items);

    CString selected;
    // Stays 0 when just containers and assortments are selected. The size part is then left out,
    // since 0 is also what picks the shorter patterns below.
    uint64_t bytes = 0;
    CString locatedIn;
    int32_t count = 0;
    if (items > 0) {
      count = adapter->GetSelectionCount();
      if (count > 0) {
        // Containers and assortments add nothing to the sum, though they still count in the number
        // selected. Two files of 100 and 50 bytes plus one folder give 150 bytes and "3 selected".
        for (const KelvraNodeRef& node : adapter->GetSelection(false))
          if (node && !node->IsContainer() && !node->IsAssortment())
            bytes += node->GetSize(KelvraCore::CallbackRef());
        // The three keys have the same default text but stay separate entries, so one, two and
        // many can be worded differently.
        const char* key =
            count == 1   ? "$$$/Kelvra/BrowserWindow/StatusBar/OneSelected=^1 selected"
            : count == 2 ? "$$$/Kelvra/BrowserWindow/StatusBar/TwoSelected=^1 selected"
                         : "$$$/Kelvra/BrowserWindow/StatusBar/ManySelected=^1 selected";
        selected = Filled(key, {Decimal(count)});
      }
      // With one item selected while the watched node is an assortment, the path of the item's
      // real parent is shown. A node without a parent leaves locatedIn empty and the counts stay.
      if (count == 1 && fWatchedNode && fWatchedNode->IsAssortment())
        if (KelvraNodeRef first = adapter->GetFirstSelectedNode())
          if (KelvraNodeRef parent = first->GetParent())
            locatedIn = Filled("$$$/Kelvra/BrowserWindow/StatusBar/LocatedIn=Located In ^1",
                               {parent->GetFilePath()});
    }
    const int32_t hidden = adapter->GetHiddenItemCount();
    CString hiddenText;
    if (hidden == 1)
      hiddenText = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/OneHidden=1 hidden");
    else if (hidden > 1)
      hiddenText = Filled("$$$/Kelvra/BrowserWindow/StatusBar/ManyHidden=^1 hidden",
                          {Decimal(hidden)});

    const CString itemsText = text;
    // Formatted only for a sum above 0; the patterns that take the size are chosen by the same
    // test on bytes.
    const CString size = bytes != 0 ? KelvraCore::FormatFileSize(bytes) : CString();
    // Hidden and selected parts are each optional, which gives four cases. With neither, text
    // keeps the bare item count. With 12 items, 1 hidden, 3 selected and no bytes, the default
    // patterns give "12 items, 1 hidden, 3 selected".
    if (hiddenText.IsEmpty()) {
      if (!selected.IsEmpty())
        text = bytes != 0
                   ? Filled("$$$/Kelvra/BrowserWindow/StatusBar/SelectedItemsPlusSize=^1, ^2 - ^3",
                            {itemsText, selected, size})
                   : Filled("$$$/Kelvra/BrowserWindow/StatusBar/SelectedItems=^1, ^2",
                            {itemsText, selected});
    } else if (selected.IsEmpty()) {
      text = Filled("$$$/Kelvra/BrowserWindow/StatusBar/ItemsHidden=^1, ^2",
                    {itemsText, hiddenText});
    } else {
      text = bytes != 0 ? Filled("$$$/Kelvra/BrowserWindow/StatusBar/"
                                 "ItemsHiddenSelectedPlusSize=^1, ^2, ^3 - ^4",
                                 {itemsText, hiddenText, selected, size})
                        : Filled("$$$/Kelvra/BrowserWindow/StatusBar/ItemsHiddenSelected=^1, ^2, ^3",
                                 {itemsText, hiddenText, selected});
    }
    // The location replaces the composed counts rather than following them, so this has to come
    // after the patterns.
    if (!locatedIn.IsEmpty())
      text = locatedIn;
  }

  const CString activity = adapter->GetStatusText();
  if (!activity.IsEmpty()) {
    busy = true;
    // With the status flag set, the activity still makes the window busy but its text isn't shown.
    // Otherwise it stands alone when there are no counts, or follows them in brackets, as in "12
    // items (activity)".
    if (!adapter->GetStatusFlag())
      text = text.IsEmpty()
                 ? activity
                 : Filled("$$$/Kelvra/BrowserWindow/StatusBar/BackgroundActivity=^1 (^2)",
                          {text, activity});
  }
  // Added last, so the typed letters show behind counts, location or activity alike. Its default
  // text begins with a space and a dash and therefore needs no separator here.
  const CString typed = adapter->GetTypedText();
  if (!typed.IsEmpty())
    text.Append(Filled(
        "$$$/Kelvra/BrowserWindow/StatusBar/KeystrokeSearch= - Selecting item containing '^1'",
        {typed}));
  return text;
}

// The adapter is updated first because the status text is composed from its counts and selection.
void BrowserWindow::UpdateContentView(bool redrawNow) {
  if (BrowserNodeAdapter* adapter = GetNodeAdapter())
    adapter->UpdateView();
  UpdateStatusText(redrawNow);
}

// Composes the text, then updates the label, the busy indicator and the bar in that order. Without
// an adapter it returns early, and the old text and fBusyShown stay as they are. Each of the three
// views may be missing on its own.
void BrowserWindow::UpdateStatusText(bool redrawNow) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return;
  bool busy = false;
  const CString text = ComposeStatusText(busy);
  fBusyShown = busy;
  Tarvo::CStaticText* status = GetStatusTextView();
  if (status != nullptr) {
    Tarvo::CRectL frame;
    status->GetEnclosureView(frame);
    status->SetText(text, false);
    // The left edge stays fixed and the width comes from the default size, read after the new text
    // is set.
    frame.right = frame.left + status->GetDefaultSize().x;
    status->SetEnclosureView(frame);
  }
  if (StatusBarFrame* frame = GetStatusBarFrame())
    busy ? frame->StartBusy() : frame->StopBusy();
  if (Tarvo::CFramePane* bar = GetStatusBar())
    bar->AdjustView(Tarvo::CRectL());
  // Redrawing comes last, once the label's frame and the bar's layout are final.
  if (status != nullptr)
    status->RedrawAll(redrawNow);
}

// View flags ---------------------------------------------------------------------------------------

void BrowserWindow::SetShowHiddenFiles(bool on) {
  // An unchanged value stops here, which spares a full rebuild of the content.
  if (fShowHiddenFiles == on)
    return;
  fShowHiddenFiles = on;
  RefilterItems();
}

void BrowserWindow::SetShowRejectFiles(bool on) {
  if (fShowRejectFiles == on)
    return;
  fShowRejectFiles = on;
  RefilterItems();
}

// Shared by the hidden and reject flags; the flag must already hold its new value. The forced
// recording has to surround ApplyViewFlags, which rebuilds the content, and is switched off again
// before the items are refreshed. The status text follows last, as the hidden count may have
// changed. Call it only while the window has a node adapter.
void BrowserWindow::RefilterItems() {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  adapter->SetFilterRecordingForced(true);
  ApplyViewFlags();
  adapter->SetFilterRecordingForced(false);
  adapter->RefreshItems();
  UpdateStatusText(false);
}

// Takes the same steps as RefilterItems, but without forcing the filter recording.
void BrowserWindow::SetShowFolders(bool on) {
  if (fShowFolders == on)
    return;
  fShowFolders = on;
  ApplyViewFlags();
  GetNodeAdapter()->RefreshItems();
  UpdateStatusText(false);
}

void BrowserWindow::ApplyViewFlags() {
  // A window can't stay in a hidden folder once hidden files are off, so it moves to the desktop
  // node before the content is rebuilt. The test runs on a change of any of the three flags, not
  // just the hidden one. A folder that no longer exists is left alone here.
  if (fDocument != nullptr && !fShowHiddenFiles) {
    KelvraNodeRef folder = fDocument->GetLeaf();
    if (folder && folder->Exists() && folder->IsHidden())
      fDocument->NavigateToNode(KelvraCore::KelvraNode::GetDesktopNode());
  }
  GetNodeAdapter()->RebuildContent();
}

} // namespace KelvraUI
