//===- application/dialogs/PPreferencesOpenersList.cpp --------------------===//
#include "application/dialogs/PPreferencesOpenersList.h"

#include <algorithm>
#include <cstdio>

#include "application/content/Draw2DContext.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "core/services/FileOpeners.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/files/CVolEntry.h"
#include "framework/files/CNavigator.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using KelvraCore::Opener;
using KelvraCore::OpenerList;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Lists file types with the application that opens each, and lets the user pick another from a
// menu. The list works on fEntries, a copy of the shared OpenerAssociations taken at construction;
// rows hold an index into it and a finished label. A click on a row's right part brings up the
// menu, HandleCommand turns the chosen item into a path, and ChooseApplication marks the entry
// changed and the list dirty. Nothing goes further until CommitChanges sets the associations and
// saves the shared list. ResetAssociations is the exception: it acts at once and drops pending
// choices.
constexpr char kBrowseID[] = "Kelvra/ContextMenu/Openers/Browse";

// Splits at spaces and drops empty parts, so "jpg  jpeg " with its double and trailing space gives
// "jpg" and "jpeg". Empty text gives an empty list.
std::vector<CString> SplitExtensions(const CString& text) {
  std::vector<CString> out;
  std::string all = text.UTF8String();
  size_t start = 0;
  // The comparison includes the end: after a trailing space start equals the size, where substr
  // still returns an empty string, and the loop then stops because no space is found.
  while (start <= all.size()) {
    const size_t space = all.find(' ', start);
    const std::string part = all.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (!part.empty())
      out.push_back(CString::FromUTF8(part));
    if (space == std::string::npos)
      break;
    start = space + 1;
  }
  return out;
}

/// The chosen application of an association, else its known one.
Opener* AssociatedOpener(const OpenerAssociation& entry) {
  // A stored path counts only while it leads to an opener that has a path; otherwise the lookup
  // falls back to the known name.
  if (!entry.appPath.IsEmpty())
    if (Opener* opener = KelvraCore::GetOpenerForPath(entry.appPath); opener != nullptr && opener->HasPath())
      return opener;
  return entry.appName.IsEmpty() ? nullptr : KelvraCore::FindKnownOpener(entry.appName);
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  auto lower = [](std::string s) {
    // Lowers ASCII letters alone and leaves bytes from 128 up as they are, so UTF-8 sequences are
    // not broken. Taking unsigned char keeps negative values out of tolower.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c < 128 ? std::tolower(c) : c; });
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

/// What a row shows for its application; false when the row is left out.
bool RowLabel(const OpenerAssociation& entry, bool hideUnknown, CString& label) {
  if (Opener* opener = AssociatedOpener(entry)) {
    label = PPreferencesOpenersList::ApplicationLabel(*opener);
    return true;
  }
  const std::vector<CString> extensions = SplitExtensions(entry.extensions);
  const CString none = Localised("$$$/Kelvra/PreferencesDialog/OpenersList/None=None");
  if (extensions.empty())
    return false;
  // With a single extension there are no defaults to compare. A null list leaves the row out,
  // while an empty one shows None unless unknown types are hidden.
  if (extensions.size() == 1) {
    OpenerList* list = KelvraCore::GetOpenersForExtension(extensions.front());
    if (list == nullptr)
      return false;
    if (list->empty()) {
      label = none;
      return !hideUnknown;
    }
    // The system's default wins over the other openers. If it has no path the row is left out,
    // without trying the rest of the list.
    if (Opener* standard = KelvraCore::GetSystemOpenerForExtension(extensions.front())) {
      if (!standard->HasPath())
        return false;
      label = PPreferencesOpenersList::ApplicationLabel(*standard);
      return true;
    }
    // Without a system default the first opener that has a path names the row.
    for (Opener* opener : *list)
      if (opener != nullptr && opener->HasPath()) {
        label = PPreferencesOpenersList::ApplicationLabel(*opener);
        return true;
      }
    return false;
  }
  // With several extensions the row names an application when it is the default of all of them. If
  // "jpg" and "jpeg" both default to A the label is A; if one defaults to B, same turns false and
  // the row shows the Finder Settings text, provided some opener was collected in all.
  OpenerList all;
  Opener* common = nullptr;
  bool same = true;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (OpenerList* list = KelvraCore::GetOpenersForExtension(extensions[i]))
      for (Opener* opener : *list)
        KelvraCore::AddUniqueOpener(&all, opener);
    Opener* standard = KelvraCore::GetSystemOpenerForExtension(extensions[i]);
    // The first extension sets the one to compare with. If it has no default, common stays null
    // and the second extension already makes same false.
    if (i == 0)
      common = standard;
    else if (standard == nullptr || common == nullptr || !Opener::IsSameApplication(*standard, *common))
      same = false;
  }
  if (same && common != nullptr) {
    label = PPreferencesOpenersList::ApplicationLabel(*common);
    return true;
  }
  if (!all.empty()) {
    label = Localised("$$$/Kelvra/PreferencesDialog/OpenersList/MacFinderSettings=Finder Settings");
    return true;
  }
  label = none;
  return !hideUnknown;
}

class PPreferencesOpenersRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~PPreferencesOpenersRoot() override { DisposeChildren(); }
  void BuildChildren() override {
    auto* sheet = dynamic_cast<PPreferencesOpenersList*>(GetSheet());
    if (sheet == nullptr)
      return;
    // Read once for each build, so a change of the setting shows after RebuildItems and not
    // before.
    const bool hide = sheet->HidesUnknown();
    int32_t row = 0;
    for (size_t i = 0; i < sheet->Entries().size(); ++i) {
      CString label;
      // The entry index counts all entries, the row number just those shown. With entries 0, 1 and
      // 2 and the middle one left out, the items get entries 0 and 2 but rows 0 and 1, which keeps
      // the stripes alternating.
      if (RowLabel(sheet->Entries()[i], hide, label))
        AppendChild(new PPreferencesOpenersItem(this, i, label, row++), false, false);
    }
  }
};

class OpenersListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  OpenersListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PPreferencesOpenersList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PPreferencesOpenersList(parent, view);
  }
};

// Fills the shared list if it is still empty; a list loaded earlier is used as it stands. Both
// constructors call this before copying into fEntries, which would otherwise start empty.
void LoadForPanel() {
  if (!OpenerAssociations().empty())
    return;
  LoadOpenerAssociations(2);
  // The second load is tried when the first leaves the list empty, and its result is saved
  // straight away.
  if (OpenerAssociations().empty() && LoadOpenerAssociations(1))
    SaveOpenerAssociations();
}

} // namespace

// The list -------------------------------------------------------------------------------------

PPreferencesOpenersList::PPreferencesOpenersList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {
  LoadForPanel();
  fEntries = OpenerAssociations();
}

PPreferencesOpenersList::PPreferencesOpenersList(Tarvo::CView& parent, const CRectL& frame)
    : Tarvo::CListSheet(parent, frame, 0, 0, Tarvo::CObjID("Kelvra/PreferencesDialog/Openers/OpenersList")) {
  LoadForPanel();
  fEntries = OpenerAssociations();
}

PPreferencesOpenersList::~PPreferencesOpenersList() = default;

Tarvo::CViewBuilderBase* PPreferencesOpenersList::GetPaneBuilder() {
  static OpenersListBuilder builder;
  return &builder;
}

// Takes the dialog's working value, so the check box counts before OK is pressed. In any other
// window nothing is hidden.
bool PPreferencesOpenersList::HidesUnknown() const {
  if (auto* dialog = dynamic_cast<PPreferencesDialog*>(GetWindow()))
    return dialog->Working().hideUnknownOpeners;
  return false;
}

void PPreferencesOpenersList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  if (Tarvo::CListSheetRoot* root = GetRoot())
    OpenNode(*root, false);
}

void PPreferencesOpenersList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    context.SetFillGray(0xEE / 255.0f, 1.0f);
    context.FillRect(region.GetBounds());
  }
}

Tarvo::CListSheetRoot* PPreferencesOpenersList::MakeRoot() { return new PPreferencesOpenersRoot(*this); }

