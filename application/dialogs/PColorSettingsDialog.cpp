//===- application/dialogs/PColorSettingsDialog.cpp -----------------------===//
#include "application/dialogs/PColorSettingsDialog.h"

#include <algorithm>
#include <cctype>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SystemServices.h"
#include "application/shell/UILanguage.h"
#include "formats/pixels/ColorProfile.h"
#include "framework/controls/CButtonControl.h"
#include "framework/controls/CStaticImage.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/colour/PlatColour.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;
namespace ycx = plat::colour;

namespace {

// Read in the dialog's constructor and written in ApplySelected, so both must go on using this one
// key.
constexpr char kExpandedListKey[] = "ShowCSFExpandedList";
constexpr char kBoundsKey[] = "ColorSettingsDialog";
// Leaves room for the 48-high icon and the separator line: in a row of 50 the icon takes the
// offsets 0 to 47 and the line stands at 49.
constexpr int32_t kMinimumRowHeight = 50;
// Offset of the text from the row's left edge, 15 past the right edge of the icon.
// CalculateSlotSize wraps the text with it and DrawSlot places the text with it, so the two must
// agree.
constexpr int32_t kTextLeft = 63;

// The parameter is a reference to an array of five chars, so a literal of any length but four
// characters plus its terminator does not compile.
uint32_t Code(const char (&s)[5]) { return uint32_t(ycx::YCXCode(s)); }

// Builds the full pane ID from its last part. Find and the message handlers both go through here,
// so a pane is looked up and its messages are recognised under the same name.
CObjID ColorSettingsId(const char* name) {
  return CObjID((std::string("Kelvra/Dialog/ColorSettings/") + name).c_str());
}

class ColorSettingsBuilder : public Tarvo::CWindowBuilder<PColorSettingsDialog> {
public:
  ColorSettingsBuilder() : Tarvo::CWindowBuilder<PColorSettingsDialog>("PColorSettingsDialog") {}
};

// Makes a PColorSettingsScroller where the layout names one, but leaves the measuring to the stock
// scroller's builder. The cast there is to a reference, so a stock builder of another type would
// throw std::bad_cast rather than yield null.
class ColorScrollerBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ColorScrollerBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PColorSettingsScroller") {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    dynamic_cast<Tarvo::CPaneBuilderBase&>(*Tarvo::CScroller::GetBuilder()).Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PColorSettingsScroller(parent, view);
  }
};

class ColorListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ColorListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PColorSettingsList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PColorSettingsList(parent, view);
  }
};


/// The engine's string as text: its translation, else its Unicode text,
/// else its ASCII form.
CString TextOf(ycx::YCX_String string) {
  if (string == nullptr)
    return CString();
  // Room for 256 UTF-16 units. Longer texts are cut, which is accepted for names and descriptions:
  // the overflow result below still uses what fits.
  uint16_t buffer[256];
  uint32_t count = 0;
  ycx::YCX_Error e = ycx::YCX_StringLocalizedProc2(string, buffer, 256, &count);
  // Only the "no translation" result leads to the Unicode text. After any other result the code
  // goes on with the count as the first call left it, which is 0, and so an empty text, if the
  // call wrote none.
  if (e == ycx::kYCXNoLocalized) {
    count = 0;
    e = ycx::YCX_StringUnicodeProc2(string, buffer, 256, &count);
    if (e != ycx::kYCXNoErr && e != ycx::kYCXStringOverflow) {
      char ascii[256];
      // A failure here ends the buffer at its first byte, so the result is an empty text and not
      // uninitialised memory.
      if (ycx::YCX_StringASCIIProc2(string, ascii, sizeof ascii) != ycx::kYCXNoErr)
        ascii[0] = 0;
      return CString::FromUTF8(ascii);
    }
  }
  CString text;
  // The count is capped at the buffer's size: a reported 300 would read 256 units and not run past
  // the end.
  text.AssignUTF16(buffer, std::min<uint32_t>(count, 256));
  return text;
}

const Tarvo::CFont& NameFont() {
  // Made on the first call and then shared by measuring and drawing, so a row's height is worked
  // out with the font it is drawn in. Whoever needs another colour must change a copy, as DrawSlot
  // does.
  static const Tarvo::CFont font(Tarvo::kFont_UIBold, Tarvo::kTextMode_Transparent);
  return font;
}
const Tarvo::CFont& DescriptionFont() {
  static const Tarvo::CFont font(Tarvo::kFont_UISmall, Tarvo::kTextMode_Transparent);
  return font;
}

