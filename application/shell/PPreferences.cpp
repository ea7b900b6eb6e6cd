//===- application/shell/PPreferences.cpp - The program's preference store ===//
#include "application/shell/PPreferences.h"

#include <algorithm>
#include <cstdio>

#include "application/shell/ShellHooks.h"
#include "core/extensions/CorePreferences.h"
#include "core/services/CoreSettings.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CTimer.h"
#include "framework/text/NumberConversion.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {

using plat::app::PrefValue;
using Tarvo::CObjID;
using Tarvo::CString;

namespace PrefIDs {
namespace {
CObjID Intern(const char* name) { return CObjID(name); }
} // namespace
#define KELVRA_PREF_ID(name)                                                                        \
  CObjID name() {                                                                                   \
    static const CObjID id = Intern("Kelvra/Prefs/" #name);                                         \
    return id;                                                                                      \
  }
KELVRA_PREF_ID(BackColorChanged)
KELVRA_PREF_ID(LineCountChanged)
KELVRA_PREF_ID(MetadataTypeChanged)
KELVRA_PREF_ID(ShowLabelsChanged)
KELVRA_PREF_ID(HighQualityThumbnailChanged)
KELVRA_PREF_ID(GenerateFullSizeChanged)
KELVRA_PREF_ID(PlacesFieldsChanged)
KELVRA_PREF_ID(StandardPlacesChanged)
KELVRA_PREF_ID(SoftwareRenderingChanged)
KELVRA_PREF_ID(HighQualityPreviewsChanged)
KELVRA_PREF_ID(PersistFullsizeChanged)
KELVRA_PREF_ID(AutoExportCachesChanged)
#undef KELVRA_PREF_ID
} // namespace PrefIDs

namespace {

PPreferences* gPreferences = nullptr;

std::vector<Tarvo::CMessenger*>& Listeners() {
  static std::vector<Tarvo::CMessenger*> listeners;
  return listeners;
}

constexpr double kFlushPeriod = 10.0;

const char* const kExtraLineKeys[4] = {"ShowSecondLineMetadata", "ShowThirdLineMetadata",
                                       "ShowFourthLineMetadata", "ShowFifthLineMetadata"};
const char* const kExtraTypeKeys[4] = {"SecondLineMetadataType", "ThirdLineMetadataType",
                                       "FourthLineMetadataType", "FifthLineMetadataType"};
const char* const kExtraTypeDefaults[4] = {"date-created", "dimensions", "keywords", "file-size"};
const char* const kLabelKeys[5] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
const char* const kLabelDefaults[5] = {
    "$$$/Kelvra/Preferences/Label/Red=Select", "$$$/Kelvra/Preferences/Label/Yellow=Second",
    "$$$/Kelvra/Preferences/Label/Green=Approved", "$$$/Kelvra/Preferences/Label/Blue=Review",
    "$$$/Kelvra/Preferences/Label/Purple=To Do"};

const char* const kWarningKeys[] = {
    "DNSAQXFAutoplayMsg", "DNSAChangeExtension", "DNSADeleteLockedContainer", "DNSADeleteLockedFile",
    "DNSADeleteMultipleFiles", "DNSADeleteMultipleRemoteFiles", "DNSADeleteOneOrMoreFiles",
    "DNSADeleteSingleRemoteContainer", "DNSADeleteSingleRemoteFile", "DNSADeleteSingleContainer",
    "DNSADeleteSingleFile", "DNSADeleteSingleROFile", "DNSADoNotWarnAboutOpeningScripts",
    "DNSAKeywordApplySet", "DNSAKeywordDeleteSlot", "DNSALaunchFetchora",
    "DNSAMetadataMultipleFileSelection", "DNSAMetadataMultipleFileWriteAbilityMixed",
    "DNSAMetadataNotAppliedYet", "DNSAOpenManyFiles", "DNSAOpenManyWindows", "DNSAOverwriteWorkspace",
    "DNSAPurgeCache", "DNSARatingLabelXMPWarning", "DNSAScriptInstallation", "DNSASlideShowHelp",
    "DNSAShowStartupScriptsFailedDialog", "DNSASystemRequirements", "DNSAUseRejectForDelete",
    "DNSAVideoHardware", "DNSAKeywordClearKeywords", "DNSACollectionDelete",
    "DNSACollectionInvalidTarget", "DNSAExportCacheError", "DNSAGenerateFullSizePreviews",
    "DNSACommandDOperation", "DNSADeleteExportPreset"};
static_assert(sizeof kWarningKeys / sizeof kWarningKeys[0] == 37);

const char* const kFavoritesKeys[] = {
    "Favorites", "FavoritesVersion", "FavoritesIcons", "FavoritesDisplayNames",
    "FavoritesFileSystemPaths", "FavoritesParents", "FavoritesDeprecatedDisplayPaths",
    "FavoritesEnabledStates", "FavoritesWorkspaces", "FavoritesLocations"};

std::string Key(const CString& key) { return key.UTF8String(); }
CString Text(const std::string& s) { return CString::FromUTF8(s); }

CString Lowered(CString text) {
  text.Copy();
  text.SetLowercase();
  return text;
}

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The decimal fields of text separated by commas; false unless exactly n.
bool SplitFields(const std::string& text, std::vector<int32_t>& out, std::size_t n) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    out.push_back(Tarvo::StringToInt32(Text(text.substr(start, comma - start))));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return out.size() == n;
}

} // namespace

