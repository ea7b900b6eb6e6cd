//===- scripting/model/Preferences.cpp - The script class "Preferences" --===//

#include "scripting/model/Preferences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/content/BrowserPane.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/cache/KelvraNode.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

using KelvraUI::PPreferences;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

constexpr uint32_t kPrefReadWrite = 0x10062;
constexpr uint32_t kPrefMethod = 0x10065;

// The ids tie this table to the lookup tables and switches below. A row whose id none of them
// handles falls through to GetRaw and PutRaw, which use the row's name as the key. Two rows may
// share an id, as "ThumbnailQuality" and "thumbnailQuality" do, and then behave as one member.
const NbCore::LivePropertyInfo kPreferencesMembers[] = {
    {"extraMetadata", MemberID("xmta"), kPrefReadWrite, "Array"},
    {"showName", MemberID("snam"), kPrefReadWrite, "Boolean"},
    {"ThumbnailQuality", MemberID("thqa"), kPrefReadWrite, "String"},
    {"thumbnailQuality", MemberID("thqa"), kPrefReadWrite, "String"},
    {"FileSize", MemberID("flsz"), kPrefReadWrite, "Number"},
    {"BackgroundColor", MemberID("bgcl"), kPrefReadWrite, "Number"},
    {"ImageBackdrop", MemberID("bdrp"), kPrefReadWrite, "Number"},
    {"UIBrightness", MemberID("brit"), kPrefReadWrite, "Number"},
    {"AccentColor", MemberID("acnt"), kPrefReadWrite, "String"},
    {"MRUCount", MemberID("mru "), kPrefReadWrite, "Number"},
    {"MRUCount-2.0", MemberID("mru2"), kPrefReadWrite, "Number"},
    {"ShowToolTips", MemberID("tips"), kPrefReadWrite, "Boolean"},
    {"UseLocalCaches", MemberID("lcsh"), kPrefReadWrite, "Boolean"},
    {"CacheDirectory", MemberID("cdir"), kPrefReadWrite, "String"},
    {"CacheSize", MemberID("csiz"), kPrefReadWrite, "Number"},
    {"ShowLabels", MemberID("lblz"), kPrefReadWrite, "Boolean"},
    {"LabelCtrlKey", MemberID("lkey"), kPrefReadWrite, "Boolean"},
    {"StackFrameRate", MemberID("skfm"), kPrefReadWrite, "Number"},
    {"KeywordAutoParent", MemberID("kwap"), kPrefReadWrite, "Boolean"},
    {"KeywordWriteHierarchical", MemberID("kwwh"), kPrefReadWrite, "Boolean"},
    {"KeywordReadHierarchical", MemberID("kwrh"), kPrefReadWrite, "Boolean"},
    {"KeywordOutputDelimiter", MemberID("kwod"), kPrefReadWrite, "String"},
    {"KeywordInputDelimiters", MemberID("kwid"), kPrefReadWrite, "Array"},
    {"HideUnknownOpeners", MemberID("hide"), kPrefReadWrite, "Boolean"},
    {"ShowGloamInterface", MemberID("sraw"), kPrefReadWrite, "Boolean"},
    {"UseSoftwareRendering", MemberID("rndr"), kPrefReadWrite, "Boolean"},
    {"UseHighQualityPreviews", MemberID("hqpv"), kPrefReadWrite, "Boolean"},
    {"AutoExportCaches", MemberID("xcsh"), kPrefReadWrite, "Boolean"},
    {"ExportCacheToFolder", MemberID("xctf"), kPrefReadWrite, "Boolean"},
    {"AudioAutoPlay", MemberID("adpl"), kPrefReadWrite, "Boolean"},
    {"AudioAutoLoop", MemberID("adlp"), kPrefReadWrite, "Boolean"},
    {"VideoAutoPlay", MemberID("vdpl"), kPrefReadWrite, "Boolean"},
    {"VideoAutoLoop", MemberID("vdlp"), kPrefReadWrite, "Boolean"},
    {"Label1", MemberID("lbl1"), kPrefReadWrite, "String"},
    {"Label2", MemberID("lbl2"), kPrefReadWrite, "String"},
    {"Label3", MemberID("lbl3"), kPrefReadWrite, "String"},
    {"Label4", MemberID("lbl4"), kPrefReadWrite, "String"},
    {"Label5", MemberID("lbl5"), kPrefReadWrite, "String"},
    {"HideEmptyFields", MemberID("emti"), kPrefReadWrite, "Boolean"},
    {"ShowPlacard", MemberID("plac"), kPrefReadWrite, "Boolean"},
    {"Language", MemberID("lang"), kPrefReadWrite, "String"},
    {"Keyboard", MemberID("kybd"), kPrefReadWrite, "String"},
    {"PreferencePanel", MemberID("panl"), kPrefReadWrite, "Number"},
    {"CompactThumbSize", MemberID("cvsz"), kPrefReadWrite, "Number"},
    {"DetailsViewThumbSize", MemberID("dvsz"), kPrefReadWrite, "Number"},
    {"ListViewThumbSize", MemberID("lvsz"), kPrefReadWrite, "Number"},
    {"ThumbnailViewThumbSize", MemberID("tvsz"), kPrefReadWrite, "Number"},
    {"ModClickToLoupe", MemberID("mctl"), kPrefReadWrite, "Boolean"},
    {"ThrottleDelayNewChildren", MemberID("tdnc"), kPrefReadWrite, "Number"},
    {"ThrottleDelayGoodChildren", MemberID("tdgc"), kPrefReadWrite, "Number"},
    {"ThrottleLongDelayGoodChildren", MemberID("tldg"), kPrefReadWrite, "Number"},
    {"clear", MemberID("rset"), kPrefMethod, "undefined"},
    {"resetWarningDialogs", MemberID("setd"), kPrefMethod, "undefined"},
    {"resetFileAssociations", MemberID("setf"), kPrefMethod, "undefined"},
    {nullptr, 0, 0, nullptr},
};

