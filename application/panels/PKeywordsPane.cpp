//===- application/panels/PKeywordsPane.cpp -------------------------------===//
#include "application/panels/PKeywordsPane.h"

#include <algorithm>
#include <cstdio>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/panels/KeywordEdits.h"
#include "application/panels/KeywordFiles.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PKeywordsList.h"
#include "application/panels/PanelViews.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UsageLogging.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CStaticImage.h"
#include "framework/controls/CStaticText.h"
#include "framework/drawing/CIcon.h"
#include "framework/files/CNavigator.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CObjID;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// These IDs serve two purposes: the Get... methods find the pane's child views by them, and
// HandleCommand and HandleValue compare them with the ID of an incoming message. An ID that no
// longer matches its view makes the lookup return null, and the code then skips that control.
constexpr const char kListID[] = "Kelvra/KeywordsPane/KeywordsList";
constexpr const char kLabelID[] = "Kelvra/KeywordsPane/AssignedKeywordsText";
constexpr const char kFindID[] = "Kelvra/KeywordsPane/LookupEdit";
constexpr const char kLookupID[] = "Kelvra/KeywordsPane/LookupFlyoutMenu";
constexpr const char kPreviousID[] = "Kelvra/KeywordsPane/LookupPreviousButton";
constexpr const char kNextID[] = "Kelvra/KeywordsPane/LookupNextButton";
constexpr const char kNewKeyID[] = "Kelvra/KeywordsPane/NewKeyButton";
constexpr const char kNewSubKeyID[] = "Kelvra/KeywordsPane/NewSubKeyButton";
constexpr const char kDeleteKeyID[] = "Kelvra/KeywordsPane/DeleteKeyButton";
constexpr const char kBusyID[] = "Kelvra/KeywordsPane/BusyIcon";
constexpr const char kMakePersistentID[] = "Kelvra/KeywordsPane/MakePersistent";
constexpr const char kFindKeywordID[] = "Kelvra/KeywordsPane/FindKeyword";
constexpr const char kMenuBase[] = "Kelvra/KeywordsMenu/Base";
constexpr const char kLookupBase[] = "Kelvra/KeywordLookupMenu/Base";
// PrepareKeywordsMenu compares the label's text with this string to tell whether keywords are
// assigned, so both places must convert the same key.
constexpr const char kAssignedLabel[] = "$$$/Kelvra/KeywordsPane/AssignedLabel=Assigned Keywords: ";
constexpr const char kHandler[] = "PKeywordsPane::HandleCommand";
constexpr unsigned long kKeyF3 = 113;


// Takes a string of the form "$$$/path=Text" and returns its display text through ConvertZString.
CString PaneText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// The data pointer is the pane that RestartFindTimer passed when it created the timer. The pane's
// destructor clears the callback, so this does not run on a destroyed pane.
void FindTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                   void* data) {
  static_cast<PKeywordsPane*>(data)->FindTimerFired();
}

// One line of the flyout menu. The index is the command number shared by PKeywordsMenu::Item, the
// enabled table in PrepareKeywordsMenu and the flyout tests in HandleCommand; for a separator it
// is not read.
struct MenuEntry {
  const char* text; ///< null: a separator
  int index;
};

// The command numbers run from 0 to 10 without gaps, and separators do not count. Adding a command
// means raising the 11 in PKeywordsMenu::Item and in the loops of HandleMenu, HandleCommand and
// PrepareKeywordsMenu, and extending the enabled table there.
constexpr MenuEntry kKeywordsMenu[] = {
    {"$$$/Kelvra/Menu/KeywordsTab/NewKey=New Keyword", 0},
    {"$$$/Kelvra/Menu/KeywordsTab/NewSubKey=New Sub Keyword", 1},
    {nullptr, 0},
    {"$$$/Kelvra/Menu/KeywordsTab/Rename=Rename", 2},
    {"$$$/Kelvra/Menu/KeywordsTab/Delete=Delete", 3},
    {nullptr, 0},
    {"$$$/Kelvra/Menu/KeywordsTab/ExpandAll=Expand All", 4},
    {"$$$/Kelvra/Menu/KeywordsTab/CollapseAll=Collapse All", 5},
    {nullptr, 0},
    {"$$$/Kelvra/Menu/KeywordsTab/Find=Find...", 6},
    {nullptr, 0},
    {"$$$/Kelvra/Menu/KeywordsTab/Remove=Remove Keywords", 7},
    {nullptr, 0},
    {"$$$/Kelvra/Menu/KeywordsTab/Import=Import...", 8},
    {"$$$/Kelvra/Menu/KeywordsTab/ClearAndImport=Clear and Import...", 9},
    {"$$$/Kelvra/Menu/KeywordsTab/Export=Export...", 10},
};

// The position in this table is the lookup type: PrepareLookupMenu compares it with GetLookupType,
// and SetLookupType uses it to index kValues. All three must keep the order contains, equals,
// starts with.
constexpr const char* kLookupTexts[] = {
    "$$$/Kelvra/PreferencesDialog/KeywordLookup/Contains=Contains",
    "$$$/Kelvra/PreferencesDialog/KeywordLookup/Equals=Equals",
    "$$$/Kelvra/PreferencesDialog/KeywordLookup/StartsWith=Starts With",
};

// Indexed by ContextItem, so the strings must stay in the same order as the enumerators below.
const char* const kContextIDs[] = {
    "Kelvra/ContextMenu/Keyword/MakePersistent", "Kelvra/ContextMenu/Keyword/NewKey",
    "Kelvra/ContextMenu/Keyword/NewSubKey",      "Kelvra/ContextMenu/Keyword/Rename",
    "Kelvra/ContextMenu/Keyword/DeleteNode",     "Kelvra/ContextMenu/Keyword/Exclude",
    "Kelvra/ContextMenu/Keyword/Include",        "Kelvra/ContextMenu/Keyword/ExpandNode",
    "Kelvra/ContextMenu/Keyword/CollapseNode",   "Kelvra/ContextMenu/Keyword/Search",
};
// HandleCommand scans from kMakePersistent to kSearch to recognise a context command. A new item
// therefore has to lie between these two, with its string at the same position in kContextIDs.
enum ContextItem {
  kMakePersistent,
  kNewKey,
  kNewSubKey,
  kRename,
  kDeleteNode,
  kExclude,
  kInclude,
  kExpandNode,
  kCollapseNode,
  kSearch
};