PPreferences* GetPreferences() { return gPreferences; }

// Lifecycle -----------------------------------------------------------------------------------

PPreferences::PPreferences(const char* domain) : fDomain(domain) {
  fFlushTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kFlushPeriod), &FlushTimerProc, this);
  const std::pair<const char*, bool*> resets[] = {
      {"FileSize", &fFileSize.loaded},
      {"HideEmptyFields", &fHideEmptyFields.loaded},
      {"ShowPlacard", &fShowPlacard.loaded},
      {"MRUCount", &fMRUCount.loaded},
      {"MRUCount-2.0", &fMRUCount.loaded},
      {"ThumbnailQuality", &fThumbnailQuality.loaded},
      {"ShowName", &fShowName.loaded},
      {"ShowToolTips", &fShowToolTips.loaded},
      {"LabelCtrlKey", &fLabelCtrlKey.loaded},
      {"ShowLabels", &fShowLabels.loaded},
      {"UseLocalCaches", &fUseLocalCaches.loaded},
      {"CacheDirectory", &fCacheDirectory.loaded},
      {"ShowGloamInterface", &fShowGloamInterface.loaded},
      {"UseSoftwareRendering", &fUseSoftwareRendering.loaded},
      {"UseHighQualityPreviews", &fUseHighQualityPreviews.loaded},
      {"AutoExportCaches", &fAutoExportCaches.loaded},
      {"ExportCacheToFolder", &fExportCacheToFolder.loaded},
      {"CacheSize", &fCacheSize.loaded},
      {"StackFrameRate", &fStackFrameRate.loaded},
      {"KeywordAutoParent", &fKeywordAutoParent.loaded},
      {"KeywordWriteHierarchical", &fKeywordWriteHierarchical.loaded},
      {"KeywordOutputDelimiter", &fKeywordOutputDelimiter.loaded},
      {"KeywordReadHierarchical", &fKeywordReadHierarchical.loaded},
      {"KeywordInputDelimiters", &fKeywordInputDelimiters.loaded},
  };
  for (const auto& [key, flag] : resets)
    fResetKeys[key] = flag;
  for (int i = 0; i < 4; ++i) {
    fResetKeys[kExtraLineKeys[i]] = &fShowExtraLine[i].loaded;
    fResetKeys[kExtraTypeKeys[i]] = &fExtraLineType[i].loaded;
  }
  for (int i = 0; i < 5; ++i)
    fResetKeys[kLabelKeys[i]] = &fLabels[i].loaded;
  gPreferences = this;
}

PPreferences::~PPreferences() {
  if (gPreferences == this)
    gPreferences = nullptr;
}

void PPreferences::Terminate() {
  if (gPreferences == nullptr)
    return;
  gPreferences->Synchronize();
  delete gPreferences;
}

// Raw access ----------------------------------------------------------------------------------

bool PPreferences::GetString(const CString& key, CString& out) const {
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v || !v->Is(PrefValue::Kind::String))
    return false;
  out = Text(v->Text());
  return true;
}

bool PPreferences::GetBool(const CString& key, bool& out) const {
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v)
    return false;
  switch (v->GetKind()) {
  case PrefValue::Kind::Boolean:
  case PrefValue::Kind::Integer:
    out = v->IntegerValue() != 0;
    return true;
  case PrefValue::Kind::Real:
    out = v->RealValue() != 0.0;
    return true;
  case PrefValue::Kind::String:
    out = AsciiLower(v->Text()) == "true";
    return true;
  default:
    return false;
  }
}

