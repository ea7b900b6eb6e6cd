//===- application/metadatapanel/PMetadataList.cpp ------------------------===//
#include "application/metadatapanel/PMetadataList.h"

#include <algorithm>

#include "application/metadatapanel/MetadataCopyMenu.h"
#include "application/metadatapanel/PMetaColumnTracker.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/metadatapanel/MetadataChoices.h"
#include "application/metadatapanel/MetadataSpecialRows.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/panels/NodeTests.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/metadata/DateFormatting.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/controls/CEditString.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CCursor.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

constexpr unsigned long kValueThreadStack = 0x80000;
constexpr uint32_t kTabKeyCode = 48;

class MetadataListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  MetadataListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PMetadataList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PMetadataList(parent, view);
  }
};

CString Localized(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

bool IsDateCreated(const MetadataField& field) {
  return field.IsProperty(kXMP_NS_Tessaline, "DateCreated");
}

// The data pointer is the list that RestartRecalculationTimer hands to the timer. It isn't checked
// here, so the timer must not outlive the list; the destructor resets it for that reason.
void RecalculationTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                            void* data) {
  static_cast<PMetadataList*>(data)->RecalculationTick();
}

} // namespace

// An empty list answers false, so "nothing selected" never counts as writable. Null entries are
// passed over, and the first node that refuses ends the search.
bool AllNodesCanSetXmp(const MetadataNodeList& nodes) {
  if (nodes.empty())
    return false;
  for (const auto& node : nodes)
    if (node && NodeCanSetXmp(node, CoreArgHandle()) == 0)
      return false;
  return true;
}

// Construction ------------------------------------------------------------------------------------

PMetadataList::PMetadataList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view), fLink(this) {
  int32_t width = 0;
  if (PPreferences* preferences = GetPreferences())
    if (preferences->GetLong(CString("MetadataPaneLabelWidth"), width))
      fLabelWidth = width;
  PPreferences::AddListener(this);
  // This field is never shown. CopyToClipboard puts row text into it and uses its copy command, as
  // the rows themselves are not edit fields.
  fClipboardField = new Tarvo::CEditString(
      *this, CRectL(0, 0, 100, 100), CRectL(),
      Tarvo::CFlags<unsigned long>(Tarvo::kView_Invisible | Tarvo::kView_Disabled),
      Tarvo::CFlags<unsigned long>(Tarvo::kBind_FixedTopLeft),
      Tarvo::CObjID("Kelvra/Metadata/MetadataInvisibleEditField"),
      Tarvo::CFlags<unsigned long>(Tarvo::kEdit_NoFrame), GetPanelItemTextStyle(false).font,
      Tarvo::ETextAlign(0), 0);
  ResetSelection();
}

// The order matters: the value thread was given this list and a pointer to fMutex, so it is
// stopped and waited for before anything else it could reach goes away. The node callbacks are
// removed while fSelection still names the nodes, and the timer, which holds a bare pointer to the
// list, goes last.
PMetadataList::~PMetadataList() {
  PPreferences::RemoveListener(this);
  StopThread();
  fThread.reset();
  fMenuSlot = nullptr;
  RemoveCallbacks();
  fRecalcTimer.reset();
}

Tarvo::CViewBuilderBase* PMetadataList::GetPaneBuilder() {
  static MetadataListBuilder builder;
  return &builder;
}

BrowserWindow* PMetadataList::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

// Walks up from the direct parent and returns the nearest view that is also a MetadataListHost.
// The answer is null when no ancestor is one, so callers have to test it.
MetadataListHost* PMetadataList::GetHost() const {
  for (Tarvo::CView* view = GetParent(); view != nullptr; view = view->GetParent())
    if (auto* host = dynamic_cast<MetadataListHost*>(view))
      return host;
  return nullptr;
}

// CView and CListSheet -------------------------------------------------------------------------------

void PMetadataList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  int32_t inflation = 0;
  PPreferences* preferences = GetPreferences();
  // A missing preference or a stored value outside 0 to 9 counts as 0; a stored 12, for example,
  // gives no inflation. The preference itself is not rewritten here.
  if (preferences == nullptr || !preferences->GetLong(CString("FontInflationRate"), inflation) ||
      inflation < 0 || inflation > 9)
    inflation = 0;
  fFontInflation = inflation;
}

