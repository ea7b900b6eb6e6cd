//===- formats/pixels/ColorProfile.cpp - Colour profiles and working spaces ===//
#include "formats/pixels/ColorProfile.h"

#include <cstring>
#include <vector>

#include "framework/support/CBlock.h"
#include "framework/text/NumberConversion.h"
#include "framework/text/TextEncodings.h"
#include "framework/windows/CDesktop.h"
#include "resources/BuiltinResources.h"

namespace Velmira {

using namespace plat::colour;

namespace {

// Taking a reference to an array of five chars lets only four-character literals compile, the
// fifth char being the closing zero. That is why shorter keys further down are padded with a
// blank, such as "kpc " and "mce ".
constexpr uint32_t ColorProfileCode(const char (&s)[5]) { return uint32_t(YCXCode(s)); }

/// The built-in CMYK press: 61 reals (see YCX_MakeCalCMYKProc2).
YCX_CalCMYK BuiltInCMYKDescription() {
  // The braces zero the whole struct first. Only values 0 to 26 and 54 to 57 are then filled, so
  // 27 to 53 and those after 57 reach the engine as 0.
  YCX_CalCMYK d{};
  const double head[27] = {0.9505,  0.99989, 1.0891,  0,       0,       0,       0.34454, 0.48733, 0.80418,
                           0.51828, 0.25587, 0.48379, 0.77058, 0.91659, 0.1664,  0.12578, 0.06302, 0.45325,
                           0.20898, 0.37558, 0.27542, 0,       0,       0,       0.44971, 0.24461, 0.02522};
  std::memcpy(d.values, head, sizeof head);
  d.values[54] = 1.83;
  d.values[55] = 0.9505;
  d.values[56] = 1.0;
  d.values[57] = 1.089;
  return d;
}

// The engine hands out one reference with the new profile and Adopt keeps it, so nothing is
// released here. A refused code raises before any ColorProfile exists.
ColorProfile FromCode(uint32_t code) {
  YCX_Profile p = nullptr;
  YCXThrowIfError(YCX_ProfileFromCodeProc2(code, &p));
  return ColorProfile::Adopt(p);
}

/// The UTF-16 text of an engine string; trailing zero units removed when
/// asked. 'noU ' gives an empty text, 'strO' counts as success.
int32_t StringText(YCX_String s, bool dropTrailingZeros, Tarvo::CString& out) {
  std::vector<uint16_t> units(2048, 0); // a 4096-byte buffer
  uint32_t count = 0;
  const int32_t e = YCX_StringUnicodeProc2(s, units.data(), 2048, &count);
  if (e == kYCXNoUnicode) {
    out.Clear();
    return 0;
  }
  // An overflow is let through as success, so a very long description is not reported as an error.
  // Any other code goes back to the caller with out untouched.
  if (e != 0 && e != kYCXStringOverflow)
    return e;
  uint32_t n = count;
  // With a count of 5 and the units A, B, C, 0, 0 this stops at n = 3. The test n > 0 comes first
  // so that a text of zeros only ends at 0 instead of reading units[-1].
  while (dropTrailingZeros && n > 0 && units[n - 1] == 0)
    --n;
  out.AssignUTF16(reinterpret_cast<const unsigned short*>(units.data()), n);
  return 0;
}

} // namespace

// --- YCXException ------------------------------------------------------------------

YCXException::YCXException(int32_t code) : Tarvo::CError(false, true), fCode(code) {
  Tarvo::CString text("$$$/Kelvra/AlertText/YCXError=A color management error has occurred.  Error code: ^0");
  text.ConvertZString();
  // The number goes in after ConvertZString, so it lands in the text that the conversion leaves
  // behind.
  text.ReplaceHatParam(0, Tarvo::Int32ToString(code));
  SetError(text);
}

YCXException::~YCXException() = default;

// Any code other than 0 raises, positive or negative. Calls whose failure has a fallback therefore
// test their code themselves instead of coming through here.
void YCXThrowIfError(int32_t code) {
  if (code != 0)
    throw YCXException(code);
}

const void* ICCProfile::Data() const { return block ? block->Data() : nullptr; }
unsigned long ICCProfile::Size() const { return block ? block->Size() : 0; }

// --- ColorProfile ----------------------------------------------------------------------

ColorProfile::ColorProfile(const ColorProfile& other) : fProfile(other.fProfile) {
  if (fProfile)
    YCX_ReferenceProfileProc2(fProfile);
}

ColorProfile::ColorProfile(const ICCProfile& icc) {
  // An empty block never reaches the engine; fProfile keeps its null default. This is the
  // counterpart of AsICCProfile, which gives a block of size 0 for a null profile.
  if (icc.Size() == 0)
    return;
  YCXThrowIfError(YCX_MakeBufferProfileProc2(icc.Data(), uint32_t(icc.Size()), &fProfile));
}

// No reference is added: the caller's one now belongs to the result, whose destructor gives it
// back. Releasing the handle after this call would drop it once too often.
ColorProfile ColorProfile::Adopt(YCX_Profile profile) {
  ColorProfile p;
  p.fProfile = profile;
  return p;
}

ColorProfile& ColorProfile::operator=(const ColorProfile& other) {
  // Equal handles need no change in the counts, which also covers self-assignment. Otherwise the
  // new reference is taken before the old one is dropped.
  if (other.fProfile != fProfile) {
    if (other.fProfile)
      YCX_ReferenceProfileProc2(other.fProfile);
    if (fProfile)
      YCX_UnReferenceProfileProc2(fProfile);
    fProfile = other.fProfile;
  }
  return *this;
}

ColorProfile& ColorProfile::operator=(ColorProfile&& other) noexcept {
  if (this != &other) {
    if (fProfile)
      YCX_UnReferenceProfileProc2(fProfile);
    fProfile = other.fProfile;
    // Clearing the source leaves one owner for the reference; otherwise both destructors would
    // release it.
    other.fProfile = nullptr;
  }
  return *this;
}

ColorProfile::~ColorProfile() {
  if (fProfile)
    YCX_UnReferenceProfileProc2(fProfile);
}

bool ColorProfile::IsValid() const {
  int32_t answer = 0;
  // Only the success of the query counts; the value in answer is not looked at. A null profile is
  // never valid.
  return fProfile && YCX_QueryProfileProc2(fProfile, ColorProfileCode("vMon"), &answer) == 0;
}

uint32_t ColorProfile::GetColorSpace() const {
  uint32_t space = 0;
  if (!fProfile || YCX_ProfileColorSpaceProc2(fProfile, &space) != 0)
    return 0;
  return space;
}

YCX_Profile ColorProfile::GetYCXProfile() const {
  // The extra reference is the caller's to release with YCX_UnReferenceProfileProc2. Handle() is
  // the variant for calls that only borrow the profile.
  if (fProfile)
    YCX_ReferenceProfileProc2(fProfile);
  return fProfile;
}

bool ColorProfile::operator==(const ColorProfile& other) const {
  // A null profile equals only another null profile, and the engine is not asked about it.
  if (!fProfile || !other.fProfile)
    return fProfile == other.fProfile;
  bool equal = false;
  const int32_t e = YCX_ProfilesEqualProc2(fProfile, other.fProfile, &equal);
  // Running out of memory says nothing about the two profiles, so it raises. Any other failure
  // counts as unequal, which makes operator!= true.
  if (e == kYCXMemFull)
    throw YCXException(e);
  return e == 0 && equal;
}

uint32_t ColorProfile::RawByteCount() const {
  if (!fProfile)
    return 0;
  uint32_t size = 0;
  YCXThrowIfError(YCX_ProfileSizeProc2(fProfile, &size));
  return size;
}

void ColorProfile::GetRawBytes(void* buffer) const {
  // The size is asked for again here, so buffer must hold at least RawByteCount() bytes.
  YCXThrowIfError(YCX_ProfileDataProc2(fProfile, buffer, RawByteCount()));
}

ICCProfile ColorProfile::AsICCProfile() const {
  ICCProfile icc;
  if (!fProfile)
    return icc;
  const uint32_t size = RawByteCount();
  icc.block = boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(size));
  GetRawBytes(icc.block->Data());
  return icc;
}