/// The members read and written as plain booleans through the store's
/// cached getter and setter.
struct BoolMember {
  uint32_t id;
  bool (PPreferences::*get)();
  // The second argument decides whether the setter also writes its key; PutNamed passes true for
  // these members, while the extra metadata lines pass false.
  void (PPreferences::*set)(bool, bool);
};
// Only booleans without side effects on other members belong here. "KeywordAutoParent" and
// "KeywordWriteHierarchical" are handled in the switches instead, because turning one on turns the
// other off.
const BoolMember kBoolMembers[] = {
    {MemberID("snam"), &PPreferences::GetShowName, &PPreferences::SetShowName},
    {MemberID("tips"), &PPreferences::GetShowToolTips, &PPreferences::SetShowToolTips},
    {MemberID("lcsh"), &PPreferences::GetUseLocalCaches, &PPreferences::SetUseLocalCaches},
    {MemberID("lblz"), &PPreferences::GetShowLabels, &PPreferences::SetShowLabels},
    {MemberID("lkey"), &PPreferences::GetLabelCtrlKey, &PPreferences::SetLabelCtrlKey},
    {MemberID("kwrh"), &PPreferences::GetKeywordReadHierarchical, &PPreferences::SetKeywordReadHierarchical},
    {MemberID("sraw"), &PPreferences::GetShowGloamInterface, &PPreferences::SetShowGloamInterface},
    {MemberID("rndr"), &PPreferences::GetUseSoftwareRendering, &PPreferences::SetUseSoftwareRendering},
    {MemberID("hqpv"), &PPreferences::GetUseHighQualityPreviews, &PPreferences::SetUseHighQualityPreviews},
    {MemberID("xcsh"), &PPreferences::GetAutoExportCaches, &PPreferences::SetAutoExportCaches},
    {MemberID("xctf"), &PPreferences::GetExportCacheToFolder, &PPreferences::SetExportCacheToFolder},
    {MemberID("emti"), &PPreferences::GetHideEmptyFields, &PPreferences::SetHideEmptyFields},
    {MemberID("plac"), &PPreferences::GetShowPlacard, &PPreferences::SetShowPlacard},
    {MemberID("mctl"), &PPreferences::GetModClickToLoupe, &PPreferences::SetModClickToLoupe},
};