CItemID ContextID(ContextItem item) { return CItemID(kContextIDs[item]); }

bool Is(const Tarvo::CMessage& message, const char* id) { return message.ID() == CObjID(id); }

void PaneBroadcast(Tarvo::CObjID id) { BroadcastKeywordMessage(KeywordMessage(id)); }

// Maps the stored preference string to a lookup type. Without preferences the value stays empty,
// and an empty or unknown value falls through to "contains", so a result is returned in every
// case.
int32_t LookupTypeFromPreference() {
  CString value;
  if (PPreferences* preferences = GetPreferences())
    preferences->GetString(CString("KeywordLookupType"), value);
  if (value == CString("equal"))
    return kLookupEquals;
  if (value == CString("startswith"))
    return kLookupStartsWith;
  return kLookupContains;
}

} // namespace

// Menus --------------------------------------------------------------------------------------------

PKeywordsMenu::PKeywordsMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/Menu/Keywords"), CItemFlags(16)) {
  for (const MenuEntry& entry : kKeywordsMenu) {
    // A null text marks a separator. The items get this menu as their parent on construction, and
    // no pointer to them is kept here.
    if (entry.text == nullptr)
      new Tarvo::CSeparatorItem(this);
    else
      new Tarvo::CCommandItem(this, PaneText(entry.text), Item(entry.index), CItemFlags(16));
  }
}

// Builds the ID from a base name, the number of commands (11) and the command's index. Message
// handlers rebuild the same ID to compare it, so the three parts must agree wherever an ID is
// made.
CItemID PKeywordsMenu::Item(unsigned long index) { return CItemID(kMenuBase, 11, index); }

KeywordLookupMenu::KeywordLookupMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/Menu/KeywordFind"), CItemFlags(16)) {
  for (unsigned long i = 0; i < 3; ++i)
    new Tarvo::CCommandItem(this, PaneText(kLookupTexts[i]), Item(i), CItemFlags(16));
}

// The same scheme as PKeywordsMenu::Item, with three lookup types, so valid indexes are 0 to 2.
CItemID KeywordLookupMenu::Item(unsigned long index) { return CItemID(kLookupBase, 3, index); }

PKeywordContextMenu::PKeywordContextMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/ContextMenu/Keyword"), CItemFlags(16)) {}

PKeywordContextMenu::~PKeywordContextMenu() { DetachAndDisposeAll(); }

// Rebuilds the menu from scratch for one keyword node. A null node stands for no keyword; then
// only New Keyword, Expand All and Collapse All are included.
void PKeywordContextMenu::Populate(const KeywordNodeRef& k) {
  DetachAndDisposeAll();
  try {
    StContextualMenuFactory factory(this);
    const bool has = static_cast<bool>(k);
    // The null test comes first, so the node is read only when there is one. The include
    // conditions below rely on the same short circuit.
    const bool children = has && k->HasChildren();
    const CItemFlags flags(16);
    auto add = [&](const char* text, ContextItem item, bool separator, bool include) {
      return factory.AddCommand(PaneText(text), ContextID(item), separator, include, flags);
    };
    // Make Persistent is offered only for a keyword that is not yet persistent. The result is
    // passed on as the separator flag of New Keyword, which ties that separator to the entry above
    // it.
    const bool persistent = add("$$$/Kelvra/Menu/KeywordsContext/MakePersistent=Make Persistent",
                                kMakePersistent, false, has && !k->persistent);
    add("$$$/Kelvra/Menu/KeywordsContext/NewKeyword=New Keyword", kNewKey, persistent, true);
    add("$$$/Kelvra/Menu/KeywordsContext/NewSubKeyword=New Sub Keyword", kNewSubKey, false, has);
    add("$$$/Kelvra/Menu/KeywordsContext/Rename=Rename", kRename, true, has);
    add("$$$/Kelvra/Menu/KeywordsContext/Delete=Delete", kDeleteNode, false, has);
    // Exclude and Include cannot both appear, because they test opposite states of the same flag.
    // Exclude also needs children, while Include is offered for an excluded keyword even when it
    // has none, so the flag can still be taken back.
    add("$$$/Kelvra/Menu/KeywordsContext/Exclude=Exclude", kExclude, true,
        children && !k->excluded);
    add("$$$/Kelvra/Menu/KeywordsContext/Include=Include", kInclude, true, has && k->excluded);
    // For a keyword with children just one of Expand All and Collapse All fits its disclosed flag,
    // so each asks for its own separator. With no keyword both are included and act on the whole
    // tree; Collapse All then passes false for its separator and stays grouped with Expand All.
    add("$$$/Kelvra/Menu/KeywordsContext/ExpandAll=Expand All", kExpandNode, true,
        !has || (children && !k->disclosed));
    add("$$$/Kelvra/Menu/KeywordsContext/CollapseAll=Collapse All", kCollapseNode, has,
        !has || (children && k->disclosed));
    add("$$$/Kelvra/Menu/KeywordsContext/Find=Find...", kSearch, true, has);
  } catch (...) {
    // A failure midway leaves an empty menu instead of a partly filled one, and the caller still
    // gets the exception.
    DetachAndDisposeAll();
    throw;
  }
}

// Lookup control -------------------------------------------------------------------------------------

KeywordFindFlyoutPopup::KeywordFindFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CFlyoutPopup(parent, view) {}

KeywordFindFlyoutPopup::~KeywordFindFlyoutPopup() = default;

Tarvo::CViewBuilderBase* KeywordFindFlyoutPopup::GetPaneBuilder() {
  // The builder is a function-local static: it is created on the first call and the returned
  // pointer stays valid afterwards.
  static PanelPaneBuilder<KeywordFindFlyoutPopup> builder("KeywordFindFlyoutPopup");
  return &builder;
}