// The label column and the edit rectangle depend on the width that shows, so a resize drops the
// measured sheet size and the rows. HasRoot is asked first because a resize may come before there
// is a root.
void PMetadataList::AdjustView(const CRectL& delta) {
  Tarvo::CListSheet::AdjustView(delta);
  InvalidateSheetSize();
  if (HasRoot())
    GetRoot()->InvalidateChildren();
  RedrawView(false);
}

// SetCursor and Click both ask this, so the resize cursor shows exactly where a press starts a
// drag. With a label width of 100 and a left edge of 0, x from 36 to 110 counts, both ends
// included. Presses further left go to the base class.
bool PMetadataList::IsOnLabelColumn(const Tarvo::CPointL& where) const {
  if (!IsEnabled() || !IsActive())
    return false;
  CRectL bounds;
  GetBounds(bounds);
  return where.x >= std::max<long>(bounds.left, 36) && where.x <= fLabelWidth + 10 &&
         where.y >= bounds.top && where.y <= bounds.bottom - 1;
}

void PMetadataList::SetCursor(const Tarvo::CMouseState& state) {
  if (IsOnLabelColumn(state.Where()))
    Tarvo::BarLtoRCursor().Set();
  else
    Tarvo::CListSheet::SetCursor(state);
}

void PMetadataList::Click(const Tarvo::CMouseClick& click) {
  if (!IsOnLabelColumn(click.Where())) {
    Tarvo::CListSheet::Click(click);
    return;
  }
  // The tracker is a local object, so it lasts only for this call. It rebuilds the rows during the
  // drag, so no row pointer may be kept across Track.
  PMetaColumnTracker tracker(*this);
  tracker.Track(click);
}

void PMetadataList::DrawSheetBackground(const Tarvo::CRegion& region) {
  Draw2DContext context(*this);
  CRectL bounds;
  region.GetBounds(bounds);
  context.DrawBox(bounds, GetPanelBackgroundFill());
}

bool PMetadataList::HandleKeyNavigation(const Tarvo::CKeyboardMessage&) { return false; }

bool PMetadataList::HandleMenu(const Tarvo::CMenuMessage& message) {
  if (message.ID() == Tarvo::CObjID(Tarvo::CItemID("Copy").Value()))
    message.SetEnabled(true);
  return false;
}

bool PMetadataList::HandleCommand(const Tarvo::CCommandMessage& message) {
  // A pick-list choice ("value:" and the stored value).
  if (message.ID().GetNameString().UTF8String().rfind("value:", 0) == 0)
    return ChooseValue(message.ID());
  // Copy acts on the row that OpenCopyMenu stored, not on the selected row. RebuildRows clears
  // fMenuSlot, so a command that arrives after a rebuild is declined instead of reaching a row
  // that is gone.
  if (message.ID() != Tarvo::CObjID(Tarvo::CItemID("Copy").Value()) || fMenuSlot == nullptr)
    return false;
  if (auto* item = dynamic_cast<PMetadataItem*>(fMenuSlot)) {
    CopyToClipboard(item->GetValueText());
    return true;
  }
  if (auto* files = dynamic_cast<MetadataLinkedFileItem*>(fMenuSlot)) {
    CopyToClipboard(files->GetSelectedText());
    return true;
  }
  return false;
}

Tarvo::CListSheetRoot* PMetadataList::MakeRoot() { return new PMetadataRoot(*this); }

// Replaces all rows from the current groups. The edit field is closed first because its validate
// callback holds a bare pointer to its row. The selection and fMenuSlot are cleared next, for they
// point at rows too; only then are the children dropped and made again. Pointers to rows taken
// before this call must not be used after it, which is why editing refers to fields by group and
// field position.
void PMetadataList::RebuildRows() {
  CloseEditField();
  SetSelectedSlot(nullptr, false);
  fMenuSlot = nullptr;
  InvalidateSheetSize();
  GetRoot()->InvalidateChildren();
  GetRoot()->UpdateChildren();
  UpdateSheetSize(false);
  RedrawView(false);
}