/// The members read and written as numbers through the cached accessors.
struct NumberMember {
  uint32_t id;
  int32_t (PPreferences::*get)();
  void (PPreferences::*set)(int32_t, bool);
};
// "MRUCount" and "MRUCount-2.0" have ids of their own but share one getter and setter, so a write
// to either shows in both.
const NumberMember kNumberMembers[] = {
    {MemberID("flsz"), &PPreferences::GetFileSize, &PPreferences::SetFileSize},
    {MemberID("mru "), &PPreferences::GetMRUCount, &PPreferences::SetMRUCount},
    {MemberID("mru2"), &PPreferences::GetMRUCount, &PPreferences::SetMRUCount},
    {MemberID("tdnc"), &PPreferences::GetThrottleDelayNewChildren, &PPreferences::SetThrottleDelayNewChildren},
    {MemberID("tdgc"), &PPreferences::GetThrottleDelayGoodChildren, &PPreferences::SetThrottleDelayGoodChildren},
    {MemberID("tldg"), &PPreferences::GetThrottleLongDelayGoodChildren,
     &PPreferences::SetThrottleLongDelayGoodChildren},
};

/// The members read and written with the store's plain boolean calls.
struct StoredBool {
  uint32_t id;
  const char* key;
  // Loaded into the variable before GetBool is called, so it is the answer when the store leaves
  // that variable alone.
  bool fallback;
};
const StoredBool kStoredBools[] = {
    {MemberID("hide"), "HideUnknownOpeners", false}, {MemberID("adpl"), "AudioAutoPlay", true},
    {MemberID("adlp"), "AudioAutoLoop", true},       {MemberID("vdpl"), "VideoAutoPlay", false},
    {MemberID("vdlp"), "VideoAutoLoop", true},
};

/// The thumbnail-size members: the pane's view mode, the key and the
/// size a pane in another mode answers.
struct SizeMember {
  uint32_t id;
  // Compared with the pane's GetViewMode, which decides whether a size comes from or goes to the
  // live pane or is handled through the key.
  int32_t mode;
  const char* key;
  int32_t fallback;
};
const SizeMember kSizeMembers[] = {
    {MemberID("tvsz"), 0, "ThumbnailViewThumbSize", 200},
    {MemberID("dvsz"), 1, "DetailsViewThumbSize", 200},
    {MemberID("lvsz"), 2, "ListViewThumbSize", 24},
    {MemberID("cvsz"), 3, "CompactThumbSize", 79},
};

// The index is the value handed to SetAccentColor, so the order matters: "Ruby" is 7. New names
// can only go at the end without shifting the others.
const char* const kAccentNames[] = {"Default", "System", "Crystal", "Obsidian", "Sapphire",
                                    "Lapis Lazuli", "Amber", "Ruby", "Emerald"};
// Compared as text and not as numbers, so "24.0" is accepted while "24" matches nothing and is
// ignored.
const char* const kFrameRates[] = {"23.976", "24.0", "25.0", "29.97", "30.0", "50.0", "59.94", "60.0"};
// All four are accepted as the output delimiter, but "|" is filtered out wherever the input
// delimiters are changed from a script.
const char* const kDelimiters[] = {"|", "/", "\\", ":"};
// Raw keys that hold lists of texts. GetRaw answers them as an Array without asking for the stored
// kind, and PutRaw stores even a single value under them as a list, so a list key missing here
// would be treated as a plain value.
const char* const kArrayKeys[] = {"MRUFolders",           "PreviousSearchPaths",     "SearchCriteriaTypes",
                                  "SearchCriteriaOps",    "SearchCriteriaValues",    "StandardPlaces",
                                  "PermittedStartupScripts", "Favorites",           "FavoritesDisplayNames"};