bool PPreferences::GetLong(const CString& key, int32_t& out) const {
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v)
    return false;
  switch (v->GetKind()) {
  case PrefValue::Kind::Integer:
    out = static_cast<int32_t>(v->IntegerValue());
    return true;
  case PrefValue::Kind::Real:
    out = static_cast<int32_t>(v->RealValue());
    return true;
  case PrefValue::Kind::String:
    out = Tarvo::StringToInt32(Text(v->Text()));
    return true;
  default:
    return false;
  }
}

bool PPreferences::GetUnsigned(const CString& key, uint32_t& out) const {
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v)
    return false;
  switch (v->GetKind()) {
  case PrefValue::Kind::Integer:
    out = static_cast<uint32_t>(v->IntegerValue());
    return true;
  case PrefValue::Kind::Real:
    out = static_cast<uint32_t>(static_cast<int64_t>(v->RealValue()));
    return true;
  case PrefValue::Kind::String:
    out = Tarvo::StringToUInt32(Text(v->Text()));
    return true;
  default:
    return false;
  }
}

bool PPreferences::GetStringArray(const CString& key, std::vector<CString>& out) const {
  out.clear();
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v)
    return false;
  if (v->Is(PrefValue::Kind::Array))
    for (const PrefValue& item : v->Items())
      if (item.Is(PrefValue::Kind::String))
        out.push_back(Text(item.Text()));
  return true;
}

bool PPreferences::GetRect(const CString& key, Tarvo::CRectL& out) const {
  CString text;
  if (!GetString(key, text))
    return false;
  std::vector<int32_t> f;
  if (!SplitFields(text.UTF8String(), f, 4))
    return false;
  out = Tarvo::CRectL(f[3], f[0], f[1], f[2]);
  return true;
}

bool PPreferences::GetValueInfo(const CString& key, int32_t& kind, int32_t& size) const {
  const auto v = plat::app::CopyPreference(fDomain, Key(key));
  if (!v)
    return false;
  switch (v->GetKind()) {
  case PrefValue::Kind::String: {
    Tarvo::CArray<unsigned short> units;
    kind = 0;
    size = static_cast<int32_t>(Text(v->Text()).GetUTF16(units));
    break;
  }
  case PrefValue::Kind::Integer:
  case PrefValue::Kind::Real:
    kind = 1;
    size = 4;
    break;
  case PrefValue::Kind::Boolean:
    kind = 2;
    size = 1;
    break;
  default:
    kind = 3;
    size = 0;
  }
  return true;
}

bool PPreferences::Store(const CString& key, const PrefValue* value) {
  if (!plat::app::SetPreference(fDomain, Key(key), value))
    return false;
  MarkDirty();
  return true;
}

bool PPreferences::SetBool(const CString& key, bool value) {
  const PrefValue v = PrefValue::Boolean(value);
  return Store(key, &v);
}

bool PPreferences::SetLong(const CString& key, int32_t value) {
  const PrefValue v = PrefValue::Integer(value);
  return Store(key, &v);
}

bool PPreferences::SetString(const CString& key, const CString& value) {
  const PrefValue v = PrefValue::String(value.UTF8String());
  return Store(key, &v);
}

bool PPreferences::SetStringArray(const CString& key, const std::vector<CString>& value) {
  PrefValue v = PrefValue::MakeArray();
  for (const CString& s : value)
    v.Items().push_back(PrefValue::String(s.UTF8String()));
  return Store(key, &v);
}

bool PPreferences::SetRect(const CString& key, const Tarvo::CRectL& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.top, r.right, r.bottom, r.left);
  return SetString(key, CString(text));
}

bool PPreferences::RemoveValue(const CString& key, bool resetCache) {
  if (!Store(key, nullptr))
    return false;
  if (resetCache) {
    const auto it = fResetKeys.find(Key(key));
    if (it != fResetKeys.end())
      *it->second = false;
  }
  return true;
}

void PPreferences::MarkDirty() {
  fDirty = true;
  if (fFlushTimer->IsTicking())
    fFlushTimer->ResetTime();
  else
    fFlushTimer->StartTicking();
}

void PPreferences::Synchronize() {
  if (!fDirty)
    return;
  plat::app::SynchronizePreferences(fDomain);
  fDirty = false;
}

void PPreferences::FlushTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                                  void* data) {
  static_cast<PPreferences*>(data)->Flush();
}

void PPreferences::Flush() {
  Synchronize();
  RunShellSaver(ShellSave::kKeywordSet);
  fFlushTimer->StopTicking();
}

// Listeners -----------------------------------------------------------------------------------

void PPreferences::AddListener(Tarvo::CMessenger* listener) { Listeners().push_back(listener); }