Tarvo::CString ColorProfile::GetDescription() const {
  Tarvo::CString text;
  if (!fProfile)
    return text;
  try {
    YCX_String s = nullptr;
    if (YCX_ProfileDescriptionProc2(fProfile, &s) != 0)
      return text;
    // Trailing zeros are dropped for display text. The string handle is released below whether or
    // not the conversion worked.
    if (StringText(s, true, text) != 0)
      text.Clear();
    YCX_UnReferenceStringProc2(s);
  } catch (...) {
    text.Clear();
  }
  return text;
}

// Each of these five asks the engine anew on every call and raises YCXException when it refuses
// the code; nothing is cached here.
ColorProfile ColorProfile::GetDefaultRGBProfile() { return FromCode(ColorProfileCode("sRGB")); }
ColorProfile ColorProfile::GetTovikRGBProfile() { return FromCode(ColorProfileCode("ZQ98")); }
ColorProfile ColorProfile::GetDefaultGrayProfile() { return FromCode(ColorProfileCode("GG22")); }
ColorProfile ColorProfile::GetDefaultLabProfile() { return FromCode(ColorProfileCode("LD50")); }
ColorProfile ColorProfile::GetXYZProfile() { return FromCode(ColorProfileCode("fXYZ")); }

ColorProfile ColorProfile::GetBuiltInCMYK() {
  const YCX_CalCMYK description = BuiltInCMYKDescription();
  YCX_Profile p = nullptr;
  YCXThrowIfError(YCX_MakeCalCMYKProc2(&description, 0, 0, 0, &p));
  return Adopt(p);
}