// Paints the lookup control by hand: a rounded frame, the menu arrow near the left edge and a
// clear mark near the right edge. The two marks sit inside the zones that Click tests, so moving
// one means changing the other.
void KeywordFindFlyoutPopup::Draw(const Tarvo::CRegion&) {
  if (fPane == nullptr || GetPort() == nullptr)
    return;
  CRectL frame;
  GetBounds(frame);
  Draw2DContext context(*GetPort(), frame);
  context.SetFillGray(1.0f, 1.0f);
  context.FillRoundRect(frame, 1);
  context.SetStrokeGray(0.6f, 1.0f);
  context.StrokeRoundRect(frame, 1);
  const long cy = (frame.top + frame.bottom) / 2;
  // Both icons are static, so they are created on the first draw and shared by later ones. An
  // empty icon is replaced by drawn lines below.
  static const Tarvo::CIcon arrow(Tarvo::kIconSetNormalType, "KeywordLookupArrow");
  static const Tarvo::CIcon clear(Tarvo::kIconSetNormalType, "KeywordClearFind");
  if (!arrow.IsEmpty()) {
    context.DrawIconCentered(arrow, frame.left + 11, static_cast<int32_t>(cy), 1.0f);
  } else {
    // Without the image: a small downward triangle.
    context.SetStrokeGray(0.3f, 1.0f);
    // Three lines, each one pixel shorter at both ends than the one above. With frame.left = 0 and
    // cy = 10 they run from x 8 to 14 at y 9, from 9 to 13 at y 10 and from 10 to 12 at y 11,
    // centred on x = 11 like the icon.
    for (int i = 0; i < 3; ++i)
      context.StrokeLine(CPointL(frame.left + 8 + i, static_cast<int32_t>(cy - 1 + i)),
                         CPointL(frame.left + 14 - i, static_cast<int32_t>(cy - 1 + i)));
  }
  // The clear mark depends on whether the find text is empty. This is why ClearFind and
  // FindTextChanged redraw the control when that state changes.
  if (!fPane->GetFindText().IsEmpty()) {
    if (!clear.IsEmpty()) {
      context.DrawIconCentered(clear, frame.right - 10, static_cast<int32_t>(cy), 1.0f);
    } else {
      context.SetStrokeGray(0.4f, 1.0f);
      // The two strokes cross at right - 10, the point where the icon would be centred.
      context.StrokeLine(CPointL(frame.right - 13, static_cast<int32_t>(cy - 3)),
                         CPointL(frame.right - 7, static_cast<int32_t>(cy + 3)));
      context.StrokeLine(CPointL(frame.right - 13, static_cast<int32_t>(cy + 3)),
                         CPointL(frame.right - 7, static_cast<int32_t>(cy - 3)));
    }
  }
}

// Splits the control into two zones. With a frame from x 0 to 100, a click at 82 to 99 clears the
// find text and one at 0 to 19 opens the menu; a click in between does nothing. The last row and
// column of the frame's bounds do not count.
void KeywordFindFlyoutPopup::Click(const Tarvo::CMouseClick& click) {
  CRectL frame;
  GetBounds(frame);
  const CPointL p = click.Where();
  const bool inHeight = p.y >= frame.top && p.y <= frame.bottom - 1;
  if (inHeight && p.x >= frame.right - 18 && p.x <= frame.right - 1) {
    if (fPane != nullptr)
      fPane->ClearFind();
    return;
  }
  // The base class handles the click only when a menu is attached and the control is active and
  // enabled. The pane's destructor detaches the menu.
  if (inHeight && p.x >= frame.left && p.x <= frame.left + 19 && Menu() != nullptr &&
      IsActive() && IsEnabled())
    Tarvo::CFlyoutPopup::Click(click);
}

bool KeywordFindFlyoutPopup::IsPressLocation(const CPointL& point) const {
  CRectL frame;
  GetBounds(frame);
  return point.x >= frame.left && point.x <= frame.left + 16 && point.y >= frame.top &&
         point.y <= frame.bottom;
}

void KeywordFindFlyoutPopup::CalcPopupLocation(const CRectL& rect, CPointL& point, double& menuX,
                                               double& menuY) const {
  // Anchors the menu at the lower left corner of the control, with no further offset.
  point = CPointL(rect.left, rect.bottom);
  menuX = 0;
  menuY = 0;
}

bool KeywordFindFlyoutPopup::PassMenu(const Tarvo::CMenuMessage& message) {
  // The control has no menu logic of its own: menu updates and commands go to the pane, which
  // knows the lookup type. Once the pane has detached itself, fPane is null and the message is
  // reported as not handled.
  return fPane != nullptr && fPane->HandleMenu(message);
}

bool KeywordFindFlyoutPopup::PassCommand(const Tarvo::CCommandMessage& message) {
  return fPane != nullptr && fPane->HandleCommand(message);
}

// The pane -----------------------------------------------------------------------------------------

PKeywordsPane::PKeywordsPane(Tarvo::CView& parent, Tarvo::CExpressView& view,
                             PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel), fBusy([this] { return GetBusyIcon(); }, nullptr) {}

// Undoes what InitializeView and RestartFindTimer set up. Preferences, the keyword broadcaster,
// the lookup control and the timer each hold a raw pointer to this pane, and each link is cut
// before the pane's memory goes away.
PKeywordsPane::~PKeywordsPane() {
  PPreferences::RemoveListener(this);
  // The keyword listener is added only if the list was found in InitializeView, so the flag
  // decides whether there is anything to remove.
  if (fListening)
    RemoveKeywordListener(this);
  if (KeywordFindFlyoutPopup* popup = GetLookupControl()) {
    // The control was given a raw pointer to fLookupMenu, which is destroyed along with this
    // pane's members after the destructor body, so it has to let go of the menu first.
    popup->SetMenu(nullptr);
    popup->SetPane(nullptr);
  }
  // The callback is cleared before the timer is released, so that a late tick cannot reach
  // FindTimerProc with this pane's pointer.
  if (fFindTimer)
    fFindTimer->ClearCallback();
  fFindTimer.reset();
}

Tarvo::CViewBuilderBase* PKeywordsPane::GetPaneBuilder() {
  static TabPaneBuilder<PKeywordsPane, &PBrowserTabHub::GetKeywordsPanel> builder("PKeywordsPane");
  return &builder;
}

PKeywordsPane* FindKeywordsPane(const BrowserWindow& window) {
  // Goes through the window's keyword list, so a window in which no list is found gives null.
  if (PKeywordsList* list = FindKeywordsList(window))
    return list->GetKeywordsPane();
  return nullptr;
}