/// The language and country of a locale name ("en_US", "de"), as the
/// engine takes them: two letters packed as first × 256 + second.
void SetEngineLanguage(const std::string& locale) {
  // Needs at least two characters, which the callers check first. "en" gives 0x65 * 256 + 0x6E =
  // 0x656E, and "US" gives 0x5553. The casts to uint8_t keep a byte above 0x7F from turning
  // negative.
  auto pack = [](const std::string& part) { return uint32_t(uint8_t(part[0])) * 256 + uint8_t(part[1]); };
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and plain char may be signed. The same holds for std::toupper below.
  auto lower = [](std::string s) {
    for (char& c : s)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  auto upper = [](std::string s) {
    for (char& c : s)
      c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const size_t underscore = locale.find('_');
  // "en_US" sets the language to "en" and the country to "US". Each part is judged by itself, so
  // one that is shorter than two characters leaves its option alone while the other is still set.
  if (underscore != std::string::npos) {
    const std::string language = lower(locale.substr(0, underscore));
    const std::string country = upper(locale.substr(underscore + 1));
    if (language.size() > 1)
      ycx::YCX_SetOptionProc2(Code("lang"), pack(language));
    if (country.size() > 1)
      ycx::YCX_SetOptionProc2(Code("ctry"), pack(country));
  } else if (locale.size() == 2) {
    // Without an underscore just the language is set and the country option stays as it was. A
    // name of another length than two changes neither.
    ycx::YCX_SetOptionProc2(Code("lang"), pack(lower(locale)));
  }
}

/// The engine's handle of the program, the engine started when it was not.
ycx::YCX_Application Application() {
  Velmira::InitializeYCX();
  return Velmira::GetYCXApplication();
}

} // namespace

// The dialog ------------------------------------------------------------------------------------

PColorSettingsDialog::PColorSettingsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {
  // Without preferences, or without a stored value, the member keeps its default of false. The
  // value has to be known before the list is filled, because Rebuild asks for it.
  if (PPreferences* prefs = GetPreferences()) {
    bool expanded = false;
    if (prefs->GetBool(CString(kExpandedListKey), expanded))
      fShowExpandedList = expanded;
  }
}

PColorSettingsDialog::~PColorSettingsDialog() = default;

// The builder is a function-local static: the first call constructs it and later calls return the
// same object. The scroller and the list do the same.
Tarvo::CViewBuilderBase* PColorSettingsDialog::GetBuilder() {
  static ColorSettingsBuilder builder;
  return &builder;
}

// The callers cast the result to the class they expect and test for null, so a pane that is absent
// or of another class makes them skip their step.
Tarvo::CView* PColorSettingsDialog::Find(const char* name) const { return FindChildPane(ColorSettingsId(name), true); }

PColorSettingsList* PColorSettingsDialog::List() const {
  return dynamic_cast<PColorSettingsList*>(Find("ColorSettingsList"));
}

Tarvo::CPushButton* PColorSettingsDialog::ApplyButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find("ApplyButton"));
}

// Apply takes the OK role, so framework code that asks for the OK button gets this one.
Tarvo::CPushButton* PColorSettingsDialog::GetOKButton() const { return ApplyButton(); }

Tarvo::CPushButton* PColorSettingsDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(Find("CancelButton"));
}

// Apply is disabled before ShowState runs, because ShowState enables it again when the suite is
// not synchronised. In the other order that would be undone, and the user could not apply the file
// already selected.
void PColorSettingsDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  if (Tarvo::CPushButton* apply = ApplyButton())
    apply->Disable();
  ShowState();
  if (auto* check = dynamic_cast<Tarvo::CCheckButton*>(Find("ColorExpandedListCheck")))
    check->Set(fShowExpandedList);
  if (IsVisible())
    InvalidateView();
}