ColorProfile ColorProfile::GetProfileByDescription(const Tarvo::CString& description) {
  std::string bytes;
  description.GetCString(bytes, Tarvo::GetSystemEncoding());
  YCX_String s = nullptr;
  YCXThrowIfError(YCX_MakeStringProc2(bytes.c_str(), &s, 0));
  YCX_Profile p = nullptr;
  const int32_t e = YCX_ProfileFromDescriptionProc2(s, &p);
  // The string is released before the result is examined, so both ways out below are covered. An
  // error and a missing profile are treated alike.
  YCX_UnReferenceStringProc2(s);
  if (e != 0 || !p)
    return GetBuiltInCMYK();
  return Adopt(p);
}

ColorProfile ColorProfile::GetDefaultCMYKProfile() {
  try {
    boost::shared_ptr<YCXProfileList> list = YCXProfileList::Make(ColorProfileCode("cSIn"));
    if (list->Count() == 0)
      return GetBuiltInCMYK();
    const Tarvo::CString wanted("U.S. Web Coated (SWOP) v2");
    // The first installed profile is the choice unless the loop finds the wanted name, which
    // replaces it and ends the search.
    Tarvo::CString chosen = list->GetItemString(0);
    for (int32_t i = 0; i < list->Count(); ++i) {
      Tarvo::CString item = list->GetItemString(i);
      if (item.Equals(wanted)) {
        chosen = item;
        break;
      }
    }
    return GetProfileByDescription(chosen);
  } catch (...) {
    return GetBuiltInCMYK();
  }
}

ColorProfile ColorProfile::MakeMonitor(const Tarvo::CMonitor& monitor) {
  unsigned long id = 0;
  YCXThrowIfError(monitor.GetMonitorID(&id));
  YCX_Profile p = nullptr;
  YCXThrowIfError(YCX_MonitorProfileProc2(uint32_t(id), &p));
  return Adopt(p);
}

// --- YCXProfileList ---------------------------------------------------------------------

boost::shared_ptr<YCXProfileList> YCXProfileList::Make(uint32_t selector) {
  // The database is built once per process; a failed build is tried again.
  static std::once_flag built;
  std::call_once(built, [] { YCXThrowIfError(YCX_BuildDatabaseProc2(0, 0)); });
  boost::shared_ptr<YCXProfileList> list(new YCXProfileList);
  // The handle is written straight into the list object, so its destructor releases it if the
  // count call below raises.
  YCXThrowIfError(YCX_MakeProfileListProc2(selector, &list->fList));
  uint32_t count = 0;
  YCXThrowIfError(YCX_ProfileListCountProc2(list->fList, &count));
  list->fCount = int32_t(count);
  return list;
}

YCXProfileList::~YCXProfileList() {
  if (fList)
    YCX_UnReferenceProfileListProc2(fList);
}

Tarvo::CString YCXProfileList::GetItemString(int32_t index) const {
  YCX_String s = nullptr;
  YCXThrowIfError(YCX_ProfileListItemDescriptionProc2(fList, uint32_t(index), &s));
  Tarvo::CString text;
  const int32_t e = StringText(s, false, text);
  // Releasing comes before the throw below, because an exception would otherwise leave the
  // string's reference behind.
  YCX_UnReferenceStringProc2(s);
  YCXThrowIfError(e);
  return text;
}

// --- Engine start-up ------------------------------------------------------------------

namespace {
std::once_flag gYCXStarted;
// Written only inside the call_once of InitializeYCX. Until then, or when registration fails, it
// is 0, and UpdateColorState then skips the workflow query.
YCX_Application gKelvraIOYCXApplication = 0;
} // namespace