// Accepts any pane: the cast gives null for other kinds, and the call then does nothing. An edit
// is ended only if one is open in the list.
void FinishKeywordEditing(Tarvo::CPane& pane) {
  auto* keywords = dynamic_cast<PKeywordsPane*>(&pane);
  PKeywordsList* list = keywords != nullptr ? keywords->GetKeywordsList() : nullptr;
  if (list != nullptr && list->IsEditing())
    list->EndEditing(nullptr, false);
}

BrowserWindow* PKeywordsPane::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

PKeywordsList* PKeywordsPane::GetKeywordsList() const {
  // The child views are searched for on each call and not cached, so no stale pointer is kept. The
  // result is null when the view is absent or of another type, and callers test for that.
  return dynamic_cast<PKeywordsList*>(FindChildPane(CObjID(kListID), true));
}

Tarvo::CEditString* PKeywordsPane::GetFindField() const {
  return dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kFindID), true));
}

Tarvo::CStaticText* PKeywordsPane::GetAssignedLabel() const {
  return dynamic_cast<Tarvo::CStaticText*>(FindChildPane(CObjID(kLabelID), true));
}

KeywordFindFlyoutPopup* PKeywordsPane::GetLookupControl() const {
  return dynamic_cast<KeywordFindFlyoutPopup*>(FindChildPane(CObjID(kLookupID), true));
}

Tarvo::CStaticImage* PKeywordsPane::GetBusyIcon() const {
  return dynamic_cast<Tarvo::CStaticImage*>(FindChildPane(CObjID(kBusyID), true));
}

// Connects the pane to its child views, once the base class has done its own initialization. What
// is registered here is taken back in the destructor.
void PKeywordsPane::InitializeView() {
  UpdateLabelColor();
  PBrowserTabPane::InitializeView();
  UpdateButtons();
  if (GetKeywordsList() != nullptr) {
    AddKeywordListener(this);
    fListening = true;
  }
  PPreferences::AddListener(this);
  // The pane owns the lookup menu; the control only borrows it. The menu must therefore exist
  // before SetMenu and outlive the control's use of it.
  fLookupMenu = std::make_unique<KeywordLookupMenu>();
  if (KeywordFindFlyoutPopup* popup = GetLookupControl()) {
    popup->SetPane(this);
    popup->SetMenu(fLookupMenu.get());
    popup->Show();
  }
  if (Tarvo::CEditString* field = GetFindField()) {
    field->SetFont(GetPanelItemTextStyle(false).font);
    // Enter and the function keys have a meaning for the pane while this field is the target:
    // HandleReturn toggles or adds keywords, and F3 steps through the matches. The field is told
    // to ignore them so that it does not act on them itself.
    field->SetIgnoreEnter(true);
    field->SetIgnoreFKeys(true);
  }
  // Starts with the bare label, which PrepareKeywordsMenu reads as "no keywords assigned".
  SetAssignedKeywords(CString());
}

void PKeywordsPane::DoShow() {
  PBrowserTabPane::DoShow();
  // The list is recalculated on each show, after the base class has shown the pane, so that it
  // does not start from an older selection.
  if (PKeywordsList* list = GetKeywordsList())
    list->Recalculate();
}

bool PKeywordsPane::HandleOther(const Tarvo::CMessage& message) {
  // Keyword notices reach the pane too; the list acts on them.
  if (dynamic_cast<const KeywordMessage*>(&message) != nullptr)
    return true;
  return PBrowserTabPane::HandleOther(message);
}

// Labels and buttons ---------------------------------------------------------------------------------

void PKeywordsPane::UpdateLabelColor() {
  Tarvo::CStaticText* label = GetAssignedLabel();
  if (label == nullptr)
    return;
  // The colour is set on a local font, which then goes back to the label. SetAssignedKeywords
  // repeats this with each new text, so a change between dark and light interface is picked up
  // there as well.
  Tarvo::CFont font = label->Font();
  font.SetForeground(Tarvo::CColor(IsUIDark() ? 0xffffffffu : 0xff000000u));
  label->SetFont(font, false);
}

void PKeywordsPane::SetAssignedKeywords(const CString& summary) {
  UpdateLabelColor();
  if (Tarvo::CStaticText* label = GetAssignedLabel())
    label->SetText(CString(PaneText(kAssignedLabel), summary), false);
}

CString PKeywordsPane::GetAssignedText() const {
  Tarvo::CStaticText* label = GetAssignedLabel();
  return label != nullptr ? label->Text() : CString();
}

void PKeywordsPane::SetButtonEnabled(const char* id, bool enabled) {
  // A button that is not in the view is skipped silently.
  if (Tarvo::CView* button = FindChildPane(CObjID(id), true))
    button->SetAble(enabled);
}

// Sets the buttons from the current row and the last search. New Keyword works without a row,
// since it can add at the root, while the sub keyword and delete buttons need one.
void PKeywordsPane::UpdateButtons() {
  PKeywordsList* list = GetKeywordsList();
  const bool current = list != nullptr && list->GetCurrentItem() != nullptr;
  SetButtonEnabled(kNewKeyID, true);
  SetButtonEnabled(kNewSubKeyID, current);
  SetButtonEnabled(kDeleteKeyID, current);
  // Stepping needs both a find text and at least one match. fMatchesFound comes from the last
  // FindTimerFired, which calls this method after storing it.
  const bool stepping = !GetFindText().IsEmpty() && fMatchesFound;
  SetButtonEnabled(kPreviousID, stepping);
  SetButtonEnabled(kNextID, stepping);
}

// Enables one flyout command according to the current keyword and the label. With no current
// keyword, New Keyword, Import, Clear and Import and Export are enabled, while New Sub Keyword,
// Rename, Delete and Find are not.
void PKeywordsPane::PrepareKeywordsMenu(const Tarvo::CMenuMessage& message) {
  PKeywordsList* list = GetKeywordsList();
  const KeywordNodeRef c = list != nullptr ? list->GetCurrentKeywordNode() : KeywordNodeRef();
  const bool p = c && c->persistent;
  // Expand All and Collapse All act on the whole tree, so they depend on the root having children
  // and not on the current row.
  const bool r = GetKeywordRoot()->HasChildren();
  // Any text beyond the bare label means that the selection has keywords, which enables Remove
  // Keywords.
  const bool a = GetAssignedText() != PaneText(kAssignedLabel);
  // One entry for each command number from 0 to 10, in the order of kKeywordsMenu. A keyword that
  // is not persistent can be neither renamed, deleted nor given sub keywords from this menu.
  const bool enabled[] = {!c || p, c && p, p, p, r, r, static_cast<bool>(c), a, true, true, true};
  for (unsigned long i = 0; i < 11; ++i)
    if (message.ID() == PKeywordsMenu::Item(i))
      message.SetEnabled(enabled[i]);
}