void PMetadataList::CopyToClipboard(const CString& text) {
  if (fClipboardField == nullptr)
    return;
  // DoCopy takes no text of its own, so the string has to be in the field and selected before it
  // is called.
  fClipboardField->SetString(text, false, false);
  fClipboardField->SelectAll();
  fClipboardField->DoCopy();
}

CString PMetadataList::GetSelectedRowText() const {
  if (auto* item = dynamic_cast<PMetadataItem*>(SelectedSlot()))
    return item->GetValueText();
  if (auto* files = dynamic_cast<MetadataLinkedFileItem*>(SelectedSlot()))
    return files->GetSelectedText();
  return CString();
}

void PMetadataList::OpenCopyMenu(const Tarvo::CMouseClick& click, Tarvo::CListSheetSlot* slot) {
  if (!fCopyMenu) {
    fCopyMenu = std::make_unique<MetadataCopyMenu>();
  }
  // Stored before the menu opens, because HandleCommand reads it when Copy is chosen.
  fMenuSlot = slot;
  ClickContextMenu(click, *fCopyMenu, slot);
}

// Settings ----------------------------------------------------------------------------------------

void PMetadataList::SetLabelWidth(long width) {
  if (width == fLabelWidth || width < kMinimumLabelWidth)
    return;
  fLabelWidth = width;
  if (PPreferences* preferences = GetPreferences())
    preferences->SetLong(CString("MetadataPaneLabelWidth"), static_cast<int32_t>(width));
  RedrawView(false);
}

long PMetadataList::LabelColumnFor(long labelTextWidth) const {
  // The part of the list that shows, not its rows' width; the values begin
  // 16 pixels right of the column.
  const long shown = View().Width();
  const long column = std::max<long>(fLabelWidth, labelTextWidth);
  // With a label width of 100 and a label text of 120, a list showing 300 pixels gives min(120,
  // 240) = 120. At 90 pixels the limit would be 30, so the minimum label width takes its place and
  // the column stays usable in a narrow panel.
  return std::min(column, std::max<long>(shown - 16 - 44, kMinimumLabelWidth));
}

// From 0 the steps are 3, 6 and 9, and at 9 the call returns false and changes nothing. Only the
// value and its preference are set here; no row is rebuilt or redrawn.
bool PMetadataList::IncreaseFontSize() {
  if (fFontInflation > 8)
    return false;
  fFontInflation += 3;
  if (PPreferences* preferences = GetPreferences())
    preferences->SetLong(CString("FontInflationRate"), fFontInflation);
  return true;
}

bool PMetadataList::DecreaseFontSize() {
  if (fFontInflation <= 0)
    return false;
  fFontInflation -= 3;
  if (PPreferences* preferences = GetPreferences())
    preferences->SetLong(CString("FontInflationRate"), fFontInflation);
  return true;
}

// Selection and calculation -----------------------------------------------------------------------

void PMetadataList::StopThread() {
  if (fThread)
    fThread->CancelAndWait();
}

// fSelection is the only record of which nodes carry the callback, so this must run before the
// vector is cleared or refilled.
void PMetadataList::RemoveCallbacks() {
  for (const auto& node : fSelection)
    if (node)
      node->RemoveInfosetCallback(fLink.Handle());
}

// Takes the selection anew from the window's node adapter and starts a calculation for it. During
// an edit it does nothing, so that typed values are not lost; ApplyOrCancel gets past that test by
// setting fCancelling before it calls here.
void PMetadataList::ResetSelection() {
  MetadataListHost* host = GetHost();
  if ((IsEditMode() && !fCancelling) || host == nullptr || !host->IsHostEnabled())
    return;
  StopThread();
  // The thread object was built with the old fSelection. Dropping it makes StartCalculation create
  // one for the new nodes.
  fThread.reset();
  RemoveCallbacks();
  fSelection.clear();
  BrowserWindow* window = GetBrowserWindow();
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter != nullptr && adapter->GetSelectionCount() > 0) {
    for (const auto& node : adapter->GetSelection(false)) {
      // Containers and nodes that are no longer live get no callback and take no part in the
      // values. A selection of folders alone therefore leaves fSelection empty, and the list is
      // cleared.
      if (!node || !node->IsLive() || node->IsContainer())
        continue;
      node->AddInfosetCallback(fLink.Handle());
      fSelection.push_back(node);
    }
  }
  StartCalculation();
}