void InitializeYCX() {
  std::call_once(gYCXStarted, [] {
    // The colour settings the program ships; a resource named with
    // underscores stands for a file name with blanks.
    const uint32_t kind = ColorProfileCode("ZqCs");
    for (unsigned long i = 0; i < Tarvo::BuiltinResourceCount(kind); ++i) {
      const Tarvo::CBuiltinResource* r = Tarvo::BuiltinResourceByIndex(kind, i);
      std::string name = r->name;
      // A resource A_B is registered as "A B". LocateDefaultColorSettings compares file names that
      // contain blanks, so names left with underscores would not match there.
      for (char& c : name)
        if (c == '_')
          c = ' ';
      RegisterBuiltinPreset(kind, name, r->bytes, uint32_t(r->size));
    }
    YCX_Application app = 0;
    if (YCX_RegisterApplicationProc(&app, "Kelvra", 1) == 0)
      gKelvraIOYCXApplication = app;
  });
}

YCX_Application GetYCXApplication() { return gKelvraIOYCXApplication; }

// --- ColorState ---------------------------------------------------------------------------

namespace {

std::mutex gStateLock; // guards the singleton pointer only
boost::shared_ptr<ColorState> gColorState;

} // namespace

ColorState::~ColorState() = default;

// gStateLock is held through the whole first build, so two threads cannot build two states. The
// lock is not recursive: nothing called from UpdateColorState may come back to Instance(). If the
// build raises, the pointer stays empty and the next call tries again.
boost::shared_ptr<ColorState> ColorState::Instance() {
  std::lock_guard<std::mutex> hold(gStateLock);
  if (!gColorState) {
    boost::shared_ptr<ColorState> state(new ColorState);
    state->UpdateColorState(true);
    {
      std::lock_guard<std::recursive_mutex> holdState(state->fLock);
      state->fInitialized = true;
    }
    gColorState = state;
  }
  return gColorState;
}

boost::shared_ptr<const ColorState> ColorState::ConstInstance() { return Instance(); }

void ColorState::Shutdown() {
  // Declared before the guard so that it is destroyed after it: if this was the last holder, the
  // state is torn down with gStateLock already free.
  boost::shared_ptr<ColorState> dropped;
  std::lock_guard<std::mutex> hold(gStateLock);
  dropped.swap(gColorState);
}

bool ColorState::IsInitialized() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fInitialized;
}

// The copy is made while the lock is held and carries its own engine reference, so it stays usable
// after a reload replaces the member. The other getters work the same way.
ColorProfile ColorState::GetWorkingRGBProfile() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fWorkingRGB;
}

ColorProfile ColorState::GetWorkingCMYKProfile() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fWorkingCMYK;
}

ColorProfile ColorState::GetWorkingGrayProfile() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fWorkingGray;
}

ColorProfile ColorState::GetWorkingLabProfile() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fWorkingLab;
}

ColorState::Options ColorState::GetOptions() const {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return fOptions;
}

void ColorState::SetToFallbackDefaults() {
  // Made outside the lock (the CMYK default may read the database), then
  // swapped in at once.
  ColorProfile rgb = ColorProfile::GetDefaultRGBProfile();
  ColorProfile cmyk = ColorProfile::GetDefaultCMYKProfile();
  ColorProfile gray = ColorProfile::GetDefaultGrayProfile();
  ColorProfile lab = ColorProfile::GetDefaultLabProfile();
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fWorkingRGB = rgb;
  fWorkingCMYK = cmyk;
  fWorkingGray = gray;
  fWorkingLab = lab;
  // mcp is the one option that survives the reset. If it was 2, it is still 2 afterwards, while
  // the rest return to their defaults, such as renderingIntent 1 and dither 1.
  const uint32_t mcp = fOptions.mcp;
  fOptions = Options{};
  fOptions.mcp = mcp;
}