// Read from the preference on each call; the pane keeps no copy that could get out of step.
int32_t PKeywordsPane::GetLookupType() const { return LookupTypeFromPreference(); }

void PKeywordsPane::PrepareLookupMenu(const Tarvo::CMenuMessage& message) {
  for (unsigned long i = 0; i < 3; ++i)
    if (message.ID() == KeywordLookupMenu::Item(i)) {
      message.SetEnabled(true);
      message.SetChecked(static_cast<int32_t>(i) == GetLookupType());
    }
}

// Stores the new type and searches again if there is text to find. Choosing the current type
// leaves the preference and the timer alone.
void PKeywordsPane::SetLookupType(int32_t type) {
  if (type == GetLookupType())
    return;
  // These strings must match the ones LookupTypeFromPreference reads back. Type 2, for example, is
  // stored as "startswith". The range test below guards the index into this table.
  static const char* const kValues[] = {"contains", "equal", "startswith"};
  if (type < 0 || type > 2)
    return;
  if (PPreferences* preferences = GetPreferences())
    preferences->SetString(CString("KeywordLookupType"), CString(kValues[type]));
  if (!GetFindText().IsEmpty())
    RestartFindTimer();
}

// Messages -----------------------------------------------------------------------------------------

bool PKeywordsPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  // Handles the two menus whose item IDs the pane builds itself; other menu messages go to the
  // base class.
  for (unsigned long i = 0; i < 11; ++i)
    if (message.ID() == PKeywordsMenu::Item(i)) {
      PrepareKeywordsMenu(message);
      return true;
    }
  for (unsigned long i = 0; i < 3; ++i)
    if (message.ID() == KeywordLookupMenu::Item(i)) {
      PrepareLookupMenu(message);
      return true;
    }
  return PBrowserTabPane::HandleMenu(message);
}

// Opens or closes a node and then has the list bring its rows in line. A null node or a missing
// list makes this a no-op.
void PKeywordsPane::Expand(const KeywordNodeRef& node, bool open) {
  PKeywordsList* list = GetKeywordsList();
  if (!node || list == nullptr)
    return;
  node->SetDisclosed(open, true);
  // Writing the flag directly leaves this node itself at the requested state after the call; the
  // context menu reads the same flag to choose between Expand All and Collapse All.
  node->disclosed = open;
  list->ApplyDisclosure();
}

// One dispatcher for the flyout menu, the lookup menu, the context menu and the buttons. It first
// works out the source of the command, passes foreign commands to the base class, logs its own and
// then runs one branch.
bool PKeywordsPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  PKeywordsList* list = GetKeywordsList();
  const CObjID id = message.ID();
  // Stays -1 when the command is not from the flyout menu; otherwise it holds the command number
  // from 0 to 10.
  int flyout = -1;
  for (unsigned long i = 0; i < 11; ++i)
    if (id == PKeywordsMenu::Item(i))
      flyout = static_cast<int>(i);
  int lookup = -1;
  for (unsigned long i = 0; i < 3; ++i)
    if (id == KeywordLookupMenu::Item(i))
      lookup = static_cast<int>(i);
  // Handled before the list test, because a change of lookup type only needs the preference.
  if (lookup >= 0) {
    LogCommandEventWithID(message, CObjID(KeywordLookupMenu::Item(0)), kHandler);
    SetLookupType(lookup);
    return true;
  }
  auto isContext = [&](ContextItem item) { return id == CObjID(ContextID(item)); };
  // Flyout commands are logged together with the ID of item 0, the base from which their own IDs
  // are counted; other commands are logged by themselves.
  auto log = [&] {
    if (flyout >= 0)
      LogCommandEventWithID(message, CObjID(PKeywordsMenu::Item(0)), kHandler);
    else
      LogCommandEvent(message, kHandler);
  };
  const bool needsList =
      flyout >= 0 || Is(message, kNewKeyID) || Is(message, kNewSubKeyID) ||
      Is(message, kDeleteKeyID) || Is(message, kMakePersistentID) ||
      Is(message, kFindKeywordID) || Is(message, kPreviousID) || Is(message, kNextID);
  bool context = false;
  for (int i = kMakePersistent; i <= kSearch; ++i)
    context = context || isContext(static_cast<ContextItem>(i));
  // Without a list the pane's own commands are reported as not handled and are not logged.
  if ((needsList || context) && list == nullptr)
    return false;
  if (!needsList && !context)
    return PBrowserTabPane::HandleCommand(message);
  log();
  const KeywordNodeRef current = list->GetCurrentKeywordNode();
  if (flyout == 0 || isContext(kNewKey) || Is(message, kNewKeyID)) {
    NewKeyword();
  } else if (flyout == 1 || isContext(kNewSubKey) || Is(message, kNewSubKeyID)) {
    NewSubKeyword();
  } else if (flyout == 2 || isContext(kRename)) {
    list->StartRenameCommand();
  } else if (flyout == 3 || isContext(kDeleteNode)) {
    // Delete from a menu does not delete here. It posts the delete button's command to this pane,
    // and the deletion runs in the next branch when that message arrives, so menu and button share
    // one path.
    Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, CObjID(kDeleteKeyID)), this,
                               Tarvo::CMessageEvent::kRouteTarget, 1);
  } else if (Is(message, kDeleteKeyID)) {
    list->DeleteCurrentKeyword(true);
  } else if (isContext(kMakePersistent)) {
    // Posted back to the pane in the same way as Delete. The current keyword is read again when
    // the posted command is handled.
    Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, CObjID(kMakePersistentID)), this,
                               Tarvo::CMessageEvent::kRouteTarget, 1);
  } else if (Is(message, kMakePersistentID)) {
    if (current)
      MakeKeywordPersistent(list, current);
  } else if (isContext(kExclude) || isContext(kInclude)) {
    if (current) {
      // For Include the test is false, so one assignment covers both commands. The change is
      // marked for saving and the rows are redrawn, because the flag alone would do neither.
      current->excluded = isContext(kExclude);
      SetKeywordsNeedSaving(true);
      list->RedrawView(false);
    }
  } else if (flyout == 4 || flyout == 5) {
    // The flyout commands act on the whole tree; the context commands below act on the current
    // keyword and fall back to the root when there is none.
    Expand(GetKeywordRoot(), flyout == 4);
  } else if (isContext(kExpandNode) || isContext(kCollapseNode)) {
    Expand(current ? current : GetKeywordRoot(), isContext(kExpandNode));
  } else if (flyout == 6 || isContext(kSearch)) {
    Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, CObjID(kFindKeywordID)), this,
                               Tarvo::CMessageEvent::kRouteTarget, 127);
  } else if (Is(message, kFindKeywordID)) {
    OpenSearchDialog();
  } else if (flyout == 7) {
    RemoveAllKeywords();
  } else if (flyout == 8 || flyout == 9) {
    // Command 9 is Clear and Import, which passes true for replace; command 8 passes false.
    ImportKeywords(flyout == 9);
  } else if (flyout == 10) {
    ExportKeywords();
  } else if (Is(message, kPreviousID)) {
    FindPrevious();
  } else if (Is(message, kNextID)) {
    FindNext();
  }
  // Reached for each recognised command, even if its branch found nothing to do, so the command
  // does not travel further.
  return true;
}

