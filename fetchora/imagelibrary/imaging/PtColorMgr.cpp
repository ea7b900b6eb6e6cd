// PtColorMgr.cpp - colour manager, profile and transform owners, colour exception.
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"

#include <vector>

#include "fetchora/ptplatform/gui/PtZString.h"

#include <cstdio>

using ZIB_T_NMT::CYCX;

namespace {

// The key is passed on whole, including the English text after the equals sign.
QString Localised(const char* key)
{
  return PtZString::getZString(QString::fromLatin1(key));
}

// A code is four characters and a terminator. Shorter ones are filled with spaces, as in "io  ",
// and the spaces are part of the code.
struct CodeText {
  const char code[5];
  const char* key;
};

// Searched from the top by decodeErrorCode. A code that isn't listed is shown by its characters
// instead.
const CodeText kCodeTexts[] = {
    {"gen ", "$$$/PtColorMgmt/YCX_Error_General=Other internal YCX error"},
    {"parm", "$$$/PtColorMgmt/YCX_Error_Param=Bad parameters to an API call"},
    {"ver ", "$$$/PtColorMgmt/YCX_Error_Version=Application and YCX library mismatch"},
    {"abrt", "$$$/PtColorMgmt/YCX_Error_UserAbort=The user aborted the operation"},
    {"memF", "$$$/PtColorMgmt/YCX_Error_Memory=Out of memory"},
    {"stkF", "$$$/PtColorMgmt/YCX_Error_StackFull=Out of stack space"},
    {"scrF", "$$$/PtColorMgmt/YCX_Error_ScratchFull=Client callback ran out of scratch space"},
    {"strO", "$$$/PtColorMgmt/YCX_Error_StringOverflow=String does not fit in supplied buffer"},
    {"noA ", "$$$/PtColorMgmt/YCX_Error_NoASCII=String does not contain ASCII data"},
    {"noU ", "$$$/PtColorMgmt/YCX_Error_NoUnicode=String does not contain Unicode data"},
    {"noL ", "$$$/PtColorMgmt/YCX_Error_NoLocalized=String does not contain localized data"},
    {"alig", "$$$/PtColorMgmt/YCX_Error_BadAlignment=Data is not correctly byte aligned"},
    {"bDes", "$$$/PtColorMgmt/YCX_Error_BadDescription=Invalid profile description"},
    {"bCat", "$$$/PtColorMgmt/YCX_Error_BadConcat=Unable to concatenate transforms"},
    {"bMrg", "$$$/PtColorMgmt/YCX_Error_BadMerge=Unable to merge transforms"},
    {"bPro", "$$$/PtColorMgmt/YCX_Error_BadProfile=Invalid profile"},
    {"uCMS", "$$$/PtColorMgmt/YCX_Error_UnsupCMS=Unsupported CMS"},
    {"uOpt", "$$$/PtColorMgmt/YCX_Error_UnsupOption=Unsupported YCX option"},
    {"uPac", "$$$/PtColorMgmt/YCX_Error_UnsupPacking=Unsupported packing code"},
    {"uPro", "$$$/PtColorMgmt/YCX_Error_UnsupProfile=Unsupported profile version"},
    {"uPrC", "$$$/PtColorMgmt/YCX_Error_UnsupProfileCode=Unsupported profile code"},
    {"uSpc", "$$$/PtColorMgmt/YCX_Error_UnsupSpace=Unsupported color space"},
    {"uQry", "$$$/PtColorMgmt/YCX_Error_UnsupQuery=Unsupported query code"},
    {"misP", "$$$/PtColorMgmt/YCX_Error_MissingProfile=A profile was missing from the disk"},
    {"modP", "$$$/PtColorMgmt/YCX_Error_ModifiedProfile=The profile on disk has been modified"},
    {"fnf ", "$$$/PtColorMgmt/YCX_Error_FileNotFound=File is missing from disk"},
    {"eof ", "$$$/PtColorMgmt/YCX_Error_EOF=End of file error"},
    {"flck", "$$$/PtColorMgmt/YCX_Error_FileLocked=File locked error"},
    {"io  ", "$$$/PtColorMgmt/YCX_Error_DiskIO=Disk I/O error"},
    {"csE ", "$$$/PtColorMgmt/YCX_Error_ColorSync=A problem using ColorSync"},
    {"icmE", "$$$/PtColorMgmt/YCX_Error_ICM=A problem using ICM"},
    {"mKey", "$$$/PtColorMgmt/YCX_Error_MissingKey=The color settings does not contain this key"},
    {"iSet", "$$$/PtColorMgmt/YCX_Error_InvalidSettings=The color settings file is invalid"},
    {"vSet", "$$$/PtColorMgmt/YCX_Error_SettingsVersion=The color settings file is an incompatible version"},
    {"nImp", "$$$/PtColorMgmt/YCX_Error_NotImplemented=The function is not implemented (subsetted library)"},
};

} // namespace