// Starts reading the values for fSelection in the background. The result comes back as a
// MetadataCalculateID message, which HandleMetadataMessage turns into rows. A run still under way
// is stopped first, so two never work at once.
void PMetadataList::StartCalculation() {
  MetadataListHost* host = GetHost();
  if ((IsEditMode() && !fCancelling) || host == nullptr || !host->IsHostEnabled())
    return;
  StopThread();
  CRectL bounds;
  GetBounds(bounds);
  // The rebuild that follows the calculation may lose the scroll position, so it is kept here and
  // put back when the result arrives. At the very top there is nothing to restore.
  fScrollSaved = GetScrollPosition().y > 0;
  if (fScrollSaved)
    fSavedScroll = GetScrollPosition();
  // With no nodes there is nothing to read: no thread is started, the rows are emptied at once and
  // the busy sign, which an earlier run may have left on, is stopped here because no result
  // message will do it.
  if (fSelection.empty()) {
    fGroups.clear();
    fChangesPending = false;
    if (Tarvo::CEditString* field = GetEditField())
      field->SetEditable(false);
    RebuildRows();
    host->UpdatePlacard();
    if (host->IsHostVisible())
      host->StopBusy();
    return;
  }
  GetMetadataGroups(true);
  if (host->IsHostVisible())
    host->StartBusy();
  if (!fThread)
    fThread = std::make_unique<CalculateMetadataValuesThread>(fSelection, this, &fMutex);
  fThread->Start(kValueThreadStack);
}

void PMetadataList::HandleMetadataMessage(const MetadataMessage& message) {
  // While the mouse is being tracked, the message is posted back to this list instead of handled.
  // Rebuilding the rows now could pull them from under the running tracker.
  if (Tarvo::CTracker::gTracker != nullptr) {
    Tarvo::CMessageEvent::Post(message, this, Tarvo::CMessageEvent::kRouteTarget,
                               kMetadataMessagePriority);
    return;
  }
  MetadataListHost* host = GetHost();
  if (host == nullptr || !host->IsHostVisible())
    return;
  if (message.ID() == MetadataCalculateID()) {
    // A result that arrives during an edit is not taken over, as replacing fGroups would throw
    // away the values entered so far.
    if (!IsEditMode()) {
      fGroups = message.Groups();
      fChangesPending = false;
      RebuildRows();
      host->UpdatePlacard();
      host->StopBusy();
      if (fScrollSaved)
        ScrollTo(fSavedScroll, true, false);
    }
  } else if (message.ID() == MetadataStartEditingID()) {
    BeginEditing(message.GroupPosition(), message.FieldPosition());
  }
}

// Four kinds of notice matter here; others are ignored. An update leads to a delayed
// recalculation, while data gone bad is only requested again at low priority, without touching the
// rows.
void PMetadataList::NodeNotice(int32_t kind, int32_t value,
                               const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  if (kind != 1 && kind != 2 && kind != 10 && kind != 13)
    return;
  if (value == KelvraCore::kChangeUpdated)
    RestartRecalculationTimer();
  else if (value == KelvraCore::kChangeBecameBad && node)
    node->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
}

// Every notice starts the quarter second over, so a burst of changes to many nodes ends in one
// calculation. The timer is made at first use and kept for later bursts.
void PMetadataList::RestartRecalculationTimer() {
  if (!fRecalcTimer)
    fRecalcTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.25), &RecalculationTimerProc,
                                                   this, GetWindow());
  fRecalcTimer->ResetTime();
  if (!fRecalcTimer->IsTicking())
    fRecalcTimer->StartTicking();
}

void PMetadataList::RecalculationTick() {
  // While jobs are pending or edits are queued, the values could change again at once, so the
  // timer goes on ticking and asks again later. It is stopped before the calculation starts;
  // otherwise it would begin a new one at every tick.
  if (KelvraCore::GetPendingJobCount(0) > 0 || PendingMetadataEdits::GetInstance().HasQueuedEdits()) {
    fRecalcTimer->ResetTime();
    return;
  }
  fRecalcTimer->StopTicking();
  StartCalculation();
}