bool PKeywordsPane::HandleValue(const Tarvo::CValueMessage& message) {
  // Only the find field's value messages are of interest here.
  if (message.ID() == CObjID(kFindID)) {
    FindTextChanged(message);
    return true;
  }
  return PBrowserTabPane::HandleValue(message);
}

bool PKeywordsPane::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  PKeywordsList* list = GetKeywordsList();
  // Static, so the shortcut text is converted once, on the first key message.
  static const Tarvo::CKeyCommand rename(
      PaneText("$$$/Kelvra/Shortcut/BrowserWindow/RenameMode=F2"));
  if (message.MatchesKeyCommand(rename, false)) {
    if (list == nullptr)
      return false;
    list->StartRenameCommand();
    return true;
  }
  // HandleReturn returns false unless the find field is the target, so Enter elsewhere is reported
  // as not handled.
  if (message.IsOK())
    return HandleReturn();
  if (list != nullptr && (message.MatchesKey(143) || message.MatchesKey(142))) {
    if (list->HandleKeyNavigation(message)) {
      // After the user has moved by key, the current row is no longer a search result. Without
      // this reset, Enter in the find field would toggle that row instead of adding the typed
      // text.
      list->SetFindHighlight(false);
      list->BecomeBullseye(false);
      return true;
    }
    return false;
  }
  if (message.MatchesKey(kKeyF3)) {
    // Only these four modifiers are compared; other flag bits are masked out. F3 alone goes
    // forward, Shift+F3 goes back, and other combinations fall through to the base class.
    const uint32_t modifiers = message.Modifiers().Flags() &
                               (Tarvo::CKeyboardMod::kCommand | Tarvo::CKeyboardMod::kOption |
                                Tarvo::CKeyboardMod::kControl | Tarvo::CKeyboardMod::kShift);
    if (modifiers == 0) {
      FindNext();
      return true;
    }
    if (modifiers == Tarvo::CKeyboardMod::kShift) {
      FindPrevious();
      return true;
    }
  }
  return PBrowserTabPane::HandleKeyboard(message);
}

// Find ---------------------------------------------------------------------------------------------

CString PKeywordsPane::GetFindText() const {
  Tarvo::CEditString* field = GetFindField();
  return field != nullptr ? field->GetString() : CString();
}

// Empties the field and the remembered text, redraws the control so that its clear mark goes away,
// and restarts the timer so that the list's match marks are worked out again for the empty text.
void PKeywordsPane::ClearFind() {
  if (Tarvo::CEditString* field = GetFindField())
    field->SetString(CString(), false, false);
  fFindText = CString();
  if (KeywordFindFlyoutPopup* popup = GetLookupControl())
    popup->RedrawView(false);
  RestartFindTimer();
}

void PKeywordsPane::FindTextChanged(const Tarvo::CValueMessage& message) {
  if (message.Kind() != Tarvo::kValue_Changed && message.Kind() != Tarvo::kValue_Stepped)
    return;
  const CString text = GetFindText();
  // A redraw is needed only when the text changes between empty and not empty, since only then
  // does the clear mark appear or vanish. Going from "" to "a" redraws the control; going from "a"
  // to "ab" does not.
  if (text.IsEmpty() != fFindText.IsEmpty())
    if (KeywordFindFlyoutPopup* popup = GetLookupControl())
      popup->RedrawView(false);
  fFindText = text;
  RestartFindTimer();
}

// Delays the search until typing pauses. Each change resets the interval, so several quick
// keystrokes lead to one search after the last of them. The timer is created on first use and then
// reused.
void PKeywordsPane::RestartFindTimer() {
  if (!fFindTimer)
    fFindTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.2), &FindTimerProc, this,
                                                 GetWindow());
  fFindTimer->ResetTime();
  if (!fFindTimer->IsTicking())
    fFindTimer->StartTicking();
}

void PKeywordsPane::FindTimerFired() {
  // Stopping the timer first makes it fire once per pause; RestartFindTimer starts it again after
  // the next change.
  if (fFindTimer)
    fFindTimer->StopTicking();
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  const CString text = GetFindText();
  // The result must be stored before UpdateButtons runs, because that decides from it whether the
  // previous and next buttons work.
  fMatchesFound = list->MarkFindMatches(text, GetLookupType());
  list->FindNext(text, true, GetLookupType());
  list->RedrawView(false);
  UpdateButtons();
}

void PKeywordsPane::FindNext() {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  const CString text = GetFindText();
  // The first try passes false. If it finds nothing, the second passes true, the same value
  // FindTimerFired uses for a fresh search, so stepping goes on from there instead of stopping at
  // the last match.
  if (!list->FindNext(text, false, GetLookupType()))
    list->FindNext(text, true, GetLookupType());
  list->RedrawView(false);
}