std::string Lower(std::string text) {
  // Works byte by byte. The unsigned char parameter is needed because std::tolower is undefined
  // for negative values, which bytes of non-ASCII UTF-8 text would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool SameIgnoringCase(const CString& a, const char* b) { return Lower(a.UTF8String()) == Lower(b); }

/// The value's text as the class reads texts.
CString TextOf(const Variant& value) { return ToCString(value.toString()); }

/// The allowed delimiter the text is, or null.
const char* Delimiter(const CString& text) {
  // The result points into kDelimiters, so it stays valid and is not to be freed; callers use it
  // both as a yes/no answer and to tell "|" from the rest.
  for (const char* d : kDelimiters) {
    if (SameIgnoringCase(text, d)) {
      return d;
    }
  }
  return nullptr;
}

Variant StringArray(const std::vector<CString>& texts) { return StringVectorToArray(texts); }

/// The texts of an array's entries, or the value's text alone.
std::vector<CString> TextsOf(const Variant& value) {
  Array items;
  std::vector<CString> texts;
  // A value that is not an array counts as a list of one, so a script may assign "/" where ["/"]
  // is meant.
  if (value.getArray(items)) {
    for (uint32_t i = 0; i < items.length(); ++i) {
      texts.push_back(TextOf(items[i]));
    }
  } else {
    texts.push_back(TextOf(value));
  }
  return texts;
}

/// The grey of a level 0.0..1.0, as the store answers it.
int32_t GreyOf(float level) { return static_cast<int32_t>(level * 255.0f) & 0xFF; }

/// The content pane of the current browser document; null without one.
KelvraUI::BrowserPane* CurrentPane() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // The cast gives null when the current document is of another type, and that null goes on to
  // ContentPane just as a missing application does.
  auto* document = app ? dynamic_cast<KelvraUI::BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
  return KelvraDomDocument::ContentPane(document);
}

} // namespace

Preferences::Preferences() : ScriptClass("Preferences", kPreferencesMembers), fStore(KelvraUI::GetPreferences()) {}

// The object does not count as gone even without a store; GetMember, PutMember and CallMember each
// check fStore themselves and answer kScriptFailed.
bool Preferences::IsGone() const { return false; }

int32_t Preferences::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  // The class object shares its empty member table with every other
  // class's: names become members of instances only.
  if (NbCore::LiveObject::getIDForName(name, id, kind, flags) == 0 || IsFactory()) {
    return NbCore::LiveObject::getIDForName(name, id, kind, flags);
  }
  // Merely looking up an unknown name on an instance adds it as a read-write member, so the lookup
  // can succeed for a key that was never stored. The new id matches no named member and reaches
  // GetRaw or PutRaw, which get the key back through getNameForID. The lookup is const, which is
  // why fRowNames is mutable.
  return fRowNames.AddReadWrite(*fProperties, name, id, kind);
}

// Reading ------------------------------------------------------------------------------------

int32_t Preferences::GetMember(uint32_t id, Variant& result) {
  if (IsFactory()) {
    return kNotServed;
  }
  if (!fStore) {
    return kScriptFailed;
  }
  // Only kNotServed passes the read on to the raw keys; any other code from GetNamed, errors
  // included, is the final answer.
  const int32_t named = GetNamed(id, result);
  return named != kNotServed ? named : GetRaw(id, result);
}