CString PPreferencesOpenersList::ApplicationLabel(Opener& opener) {
  const CString name = opener.GetDisplayName();
  const CString version = opener.GetVersion();
  const std::string n = name.UTF8String();
  auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    return n.size() >= t.size() && n.compare(n.size() - t.size(), t.size(), t) == 0;
  };
  CString label = name;
  // The version is added unless the name already contains it, in any case, or ends in one of these
  // suffixes. "Foo" with version "3.1" becomes "Foo 3.1" under the default pattern, while "Foo
  // 3.1" stays as it is. An empty version must be ruled out first, since an empty string is found
  // in every name.
  if (!version.IsEmpty() && !ContainsNoCase(n, version.UTF8String()) && !endsWith("ZS") && !endsWith("ZS2") &&
      !endsWith("ZS3") && !endsWith("ZS4") && !endsWith("ZS5")) {
    label = Localised("$$$/Kelvra/Menu/Openers/AppNameAndVersion=^0 ^1");
    label.ReplaceHatParam(0, name);
    label.ReplaceHatParam(1, version);
  }
  return label;
}

// Rebuilds the one menu the list owns and, with it, fMenuPaths, the table from item ID to
// application path that HandleCommand searches. The two must change together.
void PPreferencesOpenersList::FillMenu(const CString& extensions) {
  if (!fContextMenu)
    fContextMenu = std::make_unique<Tarvo::CMenu>(Tarvo::CMenuID("Kelvra/ContextMenu/Openers"), Tarvo::CItemFlags(16));
  fContextMenu->DetachAndDisposeAll();
  fMenuPaths.clear();
  // No extensions means an empty menu, without even the Browse item.
  if (extensions.IsEmpty())
    return;
  const std::vector<CString> parts = SplitExtensions(extensions);
  OpenerList all;
  for (const CString& extension : parts)
    if (OpenerList* list = KelvraCore::GetOpenersForExtension(extension))
      for (Opener* opener : *list)
        KelvraCore::AddUniqueOpener(&all, opener);
  auto isDefaultForAll = [&](Opener* opener) {
    for (const CString& extension : parts) {
      Opener* standard = KelvraCore::GetSystemOpenerForExtension(extension);
      if (standard == nullptr || !Opener::IsSameApplication(*standard, *opener))
        return false;
    }
    // Text of nothing but spaces is not empty yet yields no parts; the loop then rejects nobody,
    // and this keeps each opener from passing as the default.
    return !parts.empty();
  };
  auto add = [&](Opener* opener) {
    CString text = ApplicationLabel(*opener);
    if (isDefaultForAll(opener)) {
      CString prefixed = Localised("$$$/Kelvra/Menu/Openers/MacOSSettings=Finder Settings: ");
      prefixed.Append(text);
      text = prefixed;
    }
    // The ID takes its number from the table's size before the entry is added, so items are App/0,
    // App/1 and so on, in menu order across both groups.
    const Tarvo::CItemID id(("Kelvra/ContextMenu/Openers/App/" + std::to_string(fMenuPaths.size())).c_str());
    fMenuPaths.emplace_back(id, opener->GetPath());
    fContextMenu->Append(new Tarvo::CTextItem(text, id, Tarvo::CItemFlags(0)));
  };
  for (Opener* opener : all)
    if (opener->HasPath() && opener->IsSuiteApplication())
      add(opener);
  bool first = true;
  // Other applications follow the suite's own. The separator goes in with the first of them, so
  // there is none when the group is empty.
  for (Opener* opener : all)
    if (opener->HasPath() && !opener->IsSuiteApplication()) {
      if (first)
        fContextMenu->Append(new Tarvo::CSeparatorItem());
      first = false;
      add(opener);
    }
  fContextMenu->Append(new Tarvo::CSeparatorItem());
  fContextMenu->Append(new Tarvo::CTextItem(Localised("$$$/Kelvra/Menu/Openers/Browse=Browse..."), Tarvo::CItemID(kBrowseID),
                                     Tarvo::CItemFlags(0)));
}

Tarvo::CMenu* PPreferencesOpenersList::GetNothingContextMenu() {
  FillMenu(CString());
  return fContextMenu.get();
}

Tarvo::CMenu* PPreferencesOpenersList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) {
  auto* item = dynamic_cast<PPreferencesOpenersItem*>(&slot);
  FillMenu(item != nullptr && item->entryIndex < fEntries.size() ? fEntries[item->entryIndex].extensions : CString());
  // Asks for the slot to be selected first, because ChooseApplication and the Browse command work
  // on the selected slot and not on the one the menu was opened for.
  if (selectFirst != nullptr)
    *selectFirst = true;
  return fContextMenu.get();
}