bool PMetadataList::HandleOther(const Tarvo::CMessage& message) {
  if (const auto* metadata = dynamic_cast<const MetadataMessage*>(&message)) {
    HandleMetadataMessage(*metadata);
    return true;
  }
  if (const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message)) {
    auto data = boost::dynamic_pointer_cast<KelvraCore::CacheMessageData>(notice->Notice());
    if (data)
      NodeNotice(data->GetInfosetKind(), data->GetChangeKind(), data->GetSourceNode());
    return true;
  }
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    if (message.ID() == PrefIDs::BackColorChanged())
      RedrawAll(false);
    return true;
  }
  return true;
}

// Editing -----------------------------------------------------------------------------------------

PMetadataItem* PMetadataList::FindItem(long groupPosition, long fieldPosition) {
  if (!HasRoot())
    return nullptr;
  Tarvo::CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
    auto* head = dynamic_cast<PMetadataHead*>(root->GetChildByIndex(i));
    if (head == nullptr || head->GroupPosition() != groupPosition)
      continue;
    head->UpdateChildren();
    for (unsigned long j = 0; j < head->GetChildCount(); ++j) {
      auto* item = dynamic_cast<PMetadataItem*>(head->GetChildByIndex(j));
      if (item != nullptr && item->FieldPosition() == fieldPosition)
        return item;
    }
  }
  return nullptr;
}

// Opens the field at this position for editing, or its menu if it has a fixed list of choices. A
// field already open is committed and closed first. Only when no edit is under way does the host's
// WriteCheck run, and any answer but 1 leaves the list as it was.
void PMetadataList::BeginEditing(long groupPosition, long fieldPosition) {
  PMetadataItem* item = FindItem(groupPosition, fieldPosition);
  if (item == nullptr)
    return;
  const MetadataField& field = item->GetField();
  // Copied before the open field is closed, as the row may not survive that. Differing values
  // across the selected nodes start as an empty field, so that no single node's value is offered
  // for all.
  const CString initial = field.multipleValues ? CString() : field.value;
  if (!field.editable)
    return;
  if (IsEditFieldOpen()) {
    if (auto* open = dynamic_cast<PMetadataItem*>(SelectedSlot()))
      if (Tarvo::CEditString* editor = GetEditField())
        ValidateEdit(*editor, open, true);
    CloseEditField();
    RedrawView(false);
  } else if (!IsEditMode()) {
    MetadataListHost* host = GetHost();
    if (host == nullptr || host->WriteCheck(GetBrowserWindow()) != 1)
      return;
  }
  // Closing the open field, redrawing or the host's check may have replaced the rows, so the
  // pointer from above is not trusted and the row is looked up again.
  item = FindItem(groupPosition, fieldPosition);
  if (item == nullptr)
    return;
  // Must come before the field or the menu opens: MakeEditField, HandleValue and ChooseValue all
  // take the row to work on from the selected slot.
  SetSelectedSlot(item, false);
  CRectL rect;
  item->GetSlotRect(*this, rect);
  Draw2DContext context(*this);
  const long column = LabelColumnFor(context.GetStyledTextWidth(item->Label(), GetPanelBoldTextStyle()));
  // For a row from 0 to 300 with a column of 100, this gives 116 to 277. The adjustment further
  // down moves the left edge to 114, in line with the rectangle scrolled into view.
  CRectL editor(rect.left + column + 16, rect.top + 2, rect.right - 23, rect.bottom - 2);
  ScrollToRect(CRectL(rect.left + column + 14, rect.top, rect.right - 21, rect.bottom), true, false);
  editor.left -= 2;
  editor.bottom += 2;
  fViewMode = 0;
  RedrawView(false);
  const MetadataField& edited = item->GetField();
  if (edited.choice) {
    PComboboxContextMenu* menu =
        GetChoicePopupMenu(CString::FromUTF8(edited.namespaceURI ? edited.namespaceURI : ""),
                           CString::FromUTF8(edited.property ? edited.property : ""),
                           edited.rawValue);
    Tarvo::CPointL where(rect.left + column + 14, rect.bottom);
    Tarvo::CMouseClick click(where, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                             Tarvo::CObjID(), Tarvo::kID_PrimaryButton.ID());
    ClickContextMenu(click, *menu, item);
    return;
  }
  OpenEditField(editor, GetPanelItemTextStyle(false).font, initial, Tarvo::ETextAlign(0), true);
}