// Reads the engine's state into fSynchronized, shows it as icon, title and description, then fits
// the layout to the description's height. If one of the three panes is missing it returns first,
// and fSynchronized keeps its value.
void PColorSettingsDialog::ShowState() {
  auto* image = dynamic_cast<Tarvo::CStaticImage*>(Find("ColorSyncImage"));
  auto* title = dynamic_cast<Tarvo::CStaticText*>(Find("ColorSyncTitle"));
  auto* description = dynamic_cast<Tarvo::CStaticText*>(Find("ColorSyncDescription"));
  if (image == nullptr || title == nullptr || description == nullptr)
    return;
  const ycx::YCX_Application app = Application();
  ycx::YCX_FileSpec file;
  // The three values are there because the call fills them; nothing here reads them.
  uint32_t v1 = 0, v2 = 0, v3 = 0;
  if (ycx::YCX_GetColorWorkflowProc(app, &file, &v1, &v2, &v3) != ycx::kYCXNoErr) {
    fSynchronized = false;
  } else {
    uint32_t state = 0;
    // Reached when the workflow record could be read. Just a successful query that reports 0
    // counts as not synchronised; a query that fails counts as synchronised.
    fSynchronized = ycx::YCX_GetCentralConfigStateProc(app, &state) != ycx::kYCXNoErr || state != 0;
  }
  CString text;
  if (fSynchronized) {
    image->SetIcon(Tarvo::CIconSet("Pref_Color_Sync"), false);
    title->SetText(Localised("$$$/Kelvra/ColorSettings/Synchronized=Synchronized"), false);
    text = Localised("$$$/Kelvra/ColorSettings/SynchronizedDescription=Your Zandria applications are synchronized "
                     "using the same color settings for consistent color management.");
  } else {
    image->SetIcon(Tarvo::CIconSet("Pref_Color_Unsync"), false);
    title->SetText(Localised("$$$/Kelvra/ColorSettings/NotSynchronized=Not Synchronized"), false);
    text = Localised("$$$/Kelvra/ColorSettings/NotSynchronizedDescription=Your Zandria applications are not "
                     "synchronized for consistent color.  ^UApply^U will synchronize Zandria Color Settings.");
    // There is something to apply here even if the selection never changes: ApplySelected writes
    // the current file again when fSynchronized is false.
    if (Tarvo::CPushButton* apply = ApplyButton())
      apply->Enable();
  }
  description->SetText(text, false);

  // The description as high as its text, and what lies below it moved.
  Tarvo::CSystemPort* port = description->GetPort();
  // Text cannot be measured without a port, so the heights from the layout then stay.
  if (port == nullptr)
    return;
  const CRectL frame = description->EnclosureView();
  Draw2DContext context(*port);
  CPointL size;
  // The width is fixed and at least 1, and the height limit of 100000 is in effect none, so size.y
  // is the full height of the wrapped text.
  context.MeasureText(text, std::max<int32_t>(frame.Width(), 1), 100000,
                      Tarvo::CFont(Tarvo::kFont_UI, Tarvo::kTextMode_Transparent), size, false);
  // The change in height, with 14 to spare. Text 40 high in a frame of 30 gives 40 + 14 - 30 = 24,
  // so all grows by 24; a negative result shrinks it.
  const int32_t d = size.y + 14 - frame.Height();
  if (d == 0)
    return;
  // The rectangle holds changes to the edges, not a new frame: here just the bottom edge moves by
  // d.
  description->ChangeEnclosureView(CRectL(0, 0, 0, d));
  // Its groups clip what they hold: they grow with it.
  for (const char* group : {"ColorSyncTextGroup", "ColorSyncGroup"})
    if (Tarvo::CView* view = Find(group))
      view->ChangeEnclosureView(CRectL(0, 0, 0, d));
  // Top and bottom move by the same d, so these groups shift and keep their height.
  for (const char* group : {"ColorListGroup", "ColorButtonGroup"})
    if (Tarvo::CView* view = Find(group))
      view->ChangeEnclosureView(CRectL(0, d, 0, d));
  SizeDelta(0, d);
}

// The bounds are restored before the base class shows the window, so it appears in its stored
// place and does not jump there.
void PColorSettingsDialog::Show() {
  if (PPreferences* prefs = GetPreferences())
    prefs->RestoreWindowBounds(CString(kBoundsKey), *this, true, false);
  Tarvo::CDialog::Show();
}

void PColorSettingsDialog::Hide() {
  if (PPreferences* prefs = GetPreferences())
    prefs->SaveWindowBounds(CString(kBoundsKey), *this);
  Tarvo::CDialog::Hide();
}