// Gives the selected row's entry a new application, in the working copy alone. False, with nothing
// changed, when no row is selected, the path is empty, or it leads to no opener with a path.
bool PPreferencesOpenersList::ChooseApplication(const CString& path) {
  auto* item = dynamic_cast<PPreferencesOpenersItem*>(SelectedSlot());
  if (item == nullptr || item->entryIndex >= fEntries.size() || path.IsEmpty())
    return false;
  Opener* opener = KelvraCore::GetOpenerForPath(path);
  if (opener == nullptr || !opener->HasPath())
    return false;
  // The label is replaced in the row itself, so a redraw is enough and the rows need not be
  // rebuilt.
  item->appLabel = ApplicationLabel(*opener);
  OpenerAssociation& entry = fEntries[item->entryIndex];
  entry.appPath = opener->GetPath();
  entry.changed = true;
  fDirty = true;
  InvalidateView();
  return true;
}

bool PPreferencesOpenersList::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == Tarvo::CObjID(kBrowseID)) {
    if (SelectedSlot() != nullptr) {
      // A cancelled chooser, a file that is refused and an exception all end the same way: the
      // command passes on to the base class.
      try {
        Tarvo::COpenFile chooser(GetWindow(), Tarvo::CFlags<unsigned long>(16), 0x4F536967 /* 'OSig' */);
        chooser.SetDefaultDirectory(Tarvo::CDirectory(CString("/usr/share/applications")));
        Tarvo::CFile file;
        if (chooser.SelectFile(file) && ChooseApplication(file.Path()))
          return true;
      } catch (...) {
      }
    }
    return Tarvo::CListSheet::HandleCommand(msg);
  }
  // IDs are matched against the menu filled last, since FillMenu starts the table anew.
  for (const auto& [id, path] : fMenuPaths)
    if (msg.ID() == id && ChooseApplication(path))
      return true;
  return Tarvo::CListSheet::HandleCommand(msg);
}

// Applies the changed entries, then replaces the shared list and saves it. Without a choice since
// the last commit or reset it does nothing.
void PPreferencesOpenersList::CommitChanges() {
  if (!fDirty || fEntries.empty())
    return;
  try {
    for (OpenerAssociation& entry : fEntries)
      if (entry.changed && !entry.appPath.IsEmpty()) {
        if (Opener* opener = KelvraCore::GetOpenerForPath(entry.appPath); opener != nullptr && opener->HasPath())
          KelvraCore::SetOpenerAssociation(entry.extensions, opener);
        // Cleared before the copy below, so the shared list does not carry the mark, and an entry
        // already handled is not applied again by a later call.
        entry.changed = false;
      }
    OpenerAssociations() = fEntries;
    SaveOpenerAssociations();
    // Cleared last: if a step above throws, the list stays dirty and the next call goes through it
    // again.
    fDirty = false;
  } catch (...) {
  }
}

void PPreferencesOpenersList::ResetAssociations() {
  try {
    ResetOpenerAssociations();
    // The new entries must be in place before RebuildItems, as the rows take their labels and
    // indexes from them. Clearing fDirty keeps a later commit from writing over the reset.
    fEntries = OpenerAssociations();
    fDirty = false;
    RebuildItems();
  } catch (...) {
  }
}

// Needed whenever fEntries is replaced or the hiding of unknown types changes, since either can
// alter which rows exist and which entry each one stands for.
void PPreferencesOpenersList::RebuildItems() {
  if (Tarvo::CListSheetRoot* root = GetRoot())
    RefreshNodeChildren(*root, false);
  InvalidateView();
}

// Rows -----------------------------------------------------------------------------------------

PPreferencesOpenersItem::PPreferencesOpenersItem(Tarvo::CListSheetNode* parent, size_t entry, const CString& label,
                                                 int32_t rowNumber)
    : Tarvo::CListSheetNode(parent), entryIndex(entry), appLabel(label), row(rowNumber) {}

bool PPreferencesOpenersItem::RolloverTest(long x, long, long& part) {
  Tarvo::CListSheet* sheet = GetSheet();
  const long width = sheet != nullptr ? sheet->EnclosureView().Width() : 0;
  // The active part starts 30 past the middle, where DrawSlot puts the button. At a width of 400
  // it covers x from 231 to 399. Without a sheet the width is 0 and no x fits.
  if (x > width / 2 + 30 && x < width) {
    // Counted from 1, so that row 0 is not confused with part 0, which stands for no hit.
    part = row + 1;
    return true;
  }
  part = 0;
  return false;
}