void PPreferences::RemoveListener(Tarvo::CMessenger* listener) {
  auto& list = Listeners();
  const auto it = std::find(list.begin(), list.end(), listener);
  if (it != list.end())
    list.erase(it);
}

void PPreferences::Broadcast(const Tarvo::CMessage& message) {
  for (Tarvo::CMessenger* listener : Listeners())
    listener->HandleOther(message);
}

bool PPreferences::ResetWarningDialogs() {
  bool all = true;
  for (const char* key : kWarningKeys)
    all = RemoveValue(CString(key), false) && all;
  return all;
}

void PPreferences::RemoveFavoritesKeys() {
  for (const char* key : kFavoritesKeys)
    RemoveValue(CString(key), false);
}

void PPreferences::ForgetCachedValues() {
  for (Cached<bool>* c :
       {&fShowName, &fShowLabels, &fHideEmptyFields, &fShowPlacard, &fShowToolTips, &fLabelCtrlKey,
        &fGenerateFullSize, &fPersistFullsize, &fUseHighQualityPreviews, &fUseSoftwareRendering,
        &fShowGloamInterface, &fUseLocalCaches, &fAutoExportCaches, &fExportCacheToFolder,
        &fKeywordAutoParent, &fKeywordWriteHierarchical, &fKeywordReadHierarchical, &fModClickToLoupe,
        &fShowFavoritesMessage, &fDNSAQXFAutoplayMsg, &fAnimateWindowUI, &fCreateLog})
    c->loaded = false;
  for (auto& c : fShowExtraLine)
    c.loaded = false;
  for (auto& c : fExtraLineType)
    c.loaded = false;
  for (auto& c : fLabels)
    c.loaded = false;
  for (Cached<CString>* c : {&fThumbnailQuality, &fThumbnailQualityLast, &fStackFrameRate,
                             &fCacheDirectory, &fKeywordOutputDelimiter, &fLastSearchSpec,
                             &fJobStatusLevel})
    c->loaded = false;
  for (Cached<std::vector<CString>>* c :
       {&fKeywordInputDelimiters, &fListViewFieldWidths, &fListViewHeaderFields})
    c->loaded = false;
  for (Cached<int32_t>* c :
       {&fKeywordLookupType, &fFileSize, &fFontInflationRate, &fDynamicMediaVolumeSlider,
        &fLastButtonUsed, &fThrottleLongDelayGoodChildren, &fThrottleDelayGoodChildren,
        &fThrottleDelayNewChildren, &fMRUCount})
    c->loaded = false;
  fCacheSize.loaded = false;
}

// The cached pattern --------------------------------------------------------------------------

bool PPreferences::ReadCached(Cached<bool>& c, const char* key, bool fallback) {
  if (!c.loaded) {
    c.value = fallback;
    GetBool(CString(key), c.value);
    c.loaded = true;
  }
  return c.value;
}

int32_t PPreferences::ReadCached(Cached<int32_t>& c, const char* key, int32_t fallback) {
  if (!c.loaded) {
    c.value = fallback;
    GetLong(CString(key), c.value);
    c.loaded = true;
  }
  return c.value;
}

uint32_t PPreferences::ReadCached(Cached<uint32_t>& c, const char* key, uint32_t fallback) {
  if (!c.loaded) {
    c.value = fallback;
    GetUnsigned(CString(key), c.value);
    c.loaded = true;
  }
  return c.value;
}

CString PPreferences::ReadCached(Cached<CString>& c, const char* key, const char* fallback) {
  if (!c.loaded) {
    c.value = CString(fallback);
    GetString(CString(key), c.value);
    c.loaded = true;
  }
  return c.value;
}

std::vector<CString> PPreferences::ReadCached(Cached<std::vector<CString>>& c, const char* key) {
  if (!c.loaded) {
    std::vector<CString> stored;
    c.value.clear();
    if (GetStringArray(CString(key), stored))
      c.value = stored;
    c.loaded = true;
  }
  return c.value;
}

bool PPreferences::Change(Cached<bool>& c, const char* key, bool fallback, bool value) {
  if (ReadCached(c, key, fallback) == value)
    return false;
  c.value = value;
  c.loaded = true;
  return true;
}

void PPreferences::SetCachedBool(Cached<bool>& c, const char* key, bool fallback, bool value,
                                 bool write) {
  Change(c, key, fallback, value);
  if (write)
    SetBool(CString(key), value);
}

// Cached keys ---------------------------------------------------------------------------------

