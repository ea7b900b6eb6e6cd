//===- application/dialogs/PreferencesScriptList.cpp ----------------------===//
#include "application/dialogs/PreferencesScriptList.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/content/Draw2DContext.h"
#include "application/dialogs/DialogScripts.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "common/ZFileSpec.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindow.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/String.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Names of the scripts that are switched off. A script missing from this array counts as enabled,
// so a newly found one starts out checked.
constexpr char kDisabledKey[] = "DisabledScripts";
// Names added when a row is switched on. Switching a row off leaves its name here.
constexpr char kPermittedKey[] = "PermittedStartupScripts";
constexpr int32_t kDisabledEvent = 22;
constexpr int32_t kEnabledEvent = 23;
// Height of the title band. DrawSlot writes the same 20 as a literal, so the two must change
// together.
constexpr int32_t kLabelHeight = 20;
// Used both to measure the description and to place it. The two uses must agree, or the wrapped
// text would not fit the height computed for the row.
constexpr int32_t kDescriptionIndent = 41;

// The most recently constructed list, not owned. Both constructors set it and the destructor
// clears it.
PreferencesScriptList* gCurrent = nullptr;

// Goes through UTF-8 and stops at the first zero byte, because the view is built from c_str().
CString ToCString(const NbCore::String& text) {
  const std::string bytes = NbCore::Encoder::get("UTF-8")->encode(text);
  return CString::FromUTF8(std::string_view(bytes.c_str()));
}

/// Through the dialog's own event dispatch, so the scripts get the open
/// preferences dialog's object with the event, at the dialog's location.
void DispatchScriptListEvent(int32_t kind, const CString& scriptName) {
  DispatchPreferencesEvent(kind, {{CString("scriptName"), scriptName}});
}

// One font object serves both measuring and drawing, which keeps row heights in step with the text
// drawn.
const Tarvo::CFont& ScriptDescriptionFont() {
  static const Tarvo::CFont font(Tarvo::kFont_UISmall, Tarvo::kTextMode_Transparent);
  return font;
}

bool ListHolds(const std::vector<CString>& list, const CString& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

/// The scripts found below a folder, each folder's entries in name order.
class ScriptScanFilter final : public NbCore::FileFilter {
public:
  ScriptScanFilter(DialogScripts& scripts, std::vector<std::string>& found, const NbCore::FileSpec& skipParent)
      : fScripts(scripts), fFound(found), fSkipParent(skipParent) {}
  // Descends into real folders with this same filter, so nested scripts land in the same result
  // vector. A link to a folder is not descended into, which keeps a link to a parent folder from
  // causing endless recursion.
  bool fileAction(const NbCore::FileSpec& entry) override {
    const uint32_t attributes = entry.getAttributes();
    if ((attributes & NbCore::FileSpec::kFolder) && !(attributes & NbCore::FileSpec::kLink)) {
      NbCore::Folder(entry).iterate(*this, 1);
      return true;
    }
    // The parent check applies only when a skip folder was given. With skip folder /S, a startup
    // script directly in /S is left out, while one in /S/sub is kept.
    if (fScripts.isStartupScriptFile(entry) &&
        !(fSkipParent.getPath().length() > 0 && entry.getParent().getPath() == fSkipParent.getPath()))
      fFound.push_back(entry.getPath().encode());
    return true;
  }

private:
  // This and fFound are references, so both objects must outlive the filter.
  DialogScripts& fScripts;
  std::vector<std::string>& fFound;
  NbCore::FileSpec fSkipParent;
};

class PreferencesScriptRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~PreferencesScriptRoot() override { DisposeChildren(); }

  // Gathers the scripts of all three folders before adding rows, so the sort runs across folders.
  // Without preferences or a script service the list stays empty.
  void BuildChildren() override {
    PPreferences* prefs = GetPreferences();
    // The scripts of what owns the list's window: the preferences dialog's
    // browser window or application.
    Tarvo::CListSheet* sheet = GetSheet();
    DialogScripts* scripts =
        sheet != nullptr ? ServicesOfOwner(sheet->GetWindow()).DialogScripting() : nullptr;
    if (prefs == nullptr || scripts == nullptr)
      return;
    std::vector<CString> disabled;
    prefs->GetStringArray(CString(kDisabledKey), disabled);
    struct Entry {
      CString key, title, description;
    };
    std::vector<Entry> entries;
    for (int folder = 0; folder < 3; ++folder) {
      // Only folder 0 is scanned as shared, which leaves out the scripts lying directly in it.
      for (const std::string& path : ListPreferenceScripts(
               *scripts, scripts->startupScriptFolder(folder).UTF8String(), folder == 0)) {
        const DialogScripts::ScriptInfo info = scripts->scriptInfo(ZFileSpec(CString::FromUTF8(path)));
        NbCore::FileSpec spec(NbCore::String(path.c_str()), false);
        // The key comes from the file's root name, not its path. Two files with the same root name
        // get two rows but share one entry in the stored arrays.
        entries.push_back({ToCString(spec.getRootName()), info.title, info.description});
      }
    }
    // Sorts by the text the row will show: the title, or the key when there is no title. An
    // untitled script with key Beta falls between the titles Alpha and Gamma. Equal names keep
    // their folder and scan order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return CollateCompareUTF16(a.title.IsEmpty() ? a.key : a.title, b.title.IsEmpty() ? b.key : b.title, true) <
             0;
    });
    for (const Entry& entry : entries)
      AppendChild(new PreferencesScriptItem(this, entry.key, entry.title, entry.description,
                                            !ListHolds(disabled, entry.key)),
                  false, false);
  }
};