//===-- PtColorProfile, PtColorTransform -----------------------------------------===//

PtColorProfile::PtColorProfile(const PtColorProfile& other) : mProfile(other.mProfile)
{
  // Each copy holds a reference of its own, so both destructors can release. An empty profile has
  // nothing to count.
  if (mProfile)
    CYCX::ReferenceProfile(mProfile);
}

PtColorProfile& PtColorProfile::operator=(const PtColorProfile& other)
{
  // When both sides already hold the same handle, each has its own reference and nothing needs to
  // change.
  if (this != &other && mProfile != other.mProfile) {
    // The new profile is referenced before the old one is released. If that call threw, this
    // object would still hold its old profile unchanged.
    if (other.mProfile)
      CYCX::ReferenceProfile(other.mProfile);
    release();
    mProfile = other.mProfile;
  }
  return *this;
}

PtColorProfile::~PtColorProfile()
{
  release();
}

// Takes over the reference the caller already has, without adding one, so the caller must not
// release it afterwards. Passing null just lets go of the current profile.
void PtColorProfile::assignOwnership(YCXProfile profile)
{
  release();
  mProfile = profile;
}

void PtColorProfile::release()
{
  if (!mProfile)
    return;
  // This also runs from the destructor, and an exception that left a destructor would end the
  // program.
  try {
    CYCX::UnReferenceProfile(mProfile);
  } catch (const KVVException&) {
    // The host is gone: the engine went with it.
  }
  // Cleared even when the call above threw, so a second release finds nothing to do.
  mProfile = nullptr;
}

PtColorTransform::~PtColorTransform()
{
  assignOwnership(nullptr);
}

// Works like the profile's version: the old transform is released, and the caller's reference to
// the new one moves in. The destructor passes null to release only.
void PtColorTransform::assignOwnership(YCXTransform transform)
{
  if (mTransform) {
    try {
      CYCX::UnReferenceTransform(mTransform);
    } catch (const KVVException&) {
    }
  }
  // Reached also after a caught exception, so the old handle is never kept.
  mTransform = transform;
}

//===-- PtExColor ------------------------------------------------------------------===//

PtExColor::PtExColor(const QString& message, YCXError code, const PtExWhere& where, const PtException* cause)
    : PtException(where, cause), mCode(code), mMessage(message + QLatin1Char(' ') + decodeErrorCode(code))
{
}

PtExColor::PtExColor(const PtExColor& other) : PtException(other), mCode(other.mCode), mMessage(other.mMessage) {}

PtExColor::~PtExColor() = default;

const unsigned short* PtExColor::what() const
{
  // Points into mMessage, so the text is valid only as long as this exception exists. A caller
  // that needs it longer must copy it.
  return reinterpret_cast<const unsigned short*>(mMessage.utf16());
}

// The caller owns the copy and has to delete it.
PtExColor* PtExColor::cloneMe() const
{
  return new PtExColor(*this);
}

QString PtExColor::decodeErrorCode() const
{
  return decodeErrorCode(mCode);
}

// Zero is handled first, then the table. An unlisted code falls through to its four characters, so
// 0x61626364 gives "YCX:abcd".
QString PtExColor::decodeErrorCode(YCXError code)
{
  if (code == 0)
    return Localised("$$$/PtColorMgmt/YCX_Error_None=No error");
  for (const CodeText& entry : kCodeTexts)
    if (static_cast<uint32_t>(code) == YCXCode(entry.code))
      return Localised(entry.key);
  const uint32_t c = static_cast<uint32_t>(code);
  // Highest byte first, with a closing 0 to make it a string.
  const char chars[5] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c), 0};
  char text[16];
  // The format pads and cuts to four characters, so the text takes at most 9 of the 16 bytes. A
  // zero byte ends the characters early: code 5 gives four spaces after the colon.
  std::snprintf(text, sizeof text, "YCX:%4.4s", chars);
  return QString::fromLatin1(text);
}

//===-- PtColorMgr -------------------------------------------------------------------===//

PtColorMgr* PtColorMgr::_instance = nullptr;