// Returns null when no metadata row is selected. The row is handed to ValidateEdit as bare data,
// so the field must be closed before the row goes away.
Tarvo::CEditString* PMetadataList::MakeEditField(const CRectL& rect, const Tarvo::CFont& font,
                                                 Tarvo::ETextAlign align) {
  auto* item = dynamic_cast<PMetadataItem*>(SelectedSlot());
  if (item == nullptr)
    return nullptr;
  auto* field = new Tarvo::CEditString(
      *this, rect, CRectL(), Tarvo::CFlags<unsigned long>(0x10003),
      Tarvo::CFlags<unsigned long>(0x30), Tarvo::kID_SheetEditField,
      Tarvo::CFlags<unsigned long>(item->IsMultiLine() ? 5 : 4), font, align, 0);
  field->SetValidateCallback(&PMetadataList::ValidateEdit, item);
  // Tab, Escape and Enter are left alone by the field so that HandleKeyboard can use them to move
  // on, cancel or apply.
  field->SetIgnoreTab(true);
  field->SetIgnoreEscape(true);
  field->SetIgnoreEnter(true);
  if (item->IsMultiLine()) {
    field->SetAutoGrow(true);
    field->SetAutoGrowOptions(Tarvo::EPos(0), rect.right - rect.left, rect.right - rect.left, 1, 100);
  }
  return field;
}

// Decides what becomes of the text in the field: it is committed to the row, or the old value is
// put back. A date that fails is refused even when showAlerts is false; only the message is left
// out. A cancel always refuses, without checking the text.
bool PMetadataList::ValidateEdit(Tarvo::CEditString& editor, void* data, bool showAlerts) {
  auto* item = static_cast<PMetadataItem*>(data);
  // The flag is used up by the first call. When the field is validated by hand and then closed,
  // the second check returns here, so nothing is committed twice and no alert appears twice.
  if (item == nullptr || !item->editPending)
    return true;
  item->editPending = false;
  PMetadataList* list = item->GetList();
  const bool cancelling = list != nullptr && list->IsCancelling();
  bool answer = !cancelling;
  const MetadataField& field = item->GetField();
  const CString old = field.value;
  CString text = editor.GetString();
  if (!cancelling && !text.IsEmpty() && IsDateCreated(field) && text != old) {
    int result = KelvraCore::ParseUserDate(text, nullptr);
    CString shortText;
    // A date that doesn't parse may still be in the long form. If it converts, the short form
    // replaces it in the field and is the text that gets committed.
    if (result != KelvraCore::DateOK && KelvraCore::LongDateToShortDate(text, &shortText)) {
      text = shortText;
      editor.SetString(text, false, false);
      result = KelvraCore::DateOK;
    }
    if (result == KelvraCore::DateFormatError) {
      if (showAlerts) {
        std::string message =
            Localized("$$$/Kelvra/Metadata/FormatError=Please provide a date in the form of  ^0.")
                .UTF8String();
        const std::string::size_type at = message.find("^0");
        if (at != std::string::npos)
          message.replace(at, 2, KelvraCore::GetLocalizedDatePattern().UTF8String());
        ShowAlert(list != nullptr ? list->GetBrowserWindow() : nullptr, CString::FromUTF8(message),
                  CString());
      }
      answer = false;
    } else if (result == KelvraCore::DateTooOld) {
      if (showAlerts)
        ShowAlert(list != nullptr ? list->GetBrowserWindow() : nullptr,
                  Localized("$$$/Kelvra/Metadata/DateTooOld=Dates prior to January 1, 1601 "
                            "cannot be used."),
                  CString());
      answer = false;
    }
  }
  if (answer)
    item->CommitValue(text, CString());
  else
    editor.SetString(old, false, false);
  return answer;
}