// Creates the list from a view description through the constructor that takes no event sink.
class ScriptListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ScriptListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PreferencesScriptList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PreferencesScriptList(parent, view);
  }
};

} // namespace

// Returns the encoded paths of the startup scripts at any depth below the folder. An empty folder
// name, or a folder whose attributes read as 0, gives an empty result.
std::vector<std::string> ListPreferenceScripts(DialogScripts& scripts, const std::string& folder,
                                               bool shared) {
  std::vector<std::string> found;
  const NbCore::FileSpec spec(NbCore::String(folder.c_str()), false);
  if (folder.empty() || spec.getAttributes() == 0)
    return found;
  // A default FileSpec has an empty path, which turns the filter's parent check off for folders
  // that are not shared.
  ScriptScanFilter filter(scripts, found, shared ? spec : NbCore::FileSpec());
  NbCore::Folder(spec).iterate(filter, 1);
  return found;
}

// Rows ----------------------------------------------------------------------------------------

PreferencesScriptItem::PreferencesScriptItem(Tarvo::CListSheetNode* parent, const CString& key, const CString& title,
                                             const CString& description, bool enabled)
    : Tarvo::CListSheetNode(parent), fKey(key), fTitle(title), fDescription(description), fEnabled(enabled) {}

bool PreferencesScriptItem::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

bool PreferencesScriptItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long,
                                           long) {
  return false;
}

// Reads both arrays afresh on each click, so changes made since the rows were built are kept.
// Example: with A disabled, clicking its row removes A from the disabled names, adds it to the
// permitted ones, sends the enabled event and then stores the shorter disabled array.
void PreferencesScriptItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  std::vector<CString> disabled, permitted;
  prefs->GetStringArray(CString(kDisabledKey), disabled);
  prefs->GetStringArray(CString(kPermittedKey), permitted);
  int32_t event;
  if (fEnabled) {
    // Keeps a name from being stored twice, since the erase in the other branch removes just one
    // match.
    if (!ListHolds(disabled, fKey))
      disabled.push_back(fKey);
    fEnabled = false;
    event = kDisabledEvent;
  } else {
    if (auto it = std::find(disabled.begin(), disabled.end(), fKey); it != disabled.end())
      disabled.erase(it);
    if (!ListHolds(permitted, fKey)) {
      permitted.push_back(fKey);
      prefs->SetStringArray(CString(kPermittedKey), permitted);
    }
    fEnabled = true;
    event = kEnabledEvent;
  }
  // A sheet of this class may carry its own sink; for other sheets the event goes straight to the
  // dialog's dispatch. It is sent before the disabled array is stored, so a handler reading that
  // preference still finds the old value.
  if (const auto* list = dynamic_cast<const PreferencesScriptList*>(&sheet))
    list->TellScripts(event, fKey);
  else
    DispatchScriptListEvent(event, fKey);
  prefs->SetStringArray(CString(kDisabledKey), disabled);
  sheet.InvalidateView();
}