bool PPreferences::GetShowName() { return ReadCached(fShowName, "ShowName", true); }
void PPreferences::SetShowName(bool value, bool write) {
  if (Change(fShowName, "ShowName", true, value))
    Broadcast(PrefMessage(PrefIDs::LineCountChanged()));
  if (write)
    SetBool(CString("ShowName"), value);
}

bool PPreferences::GetShowExtraMetadataLine(int line) {
  if (line < 1 || line > 4)
    return false;
  return ReadCached(fShowExtraLine[line - 1], kExtraLineKeys[line - 1], false);
}
void PPreferences::SetShowExtraMetadataLine(bool value, int line, bool write) {
  if (line < 1 || line > 4)
    return;
  Cached<bool>& c = fShowExtraLine[line - 1];
  if (ReadCached(c, kExtraLineKeys[line - 1], false) == value && !write)
    return;
  c.value = value;
  c.loaded = true;
  if (write)
    SetBool(CString(kExtraLineKeys[line - 1]), value);
  Broadcast(PrefMessage(PrefIDs::LineCountChanged()));
}

CString PPreferences::GetExtraMetadataLineType(int line) {
  if (line < 1 || line > 4)
    return CString();
  return ReadCached(fExtraLineType[line - 1], kExtraTypeKeys[line - 1], kExtraTypeDefaults[line - 1]);
}
void PPreferences::SetExtraMetadataLineType(const CString& text, int line, bool write) {
  if (line < 1 || line > 4)
    return;
  fExtraLineType[line - 1].value = text;
  fExtraLineType[line - 1].loaded = true;
  if (write)
    SetString(CString(kExtraTypeKeys[line - 1]), text);
  Broadcast(PrefMessage(PrefIDs::MetadataTypeChanged()));
}

bool PPreferences::GetShowLabels() { return ReadCached(fShowLabels, "ShowLabels", true); }
void PPreferences::SetShowLabels(bool value, bool write) {
  if (Change(fShowLabels, "ShowLabels", true, value))
    Broadcast(PrefMessage(PrefIDs::ShowLabelsChanged()));
  if (write)
    SetBool(CString("ShowLabels"), value);
}

#define KELVRA_PLAIN_BOOL(Name, fallback)                                                           \
  bool PPreferences::Get##Name() { return ReadCached(f##Name, #Name, fallback); }                   \
  void PPreferences::Set##Name(bool value, bool write) {                                            \
    SetCachedBool(f##Name, #Name, fallback, value, write);                                          \
  }
KELVRA_PLAIN_BOOL(HideEmptyFields, true)
KELVRA_PLAIN_BOOL(ShowPlacard, true)
KELVRA_PLAIN_BOOL(ShowToolTips, false)
KELVRA_PLAIN_BOOL(LabelCtrlKey, true)
KELVRA_PLAIN_BOOL(UseHighQualityPreviews, false)
KELVRA_PLAIN_BOOL(UseSoftwareRendering, false)
KELVRA_PLAIN_BOOL(ShowGloamInterface, false)
KELVRA_PLAIN_BOOL(ExportCacheToFolder, true)
KELVRA_PLAIN_BOOL(KeywordAutoParent, false)
KELVRA_PLAIN_BOOL(KeywordWriteHierarchical, false)
KELVRA_PLAIN_BOOL(KeywordReadHierarchical, true)
KELVRA_PLAIN_BOOL(ShowFavoritesMessage, true)
KELVRA_PLAIN_BOOL(DNSAQXFAutoplayMsg, false)
#undef KELVRA_PLAIN_BOOL

bool PPreferences::GetModClickToLoupe() { return ReadCached(fModClickToLoupe, "ModClickToLoupe", false); }
void PPreferences::SetModClickToLoupe(bool value, bool write) {
  fModClickToLoupe.value = value;
  fModClickToLoupe.loaded = true;
  if (write)
    SetBool(CString("ModClickToLoupe"), value);
}

bool PPreferences::GetAnimateWindowUI() { return ReadCached(fAnimateWindowUI, "AnimateWindowUI", false); }
bool PPreferences::GetCreateLog() { return ReadCached(fCreateLog, "CreateLog", false); }
int32_t PPreferences::GetJobStatusLevel() {
  return Tarvo::StringToInt32(ReadCached(fJobStatusLevel, "JobStatusLevel", "1"));
}