void PPreferencesOpenersItem::PositionSlotContextMenu(Tarvo::CListSheet& sheet, CPointL& point, double& fx,
                                                      double& fy) {
  CRectL rect;
  if (GetSlotRect(sheet, rect)) {
    // Puts the menu at the button's left edge, just under the row, then converts to global
    // coordinates. If the row has no rectangle, point keeps the caller's value.
    point = CPointL(rect.left + rect.Width() / 2 + 30, rect.bottom);
    sheet.LocalToGlobal(point);
  }
  fx = fy = 0;
}

// An ordinary click opens the context menu, but just over the button; RolloverTest decides, so the
// area that lights up and the one that reacts stay the same.
void PPreferencesOpenersItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) {
  long part = 0;
  if (RolloverTest(x, y, part))
    sheet.ClickSheetSlotContext(*this, click, x, y);
}

bool PPreferencesOpenersItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long,
                                             long) {
  return false;
}

void PPreferencesOpenersItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  auto* list = dynamic_cast<PPreferencesOpenersList*>(&sheet);
  // The index is checked on each draw because the entries can be replaced while older rows still
  // exist.
  if (port == nullptr || list == nullptr || entryIndex >= list->Entries().size())
    return;
  const OpenerAssociation& entry = list->Entries()[entryIndex];
  Draw2DContext context(*port, rect);
  context.SetFillGray(row % 2 != 0 ? 1.0f : 0.93f, 1.0f);
  context.FillRect(rect);
  const int32_t c = (rect.left + rect.right) / 2;
  CString text = entry.displayDescription.IsEmpty() ? entry.description : entry.displayDescription;
  text.Append(Localised("$$$/Kelvra/PreferencesDialog/OpenersList/OpenParen= (."));
  // The opening text and each separator bring the dot of the extension that follows. With the
  // default strings "jpg jpeg" comes out as " (.jpg, .jpeg)" after the description.
  text.Append(entry.extensions.FindAndReplaceAllString(
      CString(" "), Localised("$$$/Kelvra/PreferencesDialog/OpenersList/CommaSeperator=, .")));
  text.Append(Localised("$$$/Kelvra/PreferencesDialog/OpenersList/CloseParen=)"));
  context.DrawText(text, CRectL(rect.left + 10, rect.top, c + 25, rect.bottom), sheet.BoldLabelFont(), 1, 2, 0, 0, 0,
                   1.0f, false, 3);
  // The description ends at c + 25, which leaves a gap of 5 before the button. The offset of 30
  // must match RolloverTest and PositionSlotContextMenu.
  const CRectL area(c + 30, rect.top + 2, rect.right - 2, rect.bottom - 2);
  if (sheet.RolloverSlot() == this) {
    // The highlight reaches a third of its height further left so that the round end clears the
    // label: an area 18 high is widened by 6 and gets a radius of 9.
    const int32_t widen = area.Height() / 3;
    context.SetFillGray(0.82f, 1.0f);
    context.SetStrokeGray(0.6f, 1.0f);
    context.FillRoundRect(CRectL(area.left - widen, area.top, area.right, area.bottom), area.Height() / 2);
    context.StrokeRoundRect(CRectL(area.left - widen, area.top, area.right, area.bottom), area.Height() / 2);
  }
  static const Tarvo::CFont small(Tarvo::kFont_UISmall, Tarvo::kTextMode_Transparent);
  // The label stops 18 short of the right edge to leave room for the arrow centred at 13 from it.
  context.DrawText(appLabel, CRectL(c + 33, rect.top, rect.right - 18, rect.bottom), small, 1, 2, 0, 0, 0, 1.0f,
                   false, 3);
  static const Tarvo::CIcon arrow(Tarvo::kIconSetNormalType, "Pref_Openers_Down_Arrow.png");
  if (!arrow.IsEmpty())
    context.DrawIconCentered(arrow, rect.right - 13, (rect.top + rect.bottom) / 2, 1.0f);
}

} // namespace KelvraUI