// Searches the four tables first and then the switch, and answers kNotServed for an id that none
// of them knows. PutNamed goes through them in the same order, so a new member needs its place in
// both.
int32_t Preferences::GetNamed(uint32_t id, Variant& result) {
  PPreferences& store = *fStore;
  for (const BoolMember& m : kBoolMembers) {
    if (m.id == id) {
      result.setBool((store.*m.get)());
      return 0;
    }
  }
  for (const NumberMember& m : kNumberMembers) {
    if (m.id == id) {
      result.setInteger((store.*m.get)());
      return 0;
    }
  }
  for (const StoredBool& m : kStoredBools) {
    if (m.id == id) {
      bool value = m.fallback;
      store.GetBool(CString(m.key), value);
      result.setBool(value);
      return 0;
    }
  }
  for (const SizeMember& m : kSizeMembers) {
    if (m.id == id) {
      int32_t value = 0;
      // A stored size wins over the pane. Without one, "ListViewThumbSize" answers the pane's own
      // size while the pane is in mode 2 and 24 while it is in another mode. With neither key nor
      // pane, result is left untouched and the read still succeeds.
      if (store.GetLong(CString(m.key), value)) {
        result.setInteger(value);
      } else if (KelvraUI::BrowserPane* pane = CurrentPane()) {
        result.setInteger(pane->GetViewMode() == m.mode ? pane->GetThumbnailSize() : m.fallback);
      }
      return 0;
    }
  }
  switch (id) {
  case MemberID("xmta"): {
    Array lines;
    // The array has four entries whatever is shown, and a hidden line is an undefined entry at its
    // own place. PutNamed reads the same form, so a script can change one entry and assign the
    // array back.
    for (int line = 1; line <= 4; ++line) {
      Variant entry;
      if (store.GetShowExtraMetadataLine(line)) {
        entry.setString(ToNbString(store.GetExtraMetadataLineType(line)));
      }
      lines.append(entry);
    }
    result.setArray(lines);
    return 0;
  }
  case MemberID("thqa"): {
    CString text;
    store.GetString(CString("ThumbnailQuality"), text);
    result.setString(ToNbString(text));
    return 0;
  }
  case MemberID("bgcl"):
  case MemberID("bdrp"):
    // The fraction is cut off, not rounded: a level of 0.5 gives 127.5 and reads as 127.
    // "BackgroundColor" and "ImageBackdrop" share this one value.
    result.setInteger(GreyOf(KelvraUI::GetImageBackdropLevel()));
    return 0;
  case MemberID("brit"):
    result.setInteger(GreyOf(KelvraUI::GetUIBrightnessLevel()));
    return 0;
  case MemberID("acnt"): {
    // The answer when the store has no accent color and leaves the text alone.
    CString name("System");
    store.GetString(CString("AccentColor"), name);
    result.setString(ToNbString(name));
    return 0;
  }
  case MemberID("cdir"):
    result.setString(ToNbString(store.GetCacheDirectory()));
    return 0;
  case MemberID("csiz"):
    result.setInteger(static_cast<int32_t>(store.GetCacheSize()));
    return 0;
  case MemberID("skfm"):
    result.setString(ToNbString(store.GetStackFrameRate()));
    return 0;
  case MemberID("kwap"):
    result.setBool(store.GetKeywordAutoParent());
    return 0;
  case MemberID("kwwh"):
    result.setBool(store.GetKeywordWriteHierarchical());
    return 0;
  case MemberID("kwod"):
    result.setString(ToNbString(store.GetKeywordOutputDelimiter()));
    return 0;
  case MemberID("kwid"):
    result = StringArray(store.GetKeywordInputDelimiters());
    return 0;
  case MemberID("lbl1"):
  case MemberID("lbl2"):
  case MemberID("lbl3"):
  case MemberID("lbl4"):
  case MemberID("lbl5"):
    // The low byte of the id is its last character, so 'lbl3' gives '3' - '0' = 3, the label's
    // number. This works only while the label ids end in their digit.
    result.setString(ToNbString(store.GetLabelName(static_cast<int>((id & 0xFF) - '0'))));
    return 0;
  case MemberID("lang"):
  case MemberID("kybd"): {
    CString code;
    store.GetString(CString(id == MemberID("lang") ? "Language" : "Keyboard"), code);
    // An empty or missing setting answers the language the interface uses, for the keyboard as
    // well as for the language.
    result.setString(ToNbString(code.IsEmpty() ? KelvraUI::GetUILanguageCode() : code));
    return 0;
  }
  case MemberID("panl"): {
    // The panel answered when no number is stored.
    int32_t panel = 1;
    store.GetLong(CString("PreferencePanel"), panel);
    result.setInteger(panel);
    return 0;
  }
  default:
    return kNotServed;
  }
}

