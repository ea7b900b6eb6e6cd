//===- formats/handlers/FBJPEGFormat.cpp - The JPEG format handler --------===//
#include "formats/handlers/FBJPEGFormat.h"

#include <memory>

#include "formats/handlers/ExifParser.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/FileFormatManager.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/files/CStringTable.h"

namespace Velmira {

namespace {

// The profile of the file the calling thread last read with ReadFile.
struct LastReadProfile {
  // Changed only by ReadFile, together with profile; when false, profile is a default-constructed
  // one.
  bool hasProfile = false;
  ColorProfile profile;
};
thread_local LastReadProfile tLastRead;

/// The file's data fork opened for reading; null when it does not open.
std::unique_ptr<Tarvo::CFileContainer> OpenForReading(const ZFileSpec& spec) {
  // Every exception from resolving or opening the file ends as null, so callers test one pointer
  // and need no handler of their own.
  try {
    Tarvo::CFile file;
    if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
      return nullptr;
    return std::make_unique<Tarvo::CFileContainer>(file, Tarvo::kFileRead, Tarvo::kDataFork);
  } catch (...) {
    return nullptr;
  }
}

} // namespace

FBFileFormatPtr FBJPEGFormat::Instance() {
  // The constructor is private, hence the plain new. Threads that arrive together on first use
  // wait for one construction.
  static const FBFileFormatPtr sInstance(new FBJPEGFormat);
  return sInstance;
}

void FBJPEGFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

FBJPEGFormat::FBJPEGFormat() {
  priority = 0;
  AddType(FourCharCode("JPEG"));
  AddType(FourCharCode("JFIF"));
  AddType(FourCharCode("pJPG"));
  AddType(0x2054484D); // " THM"
  // The order counts: GetExtension hands out the first entry, which AddExtension has stored as
  // "jpg".
  for (const char* extension : {"JPG", "JPEG", "JPE", "THM"})
    AddExtension(extension);
}

FBJPEGFormat::~FBJPEGFormat() = default;

Tarvo::CString FBJPEGFormat::GetName() const {
  // Once the key is in the dictionary (the first conversion puts it there)
  // its text is shared from there, with no key taken apart each time.
  Tarvo::CString name;
  if (Tarvo::CStringTable::Get(true)->Find("/Kelvra/Core/JPEGFileKind", name))
    return name;
  return Tarvo::CString("$$$/Kelvra/Core/JPEGFileKind=JPEG file").ConvertZString();
}

PixelsPtr FBJPEGFormat::ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  std::pair<unsigned int, unsigned int> size;
  short orientation = 0;
  // size is used even when no thumbnail comes back, since it then decides whether a decode is
  // worth its cost.
  PixelsPtr thumbnail = ExtractEXIFThumbnailFromJPEGFile(spec, size, orientation);
  if (thumbnail) {
    info.imageWidth = int32_t(size.first);
    info.imageHeight = int32_t(size.second);
    info.bitsPerChannel = 8;
    info.orientation = orientation;
    return thumbnail;
  }
  // Gives up only when both sides are small: 256 × 256 returns empty, 300 × 100 goes on to the
  // decode. A size still at 0 × 0 ends here too.
  if (size.first <= 256 && size.second <= 256)
    return PixelsPtr();
  std::unique_ptr<Tarvo::CFileContainer> container = OpenForReading(spec);
  if (!container)
    return PixelsPtr();
  FBJPEGStream stream;
  PixelsPtr pixels = stream.Decompress(container.get(), 256, &info, true, true);
  if (pixels) {
    // Decompress has put the frame's size in info; the size found by the scan replaces it, so that
    // both draft routes report the same source.
    info.imageWidth = int32_t(size.first);
    info.imageHeight = int32_t(size.second);
  }
  return pixels;
}

bool FBJPEGFormat::DraftIsDecoded(const ZFileSpec& spec) {
  std::pair<unsigned int, unsigned int> size;
  short orientation = 0;
  // These are the two tests of ReadDraftThumbnail without the decode. A change to the 256 limit
  // there has to be made here as well.
  if (ExtractEXIFThumbnailFromJPEGFile(spec, size, orientation))
    return false;
  return size.first > 256 || size.second > 256;
}

PixelsPtr FBJPEGFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) {
  info.backgroundColor = -1;
  std::unique_ptr<Tarvo::CFileContainer> container = OpenForReading(spec);
  if (!container)
    return PixelsPtr();
  FBJPEGStream stream;
  // A negative size counts as 0, which asks for the full image.
  PixelsPtr pixels = stream.Decompress(container.get(), static_cast<unsigned long>(size < 0 ? 0 : size), &info,
                                       true, true);
  // Done whether or not pixels came back: a profile found in the header is kept even if the
  // samples fail, and a file without one clears that of the file before.
  LastReadProfile& last = tLastRead;
  if (stream.HasColorProfile()) {
    last.hasProfile = true;
    stream.GetColorProfile(last.profile);
  } else {
    last.hasProfile = false;
    last.profile = ColorProfile();
  }
  return pixels;
}

bool FBJPEGFormat::GetExtraImageInfo(ZFileSpec& spec, unsigned long& width, unsigned long& height,
                                     Tarvo::CString& profileName, ColorSpace& mode, long& bitsPerChannel,
                                     long& resolution) {
  // Cleared before the file is opened, so a failed open leaves no old values with the caller.
  width = height = 0;
  profileName.Clear();
  mode = kColorSpaceNone;
  bitsPerChannel = 0;
  resolution = 0;
  std::unique_ptr<Tarvo::CFileContainer> container = OpenForReading(spec);
  if (!container)
    return false;
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  // A header that cannot be read raises nothing here, so true means only that the file opened;
  // width and height are then 0.
  stream.DecompressMetadata(container.get(), &info);
  width = unsigned(info.imageWidth);
  height = unsigned(info.imageHeight);
  profileName = info.profileName;
  bitsPerChannel = info.bitsPerChannel;
  resolution = info.resolution;
  return true;
}

bool FBJPEGFormat::HasColorProfile() { return tLastRead.hasProfile; }

void FBJPEGFormat::GetColorProfile(ColorProfile& profile) { profile = tLastRead.profile; }

} // namespace Velmira