// Returns true for the three buttons it knows; other commands go on to the base class.
bool PColorSettingsDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  if (id == ColorSettingsId("ApplyButton")) {
    ApplySelected();
    return true;
  }
  if (id == ColorSettingsId("CancelButton")) {
    // Closes without writing anything, so a changed expanded-list box is forgotten and the next
    // dialog reads the stored value.
    SetClosing(true);
    return true;
  }
  if (id == ColorSettingsId("RevealCSFButton")) {
    ycx::YCX_FileSpec folder;
    // If the engine finds no folder nothing opens, yet the command still counts as handled.
    if (ycx::YCX_FindDirectoryProc2(Code("cSet"), &folder, 1) == ycx::kYCXNoErr)
      HostingSystem().RevealFolder(folder.path);
    return true;
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

bool PColorSettingsDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  if (msg.ID() == ColorSettingsId("ColorExpandedListCheck")) {
    // The new value comes from the message if it carries a button value, else from the button that
    // sent it. If neither is available, or the value is anything but kOn, the box counts as off.
    bool on = false;
    if (auto* value = dynamic_cast<const Tarvo::CValMsg<Tarvo::EButtonValue>*>(&msg))
      on = value->value == Tarvo::kOn;
    else if (auto* button = dynamic_cast<Tarvo::CButtonControl*>(msg.Messenger()))
      on = button->GetValue() == Tarvo::kOn;
    OnExpandedListChanged(on);
    return true;
  }
  return Tarvo::CDialog::HandleValue(msg);
}

// fShowExpandedList must be set before Rebuild, which reads it back through ShowsExpandedList to
// decide on the further files. Apply is enabled because the choice is stored by Apply alone, even
// if the selected file stays the same.
void PColorSettingsDialog::OnExpandedListChanged(bool on) {
  if (Tarvo::CPushButton* apply = ApplyButton())
    apply->Enable();
  fShowExpandedList = on;
  if (PColorSettingsList* list = List())
    list->Rebuild();
}

// Can only enable Apply. Going back to the row of the current file does not disable it again, as
// the box or the unsynchronised state may have enabled it too.
void PColorSettingsDialog::OnSelectionChanged(const std::string& file) {
  PColorSettingsList* list = List();
  if (list != nullptr && file != list->CurrentFile())
    if (Tarvo::CPushButton* apply = ApplyButton())
      apply->Enable();
}

void PColorSettingsDialog::ApplySelected() {
  // The box's state is stored first and on its own, so it is kept even when no row is selected or
  // the file needs no change.
  if (PPreferences* prefs = GetPreferences()) {
    prefs->SetBool(CString(kExpandedListKey), fShowExpandedList);
    prefs->Synchronize();
  }
  PColorSettingsList* list = List();
  const std::string selected = list != nullptr ? list->SelectedFile() : std::string();
  // A selected file that is not empty implies a list that is not null, so the list is used here
  // without another test. The current file is applied again only to synchronise the suite.
  if (!selected.empty() && (selected != list->CurrentFile() || !fSynchronized)) {
    const ycx::YCX_FileSpec file{selected};
    ycx::YCX_SetColorWorkflowProc(Application(), &file, 0, 0);
    // Must follow the call that sets the workflow, since the program reads its colour state again
    // here. Cached cell images are dropped only when this returns true, and windows without a node
    // adapter are passed over.
    if (HostingSystem().UpdateColorSettings())
      for (BrowserWindow* window : AllBrowserWindows())
        if (BrowserNodeAdapter* adapter = window->GetNodeAdapter())
          adapter->ReleaseAllCellImages();
  }
  SetClosing(true);
}

// The scroller --------------------------------------------------------------------------------

Tarvo::CViewBuilderBase* PColorSettingsScroller::GetPaneBuilder() {
  static ColorScrollerBuilder builder;
  return &builder;
}

// The list ------------------------------------------------------------------------------------

PColorSettingsList::PColorSettingsList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {}

PColorSettingsList::~PColorSettingsList() = default;

Tarvo::CViewBuilderBase* PColorSettingsList::GetPaneBuilder() {
  static ColorListBuilder builder;
  return &builder;
}