// Reads the key that has the member's name. An unknown key is no error: result is left untouched
// and the code is 0, so a script can test for a key by reading it.
int32_t Preferences::GetRaw(uint32_t id, Variant& result) {
  String name;
  if (getNameForID(id, name, 0x10000) != 0) {
    return 0;
  }
  PPreferences& store = *fStore;
  const std::string text = ToStdString(name);
  const CString key = CString::FromUTF8(text);
  if (text == "target") {
    // This key is stored as a list but looks like a single text to scripts: the first entry is the
    // answer here, and PutRaw writes a list of one.
    std::vector<CString> values;
    if (store.GetStringArray(key, values) && !values.empty()) {
      result.setString(ToNbString(values.front()));
    }
    return 0;
  }
  if (std::find(std::begin(kArrayKeys), std::end(kArrayKeys), text) != std::end(kArrayKeys)) {
    if (text == "Favorites" || text == "FavoritesDisplayNames") {
      // The model writes its lists first, so the keys are current.
      if (KelvraUI::PlacesModel* model = KelvraUI::PlacesModel::Instance()) {
        model->Save();
      }
    }
    std::vector<CString> values;
    // The success code is not needed: when the store fills nothing in, the script gets an empty
    // array.
    store.GetStringArray(key, values);
    result = StringArray(values);
    return 0;
  }
  int32_t kind = 0;
  int32_t size = 0;
  if (!store.GetValueInfo(key, kind, size)) {
    return 0;
  }
  // The stored kind picks the getter: 0 is text, 1 a number and 2 a boolean, the same three that
  // PutRaw stores for ordinary keys. Any other kind leaves result untouched.
  switch (kind) {
  case 0: {
    CString value;
    store.GetString(key, value);
    result.setString(ToNbString(value));
    break;
  }
  case 1: {
    int32_t value = 0;
    store.GetLong(key, value);
    result.setInteger(value);
    break;
  }
  case 2: {
    bool value = false;
    store.GetBool(key, value);
    result.setBool(value);
    break;
  }
  default:
    break;
  }
  return 0;
}

// Writing ------------------------------------------------------------------------------------

int32_t Preferences::PutMember(uint32_t id, const Variant& value) {
  if (IsFactory()) {
    return kNotServed;
  }
  if (!fStore) {
    return kScriptFailed;
  }
  // Named members come first so that their checks and cached setters apply; only an id that
  // PutNamed does not know is written as a raw key.
  int32_t code = PutNamed(id, value);
  if (code == kNotServed) {
    code = PutRaw(id, value);
  }
  // kNotServed is the one code that skips the flush. Each other write costs a synchronize of its
  // own, so a script that sets ten members causes ten.
  if (code != kNotServed) {
    // The change is on disk when the write returns, also a refused one.
    fStore->MarkDirty();
    fStore->Synchronize();
  }
  return code;
}