void PKeywordsPane::FindPrevious() {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  const CString text = GetFindText();
  // The same two tries as in FindNext, in the other direction.
  if (!list->FindPrevious(text, false, GetLookupType()))
    list->FindPrevious(text, true, GetLookupType());
  list->RedrawView(false);
}

// Commands -----------------------------------------------------------------------------------------

std::vector<CString> SplitKeywordText(const CString& text) {
  // Splits at commas and semicolons and trims each piece. " red, blue;;x" gives "red", "blue", ""
  // and "x". Empty pieces are kept, so callers must skip them, and an empty text gives one empty
  // piece, so the result has at least one element.
  std::string bytes = text.UTF8String();
  // Working on bytes does not break UTF-8 text, because bytes of a multibyte character are never
  // equal to an ASCII comma or semicolon.
  std::replace(bytes.begin(), bytes.end(), ',', ';');
  std::vector<CString> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find(';', start);
    std::string piece = bytes.substr(start, end == std::string::npos ? std::string::npos
                                                                     : end - start);
    // Only spaces and tabs are trimmed. If the piece holds nothing else, no first position is
    // found and an empty string is added.
    const std::size_t first = piece.find_first_not_of(" \t");
    const std::size_t last = piece.find_last_not_of(" \t");
    pieces.push_back(first == std::string::npos
                         ? CString()
                         : CString::FromUTF8(piece.substr(first, last - first + 1)));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return pieces;
}

CString KeywordExportFileName(const CString& typed) {
  // Any dot in the name counts as an extension: "animals" becomes "animals.txt", while
  // "animals.v2" stays as typed.
  if (typed.UTF8String().find('.') != std::string::npos)
    return typed;
  return CString::FromUTF8(typed.UTF8String() + ".txt");
}

// Adds keywords on the level of the current row, using the find text as the name. Text with a
// separator creates several keywords at once; otherwise a single one is created.
void PKeywordsPane::NewKeyword() {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  // The new keyword goes under the parent of the current node. Without a row, a node or a parent
  // it goes under the root.
  KeywordItem* row = list->GetCurrentItem();
  KeywordNodeRef parent = row != nullptr && row->GetNode() && row->GetNode()->parent
                              ? row->GetNode()->parent
                              : GetKeywordRoot();
  // Looked up again for each name, because adding a keyword can change the current row and with it
  // the level to be checked.
  auto siblings = [&]() -> Tarvo::CListSheetNode* {
    KeywordItem* current = list->GetCurrentItem();
    return current != nullptr ? current->GetParent() : list->GetRoot();
  };
  const CString text = GetFindText();
  const std::vector<CString> pieces = SplitKeywordText(text);
  if (pieces.size() > 1) {
    for (const CString& piece : pieces)
      if (!piece.IsEmpty() && list->CheckNameConflict(piece, siblings(), false) == 0)
        list->NewKeyword(parent, piece, false, true);
    // An edit still open after the additions is closed before the children are sorted and the list
    // is told to rebuild.
    if (list->IsEditing())
      list->EndEditing(nullptr, false);
    parent->SortChildren();
    if (Tarvo::CEditString* field = GetFindField())
      field->SetString(CString(), false, false);
    fFindText = CString();
    list->SetFindHighlight(false);
    PaneBroadcast(KeywordNotes::ListRebuild());
    return;
  }
  // A name that conflicts is dropped, not reported: the keyword is then created with an empty
  // name. The text was fetched before ClearFind empties the field.
  const CString name = list->CheckNameConflict(text, siblings(), false) == 0 ? text : CString();
  ClearFind();
  list->NewKeyword(parent, name, false, true);
}

// Works like NewKeyword, but one level deeper: the current keyword itself becomes the parent, or
// the root if there is no row.
void PKeywordsPane::NewSubKeyword() {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  KeywordItem* row = list->GetCurrentItem();
  KeywordNodeRef parent = row != nullptr && row->GetNode() ? row->GetNode() : GetKeywordRoot();
  // A row is itself a list node whose children are the sub keywords, so it can be passed straight
  // to the conflict check.
  Tarvo::CListSheetNode* children = row != nullptr ? static_cast<Tarvo::CListSheetNode*>(row)
                                                   : list->GetRoot();
  const CString text = GetFindText();
  const std::vector<CString> pieces = SplitKeywordText(text);
  if (pieces.size() > 1) {
    for (const CString& piece : pieces) {
      // The parent's row is looked up for each piece, so the check sees the rows as they stand
      // after the previous addition. If the parent has no row, the list's root is used.
      Tarvo::CListSheetNode* under = list->FindItemForNode(parent);
      if (under == nullptr)
        under = list->GetRoot();
      if (!piece.IsEmpty() && list->CheckNameConflict(piece, under, false) == 0)
        list->NewKeyword(parent, piece, true, false);
    }
    // Sorting comes after the last addition and before the rebuild message, so the rows are
    // rebuilt in sorted order.
    parent->SortChildren();
    ClearFind();
    PaneBroadcast(KeywordNotes::ListRebuild());
    return;
  }
  const CString name = list->CheckNameConflict(text, children, false) == 0 ? text : CString();
  ClearFind();
  list->NewKeyword(parent, name, true, true);
}

// Enter means one of two things. While a search result is highlighted, it toggles that keyword;
// otherwise the typed text is added to the selected nodes. In both cases the field is cleared for
// the next entry.
bool PKeywordsPane::HandleReturn() {
  PKeywordsList* list = GetKeywordsList();
  Tarvo::CEditString* field = GetFindField();
  if (list == nullptr || field == nullptr || !field->IsTarget())
    return false;
  if (list->IsFindHighlight()) {
    if (KeywordItem* row = list->GetCurrentItem())
      row->ToggleKeyword();
  } else {
    ApplyTypedKeywords();
  }
  ClearFind();
  return true;
}

// Filters the list's nodes down to those that can take keywords: metadata can be set, the node is
// not write protected and no external edit is running. The result is empty if there is no list.
std::vector<boost::shared_ptr<KelvraCore::KelvraNode>> PKeywordsPane::WritableNodes() const {
  std::vector<boost::shared_ptr<KelvraCore::KelvraNode>> nodes;
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return nodes;
  for (const auto& node : list->GetNodes())
    if (node && NodeCanSetXmp(node, CoreArgHandle()) == 1 &&
        NodeIsWriteProtected(node, CoreArgHandle()) == 0 &&
        NodeIsExternalEditInProgress(node, CoreArgHandle()) == 0)
      nodes.push_back(node);
  return nodes;
}