// The height depends on the width, because the description wraps. In a view 300 wide the text gets
// 259; if it measures 26 high, the row is 46 high. With no description, or no sheet or port to
// measure with, the row is just the title band.
CPointL PreferencesScriptItem::CalculateSlotSize() {
  Tarvo::CListSheet* sheet = GetSheet();
  const int32_t width = sheet != nullptr ? sheet->EnclosureView().Width() : 256;
  if (fDescription.IsEmpty() || sheet == nullptr || sheet->GetPort() == nullptr)
    return CPointL(width, kLabelHeight);
  Draw2DContext context(*sheet->GetPort());
  CPointL size;
  // The lower limit of 1 keeps the wrap width positive in views no wider than the indent.
  context.MeasureText(fDescription, std::max(width - kDescriptionIndent, 1), 100000, ScriptDescriptionFont(), size, false);
  return CPointL(width, kLabelHeight + size.y);
}

void PreferencesScriptItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr)
    return;
  Draw2DContext context(*port, rect);
  context.SetFillGray(1.0f, 1.0f);
  context.FillRect(rect);
  // Measured from the top only, because rows vary in height; the box stays beside the title
  // however long the description is.
  const CRectL box(rect.left + 4, rect.top + 3, rect.left + 18, rect.top + 17);
  context.SetStrokeGray(0.45f, 1.0f);
  context.StrokeRect(box);
  if (fEnabled) {
    const Tarvo::CIcon mark(Tarvo::kIconSetNormalType, "PSlotCheckmark.png");
    if (!mark.IsEmpty())
      context.DrawIconCentered(mark, rect.left + 10, rect.top + 10, 1.0f);
  }
  // Same fallback from title to key as in the sort, so the visible order matches the visible
  // names.
  context.DrawBlackText(fTitle.IsEmpty() ? fKey : fTitle, CRectL(rect.left + 22, rect.top, rect.right, rect.top + 20),
                        sheet.BoldLabelFont(), 1, 2);
  if (!fDescription.IsEmpty())
    port->DrawTextBox(fDescription, CRectL(rect.left + kDescriptionIndent, rect.top + 20, rect.right, rect.bottom),
                      ScriptDescriptionFont(), Tarvo::kAlign_Left, Tarvo::CTextFlags(0));
}

// The list ------------------------------------------------------------------------------------

PreferencesScriptList::PreferencesScriptList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {
  gCurrent = this;
}

// The sink may be null; TellScripts then uses DispatchScriptListEvent.
PreferencesScriptList::PreferencesScriptList(Tarvo::CView& parent, const CRectL& frame, Tarvo::CObjID id,
                                             PreferenceScriptEventSink sink)
    : Tarvo::CListSheet(parent, frame, 0, 0, id), fSink(sink) {
  gCurrent = this;
}

void PreferencesScriptList::TellScripts(int32_t kind, const CString& scriptName) const {
  (fSink != nullptr ? fSink : &DispatchScriptListEvent)(kind, scriptName);
}

PreferencesScriptList::~PreferencesScriptList() {
  // If a newer list has replaced this one, the pointer already refers to that list and must be
  // left alone.
  if (gCurrent == this)
    gCurrent = nullptr;
}

Tarvo::CViewBuilderBase* PreferencesScriptList::GetPaneBuilder() {
  static ScriptListBuilder builder;
  return &builder;
}

// Null when no list has been made or the latest one is gone, even if an older list still exists.
PreferencesScriptList* PreferencesScriptList::GetCurrent() { return gCurrent; }

void PreferencesScriptList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  if (Tarvo::CListSheetRoot* root = GetRoot())
    OpenNode(*root, false);
}

void PreferencesScriptList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    context.SetFillGray(1.0f, 1.0f);
    context.FillRect(region.GetBounds());
  }
}

Tarvo::CListSheetRoot* PreferencesScriptList::MakeRoot() { return new PreferencesScriptRoot(*this); }

// The argument names the state of the rows to click, not the state they end in. With rows on, off,
// on, passing true clicks the first and third, and all end up off. Each click stores the
// preferences and sends its own event, just as a user's click would.
void PreferencesScriptList::ToggleAll(bool enabled) {
  Tarvo::CListSheetRoot* root = GetRoot();
  for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i)
    if (auto* item = dynamic_cast<PreferencesScriptItem*>(root->GetChildByIndex(i)); item && item->IsEnabled() == enabled)
      item->ClickSlot(*this, Tarvo::CMouseClick(), 0, 0);
}

// Leaves the rows switched off, provided preferences are available; otherwise ClickSlot returns
// without changing anything.
void PreferencesScriptList::PressEnabledRows() { ToggleAll(true); }
void PreferencesScriptList::PressDisabledRows() { ToggleAll(false); }

} // namespace KelvraUI