int32_t Preferences::PutNamed(uint32_t id, const Variant& value) {
  PPreferences& store = *fStore;
  for (const BoolMember& m : kBoolMembers) {
    if (m.id == id) {
      (store.*m.set)(value.getBool(), true);
      return 0;
    }
  }
  for (const NumberMember& m : kNumberMembers) {
    if (m.id == id) {
      (store.*m.set)(value.getInteger(), true);
      return 0;
    }
  }
  for (const StoredBool& m : kStoredBools) {
    if (m.id == id) {
      // These members have no cached setter in the table, so the key itself is written, the same
      // one that GetNamed reads.
      store.SetBool(CString(m.key), value.getBool());
      return 0;
    }
  }
  for (const SizeMember& m : kSizeMembers) {
    if (m.id == id) {
      KelvraUI::BrowserPane* pane = CurrentPane();
      // Without a pane the write is dropped and still answers 0; the key is not written either.
      if (!pane) {
        return 0;
      }
      // A pane in the member's own mode takes the new size at once through its layout; in another
      // mode only the key is written. Setting "ThumbnailViewThumbSize" to 150 thus resizes a pane
      // in mode 0 and leaves one in mode 2 as it is.
      if (pane->GetViewMode() == m.mode) {
        pane->Layout().SetThumbnailSizeKeepingFocus(value.getInteger(), true);
      } else {
        store.SetLong(CString(m.key), value.getInteger());
      }
      return 0;
    }
  }
  switch (id) {
  case MemberID("xmta"): {
    Array lines;
    // Checked before anything is changed, so a refused value leaves all four lines as they were.
    if (!value.getArray(lines)) {
      return kScriptBadValue;
    }
    // Until the program quits: neither setter writes its key.
    for (uint32_t i = 0; i < 4; ++i) {
      const Variant entry = i < lines.length() ? lines[i] : Variant();
      const int line = static_cast<int>(i) + 1;
      // A hidden line keeps its type, since only the show flag is changed for it.
      if (!entry.isUndefined()) {
        store.SetExtraMetadataLineType(TextOf(entry), line, false);
      }
      store.SetShowExtraMetadataLine(!entry.isUndefined(), line, false);
    }
    return 0;
  }
  case MemberID("thqa"): {
    const CString text = TextOf(value);
    // Case is ignored in the comparison, but the setter gets the text as the script spelled it, so
    // "draft" is passed on in lower case.
    if (!SameIgnoringCase(text, "Proof") && !SameIgnoringCase(text, "Draft") &&
        !SameIgnoringCase(text, "DraftToProof")) {
      return kScriptBadValue;
    }
    store.SetThumbnailQuality(text, true);
    return 0;
  }
  case MemberID("bgcl"):
  case MemberID("bdrp"):
    // Only the low byte counts, so values wrap and are not clamped: 256 becomes 0 and 300 becomes
    // 44.
    store.SetImageBackdrop(value.getInteger() & 0xFF, true);
    return 0;
  case MemberID("brit"):
    store.SetUIBrightness(value.getInteger() & 0xFF, true);
    return 0;
  case MemberID("acnt"): {
    const CString text = TextOf(value);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kAccentNames)); ++i) {
      // A name outside the list changes nothing and the write still answers 0, unlike
      // "ThumbnailQuality", which refuses unknown texts with kScriptBadValue.
      if (SameIgnoringCase(text, kAccentNames[i])) {
        KelvraUI::SetAccentColor(i);
        break;
      }
    }
    return 0;
  }
  case MemberID("cdir"): {
    const CString path = TextOf(value);
    // The path is taken only if it resolves to a node; otherwise the old directory stays and the
    // script gets no error.
    if (KelvraCore::KelvraNode::GetNode(path, CString())) {
      store.SetCacheDirectory(path, true);
    }
    return 0;
  }
  case MemberID("csiz"):
    store.SetCacheSize(static_cast<uint32_t>(value.getInteger()), true);
    return 0;
  case MemberID("skfm"): {
    const CString text = TextOf(value);
    for (const char* rate : kFrameRates) {
      // The text must match an entry in full; anything else leaves the rate as it was and answers
      // 0.
      if (SameIgnoringCase(text, rate)) {
        store.SetStackFrameRate(text, true);
        break;
      }
    }
    return 0;
  }
  case MemberID("kwap"):
    store.SetKeywordAutoParent(value.getBool(), true);
    // This member and "KeywordWriteHierarchical" must not both be on, so turning one on turns the
    // other off. Turning one off leaves the other alone, so both may be off.
    if (value.getBool()) {
      store.SetKeywordWriteHierarchical(false, true);
    }
    return 0;
  case MemberID("kwwh"):
    store.SetKeywordWriteHierarchical(value.getBool(), true);
    if (value.getBool()) {
      store.SetKeywordAutoParent(false, true);
    }
    return 0;
  case MemberID("kwod"): {
    const char* delimiter = Delimiter(TextOf(value));
    // An unknown delimiter is ignored before either list or output setting is touched.
    if (!delimiter) {
      return 0;
    }
    store.SetKeywordOutputDelimiter(TextOf(value), true);
    std::vector<CString> inputs = store.GetKeywordInputDelimiters();
    const CString added = TextOf(value);
    // An output delimiter other than "|" is also made an input delimiter, once: with inputs ["/"],
    // setting ":" gives ["/", ":"], and setting it again adds nothing. "|" is left out here just
    // as "KeywordInputDelimiters" leaves it out.
    if (std::string(delimiter) != "|" && std::find(inputs.begin(), inputs.end(), added) == inputs.end()) {
      inputs.push_back(added);
      store.SetKeywordInputDelimiters(inputs, true);
    }
    return 0;
  }
  case MemberID("kwid"): {
    std::vector<CString> kept;
    for (const CString& text : TextsOf(value)) {
      const char* delimiter = Delimiter(text);
      // Unknown texts and "|" are dropped without an error: ["/", "|", "x"] keeps only "/". If
      // nothing is left, the empty list is stored and replaces the old one.
      if (delimiter && std::string(delimiter) != "|") {
        kept.push_back(text);
      }
    }
    store.SetKeywordInputDelimiters(kept, true);
    return 0;
  }
  case MemberID("lbl1"):
  case MemberID("lbl2"):
  case MemberID("lbl3"):
  case MemberID("lbl4"):
  case MemberID("lbl5"):
    // The label's number comes from the last character of the id, as in GetNamed.
    store.SetLabelName(static_cast<int>((id & 0xFF) - '0'), TextOf(value), true);
    return 0;
  case MemberID("lang"):
  case MemberID("kybd"): {
    const CString code = TextOf(value);
    // A code that is not available is ignored, so the earlier setting stays and the write answers
    // 0.
    if (KelvraUI::IsLanguageAvailable(code, true)) {
      store.SetString(CString(id == MemberID("lang") ? "Language" : "Keyboard"), code);
    }
    return 0;
  }
  case MemberID("panl"):
    store.SetLong(CString("PreferencePanel"), value.getInteger());
    return 0;
  default:
    return kNotServed;
  }
}