bool PMetadataList::HandleValue(const Tarvo::CValueMessage& message) {
  if (message.ID() == Tarvo::kID_SheetEditField.ID()) {
    if (message.Kind() != Tarvo::kValue_Changed && message.Kind() != Tarvo::kValue_Stepped)
      return false;
    // Typing marks both the list, which makes ConfirmApplyChanges ask, and the row, without which
    // ValidateEdit would ignore the text.
    fChangesPending = true;
    if (auto* item = dynamic_cast<PMetadataItem*>(SelectedSlot()))
      item->editPending = true;
    return true;
  }
  return ChooseValue(message.ID());
}

bool PMetadataList::ChooseValue(Tarvo::CObjID id) {
  fChangesPending = true;
  auto* item = dynamic_cast<PMetadataItem*>(SelectedSlot());
  if (item == nullptr)
    return false;
  const MetadataField& field = item->GetField();
  const std::string name = id.GetNameString().UTF8String();
  for (const MetadataChoice& entry :
       GetChoiceList(CString::FromUTF8(field.namespaceURI ? field.namespaceURI : ""),
                     CString::FromUTF8(field.property ? field.property : ""))) {
    // The menu item's ID carries the stored value, not the label: an entry stored as "2" matches
    // "value:2". The row then gets the localized label to show and the stored value beside it.
    if (name == "value:" + entry.second.UTF8String()) {
      item->editPending = true;
      CString label = entry.first;
      item->CommitValue(label.ConvertZString(), entry.second);
      RedrawView(false);
      return true;
    }
  }
  return false;
}

// Ends the edit. Applying commits the open field and then lets the host write; cancelling puts the
// old text back and reads the selection again. With no groups, or inside a cancel already running,
// it does nothing.
void PMetadataList::ApplyOrCancel(bool apply) {
  if (fCancelling || fGroups.empty())
    return;
  fCancelling = !apply;
  Tarvo::CEditString* editor = GetEditField();
  if (editor != nullptr)
    editor->SetEditable(false);
  auto* open = dynamic_cast<PMetadataItem*>(SelectedSlot());
  if (apply) {
    // The open field's text counts as entered.
    if (editor != nullptr && open != nullptr)
      ValidateEdit(*editor, open, true);
    // Comes after the open field is validated, so that its text is among the values written. A
    // refused date has been set back by then, and the other fields are still written.
    if (MetadataListHost* host = GetHost())
      host->WriteEditedFields(*this);
    fChangesPending = false;
  } else {
    if (editor != nullptr && open != nullptr)
      ValidateEdit(*editor, open, false);
    ResetSelection();
  }
  CloseEditField();
  InvalidateSheetSize();
  if (HasRoot())
    GetRoot()->InvalidateChildren();
  RedrawView(false);
  fViewMode = 1;
  // Cleared last, because ValidateEdit and ResetSelection both read it, and closing the field may
  // ask for validation as well.
  fCancelling = false;
}

// True means the caller should apply the changes. With no changes, no adapter or no selection it
// is false without a question; when the application's dialog setting is not 0 it is true without
// one.
bool PMetadataList::ConfirmApplyChanges() {
  if (!fChangesPending)
    return false;
  BrowserWindow* window = GetBrowserWindow();
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr)
    return false;
  const int32_t count = adapter->GetSelectionCount();
  if (count == 0)
    return false;
  const PApplication* app = window->GetServices().Application();
  if (app != nullptr && app->GetDisplayDialogs() != 0)
    return true;
  AlertRequest request;
  if (count == 1) {
    std::string text = Localized("$$$/Kelvra/AlertText/ApplyMetadataChangesToSingleFile=Do you "
                                 "want to apply these metadata changes to ^U^0^U?")
                           .UTF8String();
    const auto first = adapter->GetFirstSelectedNode();
    const std::string name = first ? first->GetName().UTF8String() : std::string();
    const std::string::size_type at = text.find("^0");
    // The name is put in by hand only if the translated text still has the placeholder; otherwise
    // the text is shown as it is.
    if (at != std::string::npos)
      text.replace(at, 2, name);
    request.message = CString::FromUTF8(text);
  } else {
    request.message = Localized("$$$/Kelvra/AlertText/ApplyMetadataChanges=Do you want to apply "
                                "these metadata changes to the selected files?");
  }
  request.style = 7;
  request.key = "DNSAMetadataNotAppliedYet";
  request.persistent = true;
  fConfirmShowing = true;
  const bool answer = ShowDontShowAgainAlert(request);
  fConfirmShowing = false;
  return answer;
}