CString PPreferences::GetLabelName(int n) {
  if (n < 1 || n > 5)
    return CString();
  Cached<CString>& c = fLabels[n - 1];
  if (!c.loaded) {
    c.value = CString(kLabelDefaults[n - 1]);
    c.value.ConvertZString();
    GetString(CString(kLabelKeys[n - 1]), c.value);
    c.loaded = true;
  }
  return c.value;
}
void PPreferences::SetLabelName(int n, const CString& text, bool write) {
  if (n < 1 || n > 5)
    return;
  fLabels[n - 1].value = text;
  fLabels[n - 1].loaded = true;
  if (write)
    SetString(CString(kLabelKeys[n - 1]), text);
}
int PPreferences::FindLabelIndex(const CString& text) {
  for (int n = 1; n <= 5; ++n)
    if (GetLabelName(n) == text)
      return n;
  return 0;
}
bool PPreferences::HasStoredLabel(int n) const {
  CString text;
  return n >= 1 && n <= 5 && GetString(CString(kLabelKeys[n - 1]), text);
}
void PPreferences::WriteAllLabels() {
  for (int n = 1; n <= 5; ++n)
    SetString(CString(kLabelKeys[n - 1]), GetLabelName(n));
}

CString PPreferences::GetThumbnailQuality() {
  if (!fThumbnailQuality.loaded)
    fThumbnailQuality.value = Lowered(ReadCached(fThumbnailQuality, "ThumbnailQuality", "proof"));
  return fThumbnailQuality.value;
}
void PPreferences::SetThumbnailQuality(const CString& text, bool write) {
  const CString lowered = Lowered(text);
  if (GetThumbnailQuality() != lowered) {
    fThumbnailQuality.value = lowered;
    KelvraCore::SetHighQualityThumbnails(lowered != CString("draft"));
    Broadcast(PrefMessage(PrefIDs::HighQualityThumbnailChanged()));
  }
  if (write)
    SetString(CString("ThumbnailQuality"), fThumbnailQuality.value);
}
CString PPreferences::GetThumbnailQualityLast() {
  if (!fThumbnailQualityLast.loaded)
    fThumbnailQualityLast.value =
        Lowered(ReadCached(fThumbnailQualityLast, "ThumbnailQualityLast", "proof"));
  return fThumbnailQualityLast.value;
}
void PPreferences::SetThumbnailQualityLast(const CString& text, bool write) {
  const CString lowered = Lowered(text);
  if (GetThumbnailQualityLast() != lowered)
    fThumbnailQualityLast.value = lowered;
  if (write)
    SetString(CString("ThumbnailQualityLast"), fThumbnailQualityLast.value);
}

bool PPreferences::GetGenerateFullSize() { return ReadCached(fGenerateFullSize, "GenerateFullSize", false); }
void PPreferences::SetGenerateFullSize(bool value, bool write) {
  if (Change(fGenerateFullSize, "GenerateFullSize", false, value))
    Broadcast(PrefMessage(PrefIDs::GenerateFullSizeChanged()));
  if (write)
    SetBool(CString("GenerateFullSize"), value);
}

bool PPreferences::GetPersistFullsize() { return ReadCached(fPersistFullsize, "PersistFullsize", true); }
void PPreferences::SetPersistFullsize(bool value, bool write) {
  if (Change(fPersistFullsize, "PersistFullsize", true, value))
    KelvraCore::SetPersistFullsizeFlag(value);
  if (write)
    SetBool(CString("PersistFullsize"), value);
}

CString PPreferences::GetStackFrameRate() { return ReadCached(fStackFrameRate, "StackFrameRate", "29.97"); }
void PPreferences::SetStackFrameRate(const CString& text, bool write) {
  fStackFrameRate.value = text;
  fStackFrameRate.loaded = true;
  if (write)
    SetString(CString("StackFrameRate"), text);
}

int32_t PPreferences::GetFileSize() { return ReadCached(fFileSize, "FileSize", 1000); }
void PPreferences::SetFileSize(int32_t megabytes, bool write) {
  fFileSize.value = megabytes;
  fFileSize.loaded = true;
  KelvraCore::SetProcessingSizeLimit(static_cast<int64_t>(megabytes) * 1048576);
  if (write)
    SetLong(CString("FileSize"), megabytes);
}

uint32_t PPreferences::GetCacheSize() { return ReadCached(fCacheSize, "CacheSize", 100000u); }
void PPreferences::SetCacheSize(uint32_t count, bool write) {
  fCacheSize.value = count;
  fCacheSize.loaded = true;
  KelvraCore::SetCacheSizeLimit(count);
  if (write)
    SetLong(CString("CacheSize"), static_cast<int32_t>(count));
}