// Null when the list stands in a window of another class. Rebuild then leaves out the further
// files, and selection changes are reported to nobody.
PColorSettingsDialog* PColorSettingsList::Dialog() const {
  return dynamic_cast<PColorSettingsDialog*>(GetWindow());
}

void PColorSettingsList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  Rebuild();
}

// Yields an entry even when the engine can read nothing from the file: the name and description
// are then empty, and the path still identifies it. The strings and the settings object obtained
// here are released after their text has been copied.
ColorSettingsEntry PColorSettingsList::MakeEntry(const std::string& file) const {
  ColorSettingsEntry entry;
  entry.file = file;
  const ycx::YCX_FileSpec spec{file};
  ycx::YCX_String name = nullptr;
  if (ycx::YCX_PresetFileToNameProc2(&spec, &name) == ycx::kYCXNoErr) {
    entry.displayName = TextOf(name);
    ycx::YCX_UnReferenceStringProc2(name);
  }
  ycx::YCX_Settings settings = nullptr;
  ycx::YCX_MakeSettingsProc2(Code("ZqCs"), &settings);
  if (settings != nullptr) {
    ycx::YCX_LoadSettingsProc2(settings, &spec);
    ycx::YCX_String description = nullptr;
    // The description starts as null and TextOf turns null into an empty text, so a file that
    // gives none needs no case of its own.
    ycx::YCX_GetSettingsStringProc2(settings, Code("desc"), &description);
    entry.description = TextOf(description);
    if (description != nullptr)
      ycx::YCX_UnReferenceStringProc2(description);
    ycx::YCX_UnReferenceSettingsProc2(settings);
  }
  return entry;
}

// Appends to fEntries and does not clear it, so lists follow one another in the order of the
// calls. The count starts at 0, so one that is never filled in adds nothing, and an item whose
// file cannot be had is skipped.
void PColorSettingsList::AddPresetList(uint32_t kind) {
  ycx::YCX_PresetList list = nullptr;
  if (ycx::YCX_MakePresetListProc2(kind, &list) != ycx::kYCXNoErr)
    return;
  uint32_t count = 0;
  ycx::YCX_PresetListCountProc2(list, &count);
  for (uint32_t i = 0; i < count; ++i) {
    ycx::YCX_FileSpec file;
    if (ycx::YCX_PresetListItemFileProc2(list, i, &file) == ycx::kYCXNoErr)
      fEntries.push_back(MakeEntry(file.path));
  }
  ycx::YCX_UnReferencePresetListProc2(list);
}

void PColorSettingsList::Rebuild() {
  fEntries.clear();
  // Has to come before the entries are made: MakeEntry fetches the translated names and
  // descriptions at once and stores them as text.
  SetEngineLanguage(GetUILocale().UTF8String());
  AddPresetList(Code("AsCR"));
  PColorSettingsDialog* dialog = Dialog();
  if (dialog != nullptr && dialog->ShowsExpandedList())
    AddPresetList(Code("AsCO"));
  ycx::YCX_FileSpec current;
  uint32_t v1 = 0, v2 = 0, v3 = 0;
  // If the record cannot be read, fCurrentFile keeps its former value, which is empty until a
  // first read succeeds, and no extra entry is added.
  if (ycx::YCX_GetColorWorkflowProc(Application(), &current, &v1, &v2, &v3) == ycx::kYCXNoErr) {
    fCurrentFile = current.path;
    // Compares the paths exactly. A current file outside the lists, such as one from a folder of
    // the user's own, becomes the last entry and so can still be selected.
    const bool listed = std::any_of(fEntries.begin(), fEntries.end(),
                                    [&](const ColorSettingsEntry& e) { return e.file == fCurrentFile; });
    if (!listed)
      fEntries.push_back(MakeEntry(fCurrentFile));
  }
  if (Tarvo::CListSheetRoot* root = GetRoot()) {
    // The selection must be cleared before the rows are made again, because BuildChildren selects
    // the current file's row only while no slot is selected. A choice the user had not applied is
    // lost here and the current file is selected instead.
    SelectNone(false);
    RefreshNodeChildren(*root, false);
    OpenNode(*root, false);
    if (Tarvo::CListSheetSlot* selected = SelectedSlot())
      ScrollSlotIntoView(*selected, true);
  }
  if (IsVisible())
    InvalidateView();
}