void PMetadataList::ContentBecomesTarget() {
  BrowserWindow* window = GetBrowserWindow();
  if (window == nullptr)
    return;
  if (BrowserPane* pane = window->GetNodeAdapter()->GetBrowserPane())
    pane->BecomeBullseye(false);
}

bool PMetadataList::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  if (!IsVisible() || !IsActive() || !IsEnabled())
    return Tarvo::CListSheet::HandleKeyboard(message);
  if (IsEditMode()) {
    if (message.IsCancel()) {
      ApplyOrCancel(false);
      ContentBecomesTarget();
      return true;
    }
    if (!message.IsOK()) {
      if (message.Key().KeyCode() == kTabKeyCode) {
        MoveToEditableField(!message.Modifiers().Shift());
        return true;
      }
      return Tarvo::CListSheet::HandleKeyboard(message);
    }
    // With Shift held, or while a context slot is set, the key goes to the base class and doesn't
    // end the edit.
    if (message.Modifiers().Shift() || ContextSlot() != nullptr)
      return Tarvo::CListSheet::HandleKeyboard(message);
    ApplyOrCancel(true);
    ContentBecomesTarget();
    return true;
  }
  if (message.Modifiers().Command() && (message.MatchesChar('c') || message.MatchesChar('C'))) {
    CopyToClipboard(GetSelectedRowText());
    return true;
  }
  return Tarvo::CListSheet::HandleKeyboard(message);
}

void PMetadataList::MoveToEditableField(bool forward) {
  auto* selected = dynamic_cast<PMetadataItem*>(SelectedSlot());
  if (selected == nullptr)
    return;
  // What was typed is committed, and the field closed, while its row is
  // alive: the rows are rebuilt below, and the field's check would then
  // run on a row that is gone.
  if (IsEditFieldOpen()) {
    if (Tarvo::CEditString* editor = GetEditField())
      ValidateEdit(*editor, selected, true);
    CloseEditField();
  }
  InvalidateSheetSize();
  GetRoot()->InvalidateChildren();
  RedrawView(false);
  // Rows may have been rebuilt: find the selected field again by position.
  const long selectedGroup = selected->GetHead() ? selected->GetHead()->GroupPosition() : -1;
  const long selectedField = selected->FieldPosition();
  // Positions are collected instead of row pointers, since BeginEditing may replace the rows.
  // Closed groups are left out, so Tab doesn't land in a field that isn't showing.
  std::vector<std::pair<long, long>> editable;
  Tarvo::CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
    auto* head = dynamic_cast<PMetadataHead*>(root->GetChildByIndex(i));
    if (head == nullptr || !head->IsOpen())
      continue;
    head->UpdateChildren();
    for (unsigned long j = 0; j < head->GetChildCount(); ++j)
      if (auto* item = dynamic_cast<PMetadataItem*>(head->GetChildByIndex(j)))
        if (item->EditableNow())
          editable.emplace_back(head->GroupPosition(), item->FieldPosition());
  }
  if (editable.empty())
    return;
  // The size stands for "not found", in which case the move goes to the first or last field.
  // Otherwise it wraps: of three fields, forward from index 2 goes to 0 and backward from 0 goes
  // to 2.
  size_t at = editable.size();
  for (size_t k = 0; k < editable.size(); ++k)
    if (editable[k] == std::make_pair(selectedGroup, selectedField))
      at = k;
  size_t target;
  if (at == editable.size())
    target = forward ? 0 : editable.size() - 1;
  else if (forward)
    target = at + 1 == editable.size() ? 0 : at + 1;
  else
    target = at == 0 ? editable.size() - 1 : at - 1;
  BeginEditing(editable[target].first, editable[target].second);
}

} // namespace KelvraUI