CString PPreferences::GetCacheDirectory() {
  if (fCacheDirectory.loaded)
    return fCacheDirectory.value;
  const CString current = KelvraCore::GetCacheFolderPath();
  CString stored;
  if (!GetString(CString("CacheDirectory"), stored)) {
    fCacheDirectory.value = current;
    fCacheDirectory.loaded = current.NotEmpty();
  } else if (current.IsEmpty()) {
    fCacheDirectory.value = stored;
  } else {
    fCacheDirectory.value = current;
    fCacheDirectory.loaded = true;
  }
  return fCacheDirectory.value;
}
void PPreferences::SetCacheDirectory(const CString& path, bool write) {
  if (GetCacheDirectory() != path) {
    fCacheDirectory.value = path;
    fCacheDirectory.loaded = true;
  }
  if (write)
    SetString(CString("CacheDirectory"), path);
}

bool PPreferences::GetUseLocalCaches() { return ReadCached(fUseLocalCaches, "UseLocalCaches", false); }
void PPreferences::SetUseLocalCaches(bool value, bool write) {
  if (Change(fUseLocalCaches, "UseLocalCaches", false, value))
    KelvraCore::SetUseLocalCaches(value);
  if (write)
    SetBool(CString("UseLocalCaches"), value);
}

bool PPreferences::GetAutoExportCaches() { return ReadCached(fAutoExportCaches, "AutoExportCaches", false); }
void PPreferences::SetAutoExportCaches(bool value, bool write) {
  if (Change(fAutoExportCaches, "AutoExportCaches", false, value) && !value)
    if (KelvraCore::KelvraController* controller = KelvraCore::GetKelvraController())
      if (KelvraCore::CacheExportManager* exports = controller->GetCacheExportManager())
        exports->RemoveJobsBelowPriority(3);
  if (write)
    SetBool(CString("AutoExportCaches"), value);
}

CString PPreferences::GetKeywordOutputDelimiter() {
  return ReadCached(fKeywordOutputDelimiter, "KeywordOutputDelimiter", "|");
}
void PPreferences::SetKeywordOutputDelimiter(const CString& text, bool write) {
  if (GetKeywordOutputDelimiter() != text)
    fKeywordOutputDelimiter.value = text;
  if (write)
    SetString(CString("KeywordOutputDelimiter"), text);
}

std::vector<CString> PPreferences::GetKeywordInputDelimiters() {
  return ReadCached(fKeywordInputDelimiters, "KeywordInputDelimiters");
}
void PPreferences::SetKeywordInputDelimiters(const std::vector<CString>& value, bool write) {
  fKeywordInputDelimiters.value = value;
  fKeywordInputDelimiters.loaded = true;
  if (write)
    SetStringArray(CString("KeywordInputDelimiters"), value);
}

int32_t PPreferences::GetKeywordLookupType() {
  if (!fKeywordLookupType.loaded) {
    CString text("contains");
    GetString(CString("KeywordLookupType"), text);
    fKeywordLookupType.value = text == CString("equal") ? 1 : text == CString("startswith") ? 2 : 0;
    fKeywordLookupType.loaded = true;
  }
  return fKeywordLookupType.value;
}
void PPreferences::SetKeywordLookupType(int32_t type, bool write) {
  if (GetKeywordLookupType() != type)
    fKeywordLookupType.value = type;
  if (write)
    SetString(CString("KeywordLookupType"),
              CString(type == 1 ? "equal" : type == 2 ? "startswith" : "contains"));
}

std::vector<CString> PPreferences::GetListViewFieldWidths() {
  return ReadCached(fListViewFieldWidths, "ListViewFieldWidths");
}
void PPreferences::SetListViewFieldWidths(const std::vector<CString>& value, bool write) {
  fListViewFieldWidths.value = value;
  fListViewFieldWidths.loaded = true;
  if (write)
    SetStringArray(CString("ListViewFieldWidths"), value);
}
std::vector<CString> PPreferences::GetListViewHeaderFields() {
  return ReadCached(fListViewHeaderFields, "ListViewHeaderFields");
}
void PPreferences::SetListViewHeaderFields(const std::vector<CString>& value, bool write) {
  fListViewHeaderFields.value = value;
  fListViewHeaderFields.loaded = true;
  if (write)
    SetStringArray(CString("ListViewHeaderFields"), value);
}

CString PPreferences::GetLastSearchSpec() { return ReadCached(fLastSearchSpec, "LastSearchSpec", ""); }
void PPreferences::SetLastSearchSpec(const CString& text, bool write) {
  fLastSearchSpec.value = text;
  fLastSearchSpec.loaded = true;
  if (write)
    SetString(CString("LastSearchSpec"), text);
}