// Also empty when the selected slot is not a settings row, since the cast then gives null.
std::string PColorSettingsList::SelectedFile() const {
  auto* item = dynamic_cast<PColorSettingsItem*>(SelectedSlot());
  return item != nullptr ? item->File() : std::string();
}

void PColorSettingsList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    context.SetFillGray(1.0f, 1.0f);
    // Fills the region's bounding rectangle, which can be larger than the region itself.
    context.FillRect(region.GetBounds());
  }
}

Tarvo::CListSheetRoot* PColorSettingsList::MakeRoot() { return new PColorSettingsRoot(*this); }

// An empty file means that nothing is selected, as after SelectNone in Rebuild. The dialog is not
// told, since an empty name would differ from the current file and enable Apply.
void PColorSettingsList::SelectionChanged(bool immediately) {
  Tarvo::CListSheet::SelectionChanged(immediately);
  const std::string file = SelectedFile();
  if (PColorSettingsDialog* dialog = Dialog(); dialog != nullptr && !file.empty())
    dialog->OnSelectionChanged(file);
}

// The rows ------------------------------------------------------------------------------------

PColorSettingsRoot::~PColorSettingsRoot() { DisposeChildren(); }

void PColorSettingsRoot::BuildChildren() {
  auto* list = dynamic_cast<PColorSettingsList*>(GetSheet());
  if (list == nullptr)
    return;
  for (const ColorSettingsEntry& entry : list->Entries()) {
    auto* item = new PColorSettingsItem(this, entry);
    AppendChild(item, false, false);
    // An empty current file selects nothing. The test for an existing selection makes the first
    // match win when a path is listed twice.
    if (list->SelectedSlot() == nullptr && !list->CurrentFile().empty() && entry.file == list->CurrentFile())
      list->SetSelectedSlot(item, false);
  }
}

// Copies the entry's texts and path. Rebuild clears fEntries while the old rows still exist, so a
// row must not refer to its entry.
PColorSettingsItem::PColorSettingsItem(Tarvo::CListSheetNode* parent, const ColorSettingsEntry& entry)
    : Tarvo::CListSheetNode(parent), fDisplayName(entry.displayName), fDescription(entry.description),
      fFile(entry.file) {}

const char* PColorSettingsItem::GetIcon(const std::string& file) {
  // The names must be in lower case, because the file's name is folded to lower case before it is
  // compared.
  static const struct {
    const char* name;
    const char* icon;
  } kIcons[] = {
      {"europe general purpose.csf", "Pref_Color_General_CSF"},
      {"japan general purpose.csf", "Pref_Color_General_CSF"},
      {"north america general purpose.csf", "Pref_Color_General_CSF"},
      {"europe prepress.csf", "Pref_Color_Prepress_CSF"},
      {"japan prepress.csf", "Pref_Color_Prepress_CSF"},
      {"north america prepress.csf", "Pref_Color_Prepress_CSF"},
      {"europe web internet.csf", "Pref_Color_Web_CSF"},
      {"japan web internet.csf", "Pref_Color_Web_CSF"},
      {"north america web internet.csf", "Pref_Color_Web_CSF"},
      {"japan magazine.csf", "Pref_Color_Magazine_CSF"},
      {"japan newspaper.csf", "Pref_Color_Newsprint_CSF"},
      {"monitor color.csf", "Pref_Color_Monitor_CSF"},
  };
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole string is taken. A
  // path ending in "/Japan Newspaper.csf" becomes "japan newspaper.csf" and gets the newsprint
  // icon.
  std::string leaf = file.substr(file.rfind('/') + 1);
  // Folds ASCII letters only and does not depend on the locale; the bytes of other characters stay
  // as they are.
  for (char& c : leaf)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  for (const auto& entry : kIcons)
    if (leaf == entry.name)
      return entry.icon;
  return "Pref_Color_Generic_CSF";
}

bool PColorSettingsItem::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

// Reports the click as handled and does nothing, so a double click on a row does not apply its
// file.
bool PColorSettingsItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long, long) {
  return true;
}

// The whole sheet is redrawn because the row that loses the selection changes its look as well as
// this one.
void PColorSettingsItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  sheet.SetSelectedSlot(this, false);
  sheet.InvalidateView();
}