// Adds each typed piece to each writable node. Existing keywords are not cleared here, unlike in
// SetSelectionKeywords. The commit is scheduled once, after all nodes are done.
void PKeywordsPane::ApplyTypedKeywords() {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  const std::vector<CString> pieces = SplitKeywordText(GetFindText());
  for (const auto& node : WritableNodes()) {
    for (const CString& piece : pieces)
      if (!piece.IsEmpty())
        KeywordEdits(GetBrowserWindow())
            .AddKeyword(node, piece, CString(), false, CString(), false);
    list->Recalculate();
  }
  KeywordEdits(GetBrowserWindow()).ScheduleCommit(GetBrowserWindow());
}

// Replaces the keywords of the writable nodes with the given ones. An empty text leaves no pieces
// and so clears the keywords, which is what RemoveAllKeywords uses it for.
void PKeywordsPane::SetSelectionKeywords(const CString& text) {
  PKeywordsList* list = GetKeywordsList();
  if (list == nullptr)
    return;
  std::vector<CString> pieces;
  for (const CString& piece : SplitKeywordText(text))
    if (!piece.IsEmpty())
      pieces.push_back(piece);
  // Builds one normalised text: "red,blue; " becomes "red; blue". The separator is added only once
  // there is something before it.
  std::string joined;
  for (const CString& piece : pieces)
    joined += (joined.empty() ? "" : "; ") + piece.UTF8String();
  for (const auto& node : WritableNodes()) {
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    // A node whose metadata cannot be fetched is skipped as a whole, so neither its lists nor its
    // properties are changed.
    if (!node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(),
                           KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited) ||
        !metadata)
      continue;
    const KelvraCore::Metadata::ValueList list(pieces.begin(), pieces.end());
    // The same flat list goes into both keyword lists of the metadata object, and the joined text
    // is then written to both properties below, so the four places agree.
    metadata->SetKeywords(list);
    metadata->SetHierarchicalKeywords(list);
    KeywordEdits(GetBrowserWindow())
        .SetProperty(node, CString(KelvraCore::kNS_HierarchicalKeywords),
                     CString("hierarchicalSubject"), CString::FromUTF8(joined));
    KeywordEdits(GetBrowserWindow())
        .SetProperty(node, CString(KelvraCore::kNS_Tessaline), CString("Keywords"),
                     CString::FromUTF8(joined));
    if (PKeywordsList* keywords = GetKeywordsList())
      keywords->Recalculate();
  }
  KeywordEdits(GetBrowserWindow()).ScheduleCommit(GetBrowserWindow());
}

void PKeywordsPane::RemoveAllKeywords() {
  AlertRequest request;
  request.message = PaneText("$$$/Kelvra/Keywords/KeywordPane/RemoveKeywords=Are you sure you "
                              "want to remove all keywords from the current selection?");
  request.style = 2;
  // The key identifies this alert for its "don't show again" choice. The keywords are cleared only
  // if the alert call returns true.
  request.key = "DNSAKeywordClearKeywords";
  if (ShowDontShowAgainAlert(request))
    SetSelectionKeywords(CString());
}

void PKeywordsPane::ExportKeywords() {
  Tarvo::CSaveFile dialog(GetExecutable(), Tarvo::CFlags<unsigned long>(0), 0x4F536967);
  dialog.SetTitle(PaneText("$$$/Kelvra/KeywordsPane/ExportKeywords=Export Keywords"));
  const Tarvo::CFileType text(PaneText("$$$/Kelvra/KeywordsPane/Text=Text"), 0x54455854, 0,
                              0x74787400);
  const Tarvo::CFileType all(PaneText("$$$/Kelvra/KeywordsPane/AllFiles=All Files"),
                             Tarvo::CFileType::kAnyType, 0, 0);
  dialog.AddType(text);
  dialog.AddType(all);
  Tarvo::CDirectory folder;
  CString name;
  bool replacing = false;
  // Leaving the dialog without a choice ends the export before anything is written.
  if (!dialog.SaveFile(all, folder, name, replacing))
    return;
  CString path;
  folder.GetPath(path);
  // The folder and the file name are passed separately; the name gets ".txt" only if it has no
  // dot.
  ExportKeywordsText(path.UTF8String(), KeywordExportFileName(name));
}

void PKeywordsPane::ImportKeywords(bool replace) {
  Tarvo::COpenFile dialog(GetExecutable(), Tarvo::CFlags<unsigned long>(0), 0x4F536967);
  dialog.SetTitle(PaneText("$$$/Kelvra/KeywordsPane/ImportKeywords=Import Keywords"));
  dialog.AddType(Tarvo::CFileType(PaneText("$$$/Kelvra/KeywordsPane/Text=Text"), 0x54455854, 0,
                                  0x74787400));
  try {
    // Starting at the desktop is only a convenience: without a desktop node or path the dialog's
    // own default is kept, and an exception here does not stop the import.
    if (KelvraCore::KelvraNodeRef desktop = KelvraCore::KelvraNode::GetDesktopNode()) {
      const std::string path = desktop->GetFilePath().UTF8String();
      if (!path.empty())
        dialog.SetDefaultDirectory(Tarvo::CDirectory(CString::FromUTF8(path)));
    }
  } catch (...) {
    // The dialog opens at its default place.
  }
  Tarvo::CFile file;
  if (!dialog.SelectFile(file))
    return;
  CString path;
  file.GetPath(path);
  // With replace set this is Clear and Import. The rebuild message follows the import, so that
  // listening lists show the new keywords.
  ImportKeywordsText(path.UTF8String(), replace);
  PaneBroadcast(KeywordNotes::ListRebuild());
}

// Opens the search for the current keyword's name. Without a list, a browser window or a current
// keyword nothing happens.
void PKeywordsPane::OpenSearchDialog() {
  PKeywordsList* list = GetKeywordsList();
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  if (list == nullptr || window == nullptr)
    return;
  const KeywordNodeRef keyword = list->GetCurrentKeywordNode();
  if (!keyword)
    return;
  window->WindowCommands().OpenKeywordSearch(*window, keyword->name);
}

} // namespace KelvraUI
