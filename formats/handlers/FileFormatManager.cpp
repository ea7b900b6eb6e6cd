//===- formats/handlers/FileFormatManager.cpp - The format registry -------===//

#include "formats/handlers/FileFormatManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/ZFileInformation.h"
#include "formats/handlers/BuiltInFormats.h"

namespace Velmira {

namespace {

// Kinds of files that have no image of their own.
constexpr std::string_view kNoImageExtensions[] = {
    "collection", "kelvracache", "kelvracachet", "kct", "kcm", "kc", "kelvrasort", "kelvralabelsandratings",
    "txt", "elmx", "rtf", "htm", "html", "xml", "css", "dtd", "exe", "dll", "dat", "app", "ds_store",
    "download", "js", "jsx", "apf", "sit", "zip", "dmg", "log", "bin", "hqx", "tb0", "md0", "tb1", "xmp",
    "srlk", "tmp", "fff"};


/// Whether the extension is name, byte for byte (names are never empty);
/// the first byte first, where most names differ.
bool Is(std::string_view extension, std::string_view name) {
  // The emptiness test must stay ahead of extension[0]; a file without an extension therefore
  // matches no list.
  return extension.size() == name.size() && !extension.empty() && extension[0] == name[0] &&
         extension == name;
}

bool IsOneOf(std::string_view extension, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (Is(extension, name))
      return true;
  return false;
}

} // namespace

FileFormatManager* FileFormatManager::Instance() {
  // Never deleted, so the registry can still be used while other static objects are being
  // destroyed.
  static FileFormatManager* const sRegistry = new FileFormatManager;
  return sRegistry;
}

void FileFormatManager::AddFormat(const FBFileFormatPtr& format) {
  if (!format)
    return;
  // Handlers are compared by address: the same object is kept once, two objects of one class would
  // both be kept.
  for (const FBFileFormatPtr& f : fFormats)
    if (f.get() == format.get())
      return;
  const int32_t priority = format->GetPriority();
  // Keeps the list in ascending priority, a newcomer behind its equals: adding a 0 to 0, 0, 5 puts
  // it third.
  auto at = std::find_if(fFormats.begin(), fFormats.end(),
                         [priority](const FBFileFormatPtr& f) { return f->GetPriority() > priority; });
  fFormats.insert(at, format);
}

// Found by address; a handler that is not registered is ignored.
void FileFormatManager::RemoveFormat(FBFileFormat* format) {
  auto at = std::find_if(fFormats.begin(), fFormats.end(),
                         [format](const FBFileFormatPtr& f) { return f.get() == format; });
  if (at != fFormats.end())
    fFormats.erase(at);
}

unsigned long FileFormatManager::GetCount() { return Instance()->fFormats.size(); }

// The index is not checked and must be below GetCount(). The pointer is borrowed from the
// registry's entry.
FBFileFormat* FileFormatManager::GetNth(unsigned long index) { return Instance()->fFormats[index].get(); }

// Asks from the most specific evidence to the least: the raw handler's verdict, the extension, the
// file type, and last each registered handler. The early answers append exactly one handler and
// return; only the final scan can append several. out should be empty on entry, because the
// fallback at the end is chosen by out.empty().
void FileFormatManager::GetFormatsForFile(const ZFileSpec& spec, std::vector<FBFileFormat*>& out, bool rawJPEG,
                                          bool rawTIFF, RawSupportType* rawSupport) {
  FileFormatManager* registry = Instance();
  Tarvo::CString extension = spec.GetExtension();

  if (GloamFormat* raw = GloamFormat::Instance()) {
    const RawSupportType verdict = raw->IsGloamHandledFile(spec, extension);
    if (rawSupport)
      *rawSupport = verdict;
    switch (verdict) {
    case kRawFile:
      out.push_back(raw);
      return;
    case kRawJPEG:
      // The caller's flag decides whether the raw handler or the plain JPEG handler gets such a
      // file; the TIFF verdict works the same way.
      out.push_back(rawJPEG ? static_cast<FBFileFormat*>(raw) : FBJPEGFormat::Instance().get());
      return;
    case kRawTIFF:
      out.push_back(rawTIFF ? static_cast<FBFileFormat*>(raw) : TessalineLibFormat::Instance().get());
      return;
    case kRawRejected:
      out.push_back(FBNullFileFormat::Instance().get());
      return;
    default:
      break;
    }
  }
  // Reached without a raw handler, or when its verdict was none of the four above; the caller
  // reads kRawNone in both cases.
  if (rawSupport)
    *rawSupport = kRawNone;
  // The lists are matched against a lowered copy of the bytes; the text
  // itself is lowered only for the handlers' scan.
  std::string lowered(extension.UTF8View());
  // Only A to Z change ("JPG" becomes "jpg"); bytes of other characters stay, so the comparison
  // does not depend on a locale.
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  // A view into lowered, which must stay unchanged while the tests below use it.
  const std::string_view lower = lowered;

  for (std::string_view name : kNoImageExtensions)
    if (Is(lower, name)) {
      out.push_back(FBNullFileFormat::Instance().get());
      return;
    }
  // Must come before the JPEG test: "._photo.jpg", the name macOS gives a companion file of
  // attributes, would otherwise pass as a picture by its extension.
  if (spec.GetBaseName(true, false).StartsWithASCII("._", true)) {
    out.push_back(FBNullFileFormat::Instance().get());
    return;
  }
  if (IsOneOf(lower, {"jpeg", "jpg", "jpe"})) {
    out.push_back(FBJPEGFormat::Instance().get());
    return;
  }

  // Queried only now, so files settled by extension or name above do without it.
  ZFileInformation information(spec);
  const unsigned long type = information.GetFileType();
  const unsigned long creator = information.GetFileCreator();
  if (type == FourCharCode("JPEG") || type == FourCharCode("JFIF") || type == FourCharCode("pJPG")) {
    out.push_back(FBJPEGFormat::Instance().get());
    return;
  }
  // Applies only while there is no raw handler; with one, a TIFF it did not claim goes on to the
  // scan.
  if (!GloamFormat::Instance() && (IsOneOf(lower, {"tiff", "tif"}) || type == FourCharCode("TIFF"))) {
    out.push_back(FBNullFileFormat::Instance().get());
    return;
  }
  if (type == FourCharCode("8BVQ") || IsOneOf(lower, {"vqd", "vqb", "hxe"})) {
    out.push_back(TessalineLibFormat::Instance().get());
    return;
  }
  if (lower == "pdf") {
    out.push_back(FBPDFFormat::Instance().get());
    return;
  }

  extension.SetLowercaseASCII();
  // Highest priority first; a new entry goes behind its equals.
  std::multimap<int32_t, FBFileFormat*, std::greater<int32_t>> candidates;
  try {
    for (const FBFileFormatPtr& format : registry->fFormats) {
      // The raw handler has already given its verdict above and is not asked twice.
      if (format.get() == GloamFormat::Instance())
        continue;
      if (format->FilterFile(spec, creator, type, extension))
        candidates.emplace(format->GetPriority(), format.get());
    }
  } catch (...) {
    // A handler that fails to look ends the scan; what was found stays.
  }
  // The registry runs in ascending priority, this list in descending: registered as A 0, B 5, C 5,
  // the matches come out as B, C, A. GetBestFormatForFile takes the first.
  for (const auto& [priority, format] : candidates)
    out.push_back(format);
  if (out.empty())
    out.push_back(FBUnknownFileFormat::Instance().get());
}

// Returns the first entry of GetFormatsForFile's list as a borrowed pointer; the list itself stays
// inside.
FBFileFormat* FileFormatManager::GetBestFormatForFile(const ZFileSpec& spec, bool rawJPEG, bool rawTIFF,
                                                      RawSupportType* rawSupport) {
  // The thread's list is reused from call to call; a call made from
  // within one (by a handler) takes a list of its own.
  thread_local std::vector<FBFileFormat*> kept;
  thread_local bool keptInUse = false;
  std::vector<FBFileFormat*> own;
  // Chosen before the flag is set below; a nested call sees the flag already true and so leaves
  // the outer call's list alone.
  std::vector<FBFileFormat*>& formats = keptInUse ? own : kept;
  struct Use {
    bool* flag;
    // Runs on an exception as well, so a failed call does not block the thread's list for good. A
    // nested call holds a null flag and cannot release the list its caller is still using.
    ~Use() {
      if (flag)
        *flag = false;
    }
  } use{keptInUse ? nullptr : &keptInUse};
  keptInUse = true;
  formats.clear();
  GetFormatsForFile(spec, formats, rawJPEG, rawTIFF, rawSupport);
  return formats.empty() ? nullptr : formats.front();
}

// The raw handler is loaded first and asked for its version afterwards; one below the minimum is
// unloaded and taken out of the registry.
void FileFormatManager::LoadPersistentPlugIns() {
  GloamFormat* raw = GloamFormat::Instance();
  if (!raw)
    return;
  raw->LoadIfPersistent();
  if (raw->HasMinimumRequiredVersion())
    return;
  raw->UnloadIfPersistent();
  Instance()->RemoveFormat(raw);
}

// The handlers stay registered; they are only told to unload, in ascending priority.
void FileFormatManager::UnloadPersistentPlugIns() {
  for (const FBFileFormatPtr& format : Instance()->fFormats)
    format->UnloadIfPersistent();
}

} // namespace Velmira