// Each call adds to the count and needs one releaseInstance in return. A failed construction
// throws PtExColor from here and leaves the count untouched.
PtColorMgr* PtColorMgr::getInstance()
{
  if (!_instance)
    _instance = new PtColorMgr; // assigned only when the constructor succeeded
  ++_instance->mRefCount;
  return _instance;
}

void PtColorMgr::releaseInstance()
{
  if (!_instance)
    return;
  // The last user deletes the manager. The next getInstance then builds a new one, which asks for
  // the monitor profile again.
  if (--_instance->mRefCount <= 0) {
    delete _instance;
    _instance = nullptr;
  }
}

PtColorMgr::PtColorMgr()
{
  // If this throws, the manager's destructor doesn't run, but those of its members do, so profiles
  // already stored are released.
  initialize();
}

PtColorMgr::~PtColorMgr()
{
  // The transform goes before the two profiles it was made from. The members' own destructors then
  // find nothing left to release.
  mTransform.assignOwnership(nullptr);
  mMonitorProfile.assignOwnership(nullptr);
  mWorkingSpaceProfile.assignOwnership(nullptr);
}

// Gets the two profiles, builds the transform from the working space to the monitor, and then
// tests whether that transform changes anything. The first three parts throw on failure, while a
// failure in the last one only means that no identity is claimed.
void PtColorMgr::initialize()
{
  YCXProfile monitor = nullptr;
  // An error is any value but zero, so the variable exists only in the failing branch.
  if (const YCXError e = CYCX::MainMonitorProfile(&monitor))
    throw PtExColor(Localised("$$$/PtColorMgmt/MainMonitorProfile=Cannot get main monitor profile"), e,
                    PtExWhere("PtColorMgr", __LINE__), nullptr);
  // Stored at once, so a throw further down still releases it. The local handle stays usable
  // because the member keeps the profile alive.
  mMonitorProfile.assignOwnership(monitor);

  YCXProfile working = nullptr;
  if (const YCXError e = CYCX::ProfileFromCode(&working, YCXCode("sRGB")))
    throw PtExColor(Localised("$$$/PtColorMgmt/DefaultWorkingSpace=Cannot get default working space profile"), e,
                    PtExWhere("PtColorMgr", __LINE__), nullptr);
  mWorkingSpaceProfile.assignOwnership(working);

  // Owns the plain transform for the length of this function only. It is released on every way
  // out, and the optimized one is what the manager keeps.
  PtColorTransform plain;
  YCXTransform made = nullptr;
  if (const YCXError e = CYCX::MakeColorTransform(&made, working, monitor, 0, nullptr))
    throw PtExColor(Localised("$$$/PtColorMgmt/DefaultTransform=Cannot create WS-to-monitor transform"), e,
                    PtExWhere("PtColorMgr", __LINE__), nullptr);
  plain.assignOwnership(made);

  YCXTransform optimized = nullptr;
  if (const YCXError e = CYCX::OptimizeTransform(&optimized, made, nullptr))
    throw PtExColor(
        Localised("$$$/PtColorMgmt/OptimizedTransform=Cannot create optimized WS-to-monitor transform"), e,
        PtExWhere("PtColorMgr", __LINE__), nullptr);
  mTransform.assignOwnership(optimized);

  // The same profile both ways, and the engine leaves every 17th level of
  // each channel as it was, in the packing the thumbnails use.
  bool same = false;
  // Differing profiles, or a comparison that fails, end the check here without setting mIdentity.
  if (CYCX::ProfilesMatch(working, monitor, &same) != 0 || !same)
    return;
  // Steps of 17 give the 16 levels from 0 to 255, so the three loops make 16 * 16 * 16 = 4096
  // pixels of four bytes. Each starts with 0xFF, followed by red, green and blue, such as 0xFF, 0,
  // 17, 34.
  std::vector<uint8_t> sample, converted;
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 17)
        sample.insert(sample.end(), {0xFF, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  // The transform works in place on this copy, and the untouched sample is what the result is
  // compared with.
  converted = sample;
  // The count is in pixels: 16384 bytes / 4 = 4096. The call has to succeed before the bytes are
  // compared, since a failed call might leave them unchanged and look like an identity.
  mIdentity = CYCX::ApplyTransform(optimized, converted.data(), converted.data(), static_cast<int32_t>(sample.size() / 4),
                                   YCXCode("prgb"), YCXCode("prgb"), nullptr) == 0 &&
              converted == sample;
}