CString PPreferences::GetWorkspaceLastName() {
  CString text("$$$/Kelvra/Workspace/Essentials=Essentials");
  GetString(CString("WorkspaceLastName"), text);
  return text;
}
void PPreferences::SetWorkspaceLastName(const CString& text, bool write) {
  if (write)
    SetString(CString("WorkspaceLastName"), text);
}

#define KELVRA_PLAIN_INT(Name, fallback, compare)                                                   \
  int32_t PPreferences::Get##Name() { return ReadCached(f##Name, #Name, fallback); }                \
  void PPreferences::Set##Name(int32_t value, bool write) {                                         \
    if (!(compare) || Get##Name() != value) {                                                        \
      f##Name.value = value;                                                                        \
      f##Name.loaded = true;                                                                        \
    }                                                                                               \
    if (write)                                                                                      \
      SetLong(CString(#Name), value);                                                               \
  }
KELVRA_PLAIN_INT(FontInflationRate, 0, false)
KELVRA_PLAIN_INT(DynamicMediaVolumeSlider, 100, true)
KELVRA_PLAIN_INT(LastButtonUsed, 0, true)
KELVRA_PLAIN_INT(ThrottleLongDelayGoodChildren, 200, true)
KELVRA_PLAIN_INT(ThrottleDelayGoodChildren, 50, true)
KELVRA_PLAIN_INT(ThrottleDelayNewChildren, 50, true)
KELVRA_PLAIN_INT(MRUCount, 10, false)
#undef KELVRA_PLAIN_INT

// Uncached keys -------------------------------------------------------------------------------

int32_t PPreferences::GetMode() const {
  int32_t v = 0;
  GetLong(CString("mode"), v);
  return v;
}
void PPreferences::SetMode(int32_t value) { SetLong(CString("mode"), value); }
uint32_t PPreferences::GetCacheCreateDate() const {
  uint32_t v = 0;
  GetUnsigned(CString("cacheCreateDate"), v);
  return v;
}
void PPreferences::SetCacheCreateDate(uint32_t value) {
  SetLong(CString("cacheCreateDate"), static_cast<int32_t>(value));
}
int32_t PPreferences::GetCacheModDate() const {
  int32_t v = 0;
  GetLong(CString("cacheModDate"), v);
  return v;
}
void PPreferences::SetCacheModDate(int32_t value) { SetLong(CString("cacheModDate"), value); }

#define KELVRA_UNCACHED_BOOL(Name)                                                                  \
  bool PPreferences::Get##Name() const {                                                            \
    bool v = false;                                                                                 \
    GetBool(CString(#Name), v);                                                                     \
    return v;                                                                                       \
  }                                                                                                 \
  void PPreferences::Set##Name(bool value) { SetBool(CString(#Name), value); }
KELVRA_UNCACHED_BOOL(SlideShowBlankMonitor)
KELVRA_UNCACHED_BOOL(SlideShowLoop)
KELVRA_UNCACHED_BOOL(SlideShowKenBurnsEffect)
#undef KELVRA_UNCACHED_BOOL

void PPreferences::SetSlideShowDisplayMode(int32_t mode) {
  SetString(CString("SlideShowDisplayMode"), CString(mode == 1 ? "Window" : "FullScreen"));
}
void PPreferences::SetSlideShowDisplayMode(bool fullScreen) {
  SetString(CString("SlideShowDisplayMode"), CString(fullScreen ? "FullScreen" : "Window"));
}

float PPreferences::GetSlideShowTransitionSpeed() const {
  int32_t tenths = 6;
  GetLong(CString("SlideShowTransitionSpeed"), tenths);
  return static_cast<float>(tenths) / 10.0f;
}
void PPreferences::SetSlideShowTransitionSpeed(float speed) {
  SetLong(CString("SlideShowTransitionSpeed"), static_cast<int32_t>(speed * 10.0f));
}

// Support folder ------------------------------------------------------------------------------

bool GetAppSupportDirectory(Tarvo::CDirectory& out) {
  try {
    Tarvo::CDirectory support(Tarvo::kDirectoryUserApplicationSupport);
    Tarvo::CDirectory maker;
    return Tarvo::MakeDirectory(support, CString("Tovik"), maker, true) &&
           Tarvo::MakeDirectory(maker, CString("Kelvra ZS5"), out, true);
  } catch (...) {
    return false;
  }
}

std::string AppSupportFilePath(const std::string& leaf) {
  Tarvo::CDirectory support;
  if (!GetAppSupportDirectory(support))
    return {};
  std::string folder = support.Path().UTF8String();
  if (folder.empty())
    return {};
  if (folder.back() != '/')
    folder += '/';
  return folder + leaf;
}

} // namespace KelvraUI