// The height follows from the wrapped texts. A name of 16 and a description of 39 give 16 + 39 +
// 11 = 66, while a description of 13 gives 40 and is raised to 50. The width returned is a fixed
// 256; the wrapping uses the sheet's real width, for example 400 - 63 - 2 = 335.
CPointL PColorSettingsItem::CalculateSlotSize() {
  Tarvo::CListSheet* sheet = GetSheet();
  if (sheet == nullptr || sheet->GetPort() == nullptr)
    return CPointL(256, kMinimumRowHeight);
  const int32_t width = std::max<int32_t>(sheet->EnclosureView().right - kTextLeft - 2, 1);
  Draw2DContext context(*sheet->GetPort());
  CPointL name, description;
  context.MeasureText(fDisplayName, width, 100000, NameFont(), name, false);
  context.MeasureText(fDescription, width, 100000, DescriptionFont(), description, false);
  return CPointL(256, std::max<int32_t>(kMinimumRowHeight, name.y + description.y + 11));
}

void PColorSettingsItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr)
    return;
  const bool selected = IsSelected();
  Draw2DContext context(*port, rect);
  // White for an unselected row; a selected one is grey under the graphite appearance and blue
  // otherwise.
  const uint32_t background = !selected ? 0xFFFFFFFFu : Tarvo::GAquaGraphite() ? 0xFF7F7F7Fu : 0xFF3974D8u;
  // Takes the colour apart byte by byte: 0xFF3974D8 gives red 0x39, green 0x74 and blue 0xD8, each
  // divided by 255. The top byte is not used, as the opacity is given as 1.
  context.SetFillColor(float((background >> 16) & 0xFF) / 255.0f, float((background >> 8) & 0xFF) / 255.0f,
                       float(background & 0xFF) / 255.0f, 1.0f);
  context.FillRect(rect);
  context.SetStrokeColor(float(0x88) / 255.0f, float(0x88) / 255.0f, float(0x88) / 255.0f, 1.0f);
  // The last line inside the row, since the rectangle's bottom edge already belongs to the next
  // one.
  context.StrokeLine(CPointL(rect.left, rect.bottom - 1), CPointL(rect.right - 1, rect.bottom - 1));
  const Tarvo::CIcon icon(Tarvo::kIconResourceType, GetIcon(fFile));
  if (!icon.IsEmpty())
    context.DrawIcon(icon, CRectL(rect.left, rect.top, rect.left + 48, rect.top + 48), 1.0f);

  // Copies, because a selected row changes the text colour; set on the shared fonts, it would show
  // in the other rows too.
  Tarvo::CFont name = NameFont();
  Tarvo::CFont description = DescriptionFont();
  if (selected) {
    const Tarvo::CColor* inverted = Tarvo::CDrawTools::Get(true)->Color(Tarvo::Color_3DTextInvert);
    // White stands in when the drawing tools have no inverted text colour, so the text stays
    // readable on the dark background.
    const Tarvo::CColor ink = inverted != nullptr ? *inverted : Tarvo::CColor(0xFFFFFFFFu);
    name.SetForeground(ink);
    description.SetForeground(ink);
  }
  const bool live = sheet.IsActive() && sheet.IsAble();
  // The two values differ in the bit of value 2, which is set when the sheet is inactive or
  // disabled.
  const Tarvo::CTextFlags flags(live ? 5ul : 7ul);
  Tarvo::CFontMetrics metrics;
  port->FontMetrics(name, metrics);
  const int32_t top = rect.top + 11;
  // The name stands on the line top + 11; the description follows below.
  port->DrawString(fDisplayName, CPointL(rect.left + kTextLeft, top), name, Tarvo::kAlign_Left,
                   Tarvo::kTextPos_Baseline, flags);
  if (!fDescription.IsEmpty())
    port->DrawTextBox(fDescription,
                      CRectL(rect.left + kTextLeft, top + metrics.ascent + metrics.descent + metrics.leading - 6,
                             rect.right, rect.bottom),
                      description, Tarvo::kAlign_Left, flags);
}

// The getters are called for their effect and the results dropped: the first call constructs the
// builder, whose constructor passes its name to the framework's base class.
void InstallColorSettingsDialog() {
  PColorSettingsDialog::GetBuilder();
  PColorSettingsScroller::GetPaneBuilder();
  PColorSettingsList::GetPaneBuilder();
}

} // namespace KelvraUI