bool ColorState::UpdateColorStateFromCSF(const YCX_FileSpec& file) {
  YCX_Settings settings = nullptr;
  YCXThrowIfError(YCX_MakeSettingsProc2(ColorProfileCode("ZqCs"), &settings));
  // Gives back the settings handle on every way out, including the exceptions raised by loading
  // and by profileOf.
  struct Drop {
    YCX_Settings s;
    ~Drop() { YCX_UnReferenceSettingsProc2(s); }
  } drop{settings};
  YCXThrowIfError(YCX_LoadSettingsProc2(settings, &file));

  auto profileOf = [&](uint32_t key, ColorProfile (*fallback)()) {
    YCX_Profile p = nullptr;
    const int32_t e = YCX_GetSettingsProfileProc2(settings, key, &p);
    // A null profile leads to the fallback whatever the error code was, so the test below only
    // sees failures that still delivered a profile. That one must be released before raising.
    if (e == kYCXMissingKey || !p)
      return fallback();
    if (e != 0) {
      YCX_UnReferenceProfileProc2(p);
      throw YCXException(e);
    }
    return ColorProfile::Adopt(p);
  };
  ColorProfile rgb = profileOf(ColorProfileCode("wRGB"), &ColorProfile::GetDefaultRGBProfile);
  ColorProfile cmyk = profileOf(ColorProfileCode("wCMY"), &ColorProfile::GetDefaultCMYKProfile);
  ColorProfile gray = profileOf(ColorProfileCode("wGry"), &ColorProfile::GetDefaultGrayProfile);
  // The Lab space is not read from the file; it is the default here just as in
  // SetToFallbackDefaults.
  ColorProfile lab = ColorProfile::GetDefaultLabProfile();
  Options options;
  uint32_t* fields[] = {&options.renderingIntent, &options.blackPointCompensation, &options.colorManagementSystem,
                        &options.colorMatchingModule, &options.dither, &options.mce, &options.mcp};
  // Entry i names the setting stored through fields[i], so both arrays must keep the same order,
  // and the loop's 7 must grow with them.
  const uint32_t keys[] = {ColorProfileCode("cInt"), ColorProfileCode("kpc "), ColorProfileCode("eCMS"), ColorProfileCode("eCMM"), ColorProfileCode("dith"), ColorProfileCode("mce "),
                           ColorProfileCode("mcp ")};
  for (size_t i = 0; i < 7; ++i) {
    *fields[i] = 0;
    // The field was set to 0 just before, so a file without "cInt" gives rendering intent 0 and
    // not the 1 that Options starts with.
    YCX_GetSettingsUnsigned32Proc2(settings, keys[i], fields[i]); // a missing key leaves 0
  }
  // Everything that can raise while reading the file is done by now, so a bad file leaves the old
  // state whole, and readers see either all old or all new values.
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fWorkingRGB = rgb;
  fWorkingCMYK = cmyk;
  fWorkingGray = gray;
  fWorkingLab = lab;
  fOptions = options;
  return true;
}

bool ColorState::LocateDefaultColorSettings(YCX_FileSpec& file) {
  Tarvo::CString wanted("$$$/Kelvra/ColorSettings/DefaultCSF=North America General Purpose.csf");
  wanted.ConvertZString();
  YCX_PresetList list = nullptr;
  if (YCX_MakePresetListProc2(ColorProfileCode("ZqCs"), &list) != 0)
    return false;
  bool found = false;
  // Starting at 0 means that a failed count call simply finds nothing.
  uint32_t count = 0;
  YCX_PresetListCountProc2(list, &count);
  for (uint32_t i = 0; i < count && !found; ++i) {
    YCX_FileSpec item;
    if (YCX_PresetListItemFileProc2(list, i, &item) != 0 || item.path.size() > 1024)
      continue;
    Tarvo::CString path = Tarvo::CString::FromUTF8(item.path);
    Tarvo::CString leaf;
    path.PathGetLastSegment(leaf);
    if (leaf.Compare(wanted, false, true, false) == 0) {
      // file is written only on a match; without one the caller's value stays as it was.
      file = item;
      found = true;
    }
  }
  YCX_UnReferencePresetListProc2(list);
  return found;
}

bool ColorState::UpdateColorState(bool force) {
  try {
    const YCX_Application app = GetYCXApplication();
    YCX_FileSpec file;
    // Starting v1 and v2 at 1 keeps the test below false unless the engine really sets both to 0.
    uint32_t v1 = 1, v2 = 1, v3 = 0;
    if (app && YCX_GetColorWorkflowProc(app, &file, &v1, &v2, &v3) == 0 && v1 == 0 && v2 == 0) {
      if (!IsInitialized() || v3 == 1 || force) {
        try {
          return UpdateColorStateFromCSF(file);
        } catch (const YCXException&) {
          YCX_FileSpec preset;
          if (LocateDefaultColorSettings(preset))
            return UpdateColorStateFromCSF(preset);
        }
      } else {
        // The workflow has a file but nothing asks for a reload, so the current state stays
        // untouched.
        return false;
      }
    } else {
      YCX_FileSpec preset;
      if (LocateDefaultColorSettings(preset)) {
        YCX_SetColorWorkflowProc(app, &preset, 0, 0);
        UpdateColorStateFromCSF(preset);
        // False here does not mean that nothing changed: the working spaces have just been read
        // from the preset.
        return false;
      }
    }
    SetToFallbackDefaults();
    return false;
  } catch (...) {
    SetToFallbackDefaults();
    return false;
  }
}

} // namespace Velmira