int32_t Preferences::PutRaw(uint32_t id, const Variant& value) {
  String name;
  if (getNameForID(id, name, 0x10000) != 0) {
    // Unlike in GetRaw, an id without a name is not served here, which also makes PutMember skip
    // the flush.
    return kNotServed;
  }
  if (!KelvraUI::GetPreferences()) {
    return 0;
  }
  PPreferences& store = *fStore;
  const std::string text = ToStdString(name);
  // The name is a key of the program's domain, never a path.
  const CString key = CString::FromUTF8(text);
  bool written = false;
  if (text == "target") {
    // Wrapped in a list of one, the form in which GetRaw expects this key.
    written = store.SetStringArray(key, {TextOf(value)});
  } else if (std::find(std::begin(kArrayKeys), std::end(kArrayKeys), text) != std::end(kArrayKeys)) {
    written = store.SetStringArray(key, TextsOf(value));
  } else {
    // The type of the script's value decides the stored kind, so writing a text to a key that held
    // a number changes what later reads return.
    switch (value.getType()) {
    case Variant::kNumber:
      written = store.SetLong(key, value.getInteger());
      break;
    case Variant::kString:
      written = store.SetString(key, ToCString(value.getString()));
      break;
    case Variant::kBoolean:
      written = store.SetBool(key, value.getBool());
      break;
    default:
      // Reached for undefined, arrays and other objects under an ordinary key; nothing is stored,
      // and the old value stays.
      return 44;
    }
  }
  // A store that rejects the write shows up as 1, apart from the 44 for a type that cannot be
  // stored.
  return written ? 0 : 1;
}

// Methods ------------------------------------------------------------------------------------

int32_t Preferences::CallMember(uint32_t id, const Array& args, Variant&) {
  if (IsFactory()) {
    return kNotServed;
  }
  if (!fStore) {
    return kScriptFailed;
  }
  switch (id) {
  case MemberID("rset"):
    // The number of arguments decides, not their values: clear() resets everything, while
    // clear(undefined) has one argument and only removes the key named by that value's text.
    if (args.length() == 0) {
      fStore->RestoreDefaults();
      return 0;
    }
    for (uint32_t i = 0; i < args.length(); ++i) {
      // Each argument is one key name, taken as text; an array passed as an argument is not
      // unpacked into several keys.
      fStore->RemoveValue(TextOf(args[i]), true);
    }
    return 0;
  case MemberID("setd"):
    fStore->ResetWarningDialogs();
    return 0;
  case MemberID("setf"):
    // What the dialog's associations list resets, without a dialog around
    // it that would only be deleted again: the user file goes and the
    // defaults come back.
    KelvraUI::ResetOpenerAssociations();
    return 0;
  default:
    return kNotServed;
  }
}

} // namespace KelvraScripting
