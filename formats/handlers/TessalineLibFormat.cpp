//===- formats/handlers/TessalineLibFormat.cpp - Editor documents and TIFF ===//
#include "formats/handlers/TessalineLibFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/ExifParser.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/TovikKSQ.h"
#include "formats/handlers/VQDImageResources.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ThumbPixels.h"
#include "formats/pixels/VLMInitParams.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/runtime/CRect.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/budget/ReadBudget.h"

namespace Velmira {

namespace {

// Reads editor documents and TIFF files through the KSQ library, giving pixels, image facts,
// colour profiles and XMP. Full reads and queries first call EnsureStarted, then hold one
// process-wide lock while they open the document and take what they need. RenderImage copies the
// pixels tile by tile into a planar thumbnail. Drafts come from embedded thumbnails and do not
// start the library. The profile a read finds stays in a thread-local, so it must be fetched on
// the thread that did the read, before that thread reads another file.
std::once_flag sOnceFlag;
bool sInitialized = false;
/// Every call into the library that opens or reads a document, and its
/// start, happens under this lock.
std::recursive_mutex& LibraryLock() {
  // Recursive, so a thread that already holds the lock can enter another locked method without
  // blocking itself.
  static std::recursive_mutex lock;
  return lock;
}

/// The profile of the last full read or draft on this thread.
struct LastProfile {
  ColorProfile profile;
  bool has = false;
};
thread_local LastProfile tLast;

// The message is formatted here and passed on through "%s", so percent signs in the finished text
// are not taken as format directives. Text beyond 1023 characters is cut.
void LogCallback(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  KelvraCommon::LogString("%s", text);
}

// True until the halt flag is set; after that only the main thread still gets true. RenderImage
// applies the same condition between tiles.
bool HaltCheckCallback() {
  if (!KelvraCommon::GlobalHaltSignal::fHalted.load())
    return true;
  return Tarvo::IsMainThread();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every exception is turned into a status code here, so none unwinds into the library that made
// the call.
KSQStatus PreferencesCallback(KSQDict* handle) {
  try {
    TovikKSQ::Dict dict(handle);
    TovikKSQ::Dict preferences = dict.GetDict("preferences");
    TovikKSQ::Dict own = dict.GetDict("ksqPreferences");
    preferences.PutInt("memoryUsagePercent", 20);
    own.PutBool("freeUnusedVMOnLastImage", 1);
    own.PutBool("delayScratchDiskAllocation", 1);
    bool found = false;
    if (gVLMParamsPtr && gVLMParamsPtr->applicationFolder2) {
      const std::string books = std::string(gVLMParamsPtr->applicationFolder2) + "/" +
                                Tarvo::CString("$$$/private/Kelvra/Folder/Presets=Presets")
                                    .ConvertZString()
                                    .UTF8String() +
                                "/" +
                                Tarvo::CString("$$$/private/Kelvra/Folder/ColorBooks=Color Books")
                                    .ConvertZString()
                                    .UTF8String();
      if (IsFolder(books)) {
        TovikKSQ::Array paths;
        paths.PutString(TovikKSQ::String(books.c_str()));
        own.PutArray("extraPresetsPaths", paths);
        found = true;
      }
    }
    if (gVLMParamsPtr && gVLMParamsPtr->applicationFolder) {
      const std::string plugins = std::string(gVLMParamsPtr->applicationFolder) + "/" +
                                  Tarvo::CString("$$$/private/Kelvra/Folder/PlugIns=Plug-Ins")
                                      .ConvertZString()
                                      .UTF8String();
      if (IsFolder(plugins)) {
        own.PutString("pluginFolder", TovikKSQ::String(plugins.c_str()));
        found = true;
      }
    }
    // The two edited dictionaries are put back only when at least one of the folders exists on
    // disk.
    if (found) {
      dict.PutDict("preferences", preferences);
      dict.PutDict("ksqPreferences", own);
    }
    return 0;
  } catch (const TovikKSQ::Exception& e) {
    return e.GetErrorCode();
  } catch (...) {
    return -1;
  }
}

void InitOnce() {
  std::lock_guard<std::recursive_mutex> hold(LibraryLock());
  KSQStartupRecord record;
  record.version = 1;
  // The start-up parameters are read at this moment, so gVLMParamsPtr has to be set before the
  // first call that starts the library; otherwise the client handle is null.
  record.clientHandle =
      gVLMParamsPtr ? reinterpret_cast<void*>(gVLMParamsPtr->libraryServices) : nullptr;
  record.log = LogCallback;
  record.preferences = PreferencesCallback;
  record.haltCheck = HaltCheckCallback;
  KSQInit(nullptr, &record);
  sInitialized = true;
}

// The once flag is never reset. After Shutdown clears sInitialized this returns false for the rest
// of the process, and the methods that depend on it return their empty results.
bool EnsureStarted() {
  std::call_once(sOnceFlag, InitOnce);
  return sInitialized;
}

/// The library reads a file through the framework's container.
class KelvraKSQReadStream : public TovikKSQ::ReadStream {
public:
  explicit KelvraKSQReadStream(Tarvo::CContainer* container) : fContainer(container) {}
  void SetPos(unsigned long long position) override { fContainer->SetReadPosition(position); }
  void Read(void* buffer, unsigned long long count) override {
    fContainer->Get(buffer, (unsigned long)count);
  }
  unsigned long long GetSize() const override { return fContainer->GetLength(); }

private:
  // Borrowed, not owned: the container must outlive this stream.
  Tarvo::CContainer* fContainer;
};

/// The library writes the document's packet into an XMP parser.
class KelvraKSQXMPStream : public TovikKSQ::WriteStream {
public:
  // Seeking is ignored because the parser takes the packet as consecutive pieces.
  void SetPos(unsigned long long) override {}
  void Write(const void* buffer, unsigned long long count) override {
    // Each piece is parsed with more input expected, so whoever uses the packet must first end the
    // parse with an empty ParseFromBuffer call, as ReadFile and DoDirectXMPRead do.
    fXMP.ParseFromBuffer(static_cast<const char*>(buffer), unsigned(count), kXMP_ParseMoreBuffers);
  }
  TXMPMeta<std::string>& Packet() { return fXMP; }

private:
  TXMPMeta<std::string> fXMP;
};

/// Idles the library's memory when a read ends, whichever way.
struct IdleOnExit {
  // Callers set this to false until a document is recognised, so that files the library declines
  // do not trigger the idle calls.
  bool active = true;
  ~IdleOnExit() {
    if (active) {
      KSQIdleVM();
      KSQFreeUnusedVM();
    }
  }
};

// Any failure, thrown or returned, comes back as null, which makes OpenImage try the path instead.
std::unique_ptr<Tarvo::CFileContainer> OpenContainer(const ZFileSpec& spec) {
  try {
    Tarvo::CFile file;
    if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
      return nullptr;
    return std::make_unique<Tarvo::CFileContainer>(file, Tarvo::kFileRead, Tarvo::kDataFork);
  } catch (...) {
    return nullptr;
  }
}

uint32_t ClampResolution(double value) {
  // Written as a negated test so that NaN also gives 0, along with zero and negative values.
  if (!(value > 0))
    return 0;
  // The limit is tested before the cast because converting an out-of-range double to an integer is
  // undefined. Fractions are dropped: 72.9 gives 72.
  return value >= 4294967295.0 ? 4294967295u : uint32_t(value);
}

/// The file a document is read from; it outlives the image, which reads
/// its rows lazily.
struct OpenedFile {
  // Declared before the stream so that it is destroyed after it; the stream holds a plain pointer
  // to the container.
  std::unique_ptr<Tarvo::CFileContainer> container;
  std::unique_ptr<KelvraKSQReadStream> stream;
};

/// Opens the document by stream or, failing that, by path; an empty image
/// when neither route recognises it. forExtraInfo opens every stream as a
/// document (the format name is not asked).
TovikKSQ::Image OpenImage(const ZFileSpec& spec, bool forExtraInfo, bool& recognised,
                          OpenedFile& file) {
  recognised = false;
  file.container = OpenContainer(spec);
  if (file.container) {
    file.stream.reset(new KelvraKSQReadStream(file.container.get()));
    TovikKSQ::String formatName("");
    const bool supported = forExtraInfo ? TovikKSQ::Image::IsSupported(*file.stream, nullptr)
                                        : TovikKSQ::Image::IsSupported(*file.stream, &formatName);
    if (supported) {
      // With forExtraInfo the name was never requested, so even a TIFF is opened under the
      // document format name.
      const bool tiff = !forExtraInfo && std::string(formatName.GetUTF8()) == "TIFFFormat";
      recognised = true;
      return TovikKSQ::Image(*file.stream, tiff ? "TIFFFormat" : "tessaline35Format",
                             TovikKSQ::String(""));
    }
    // The stream goes first because it points into the container. Both are released before the
    // file is opened again by path.
    file.stream.reset();
    file.container.reset();
  }
  Tarvo::CString path;
  spec.GetFullPath(path, true, false, false);
  const std::string utf8 = path.UTF8String();
  TovikKSQ::String ksqPath(utf8.c_str());
  if (!TovikKSQ::Image::IsSupported(ksqPath))
    return TovikKSQ::Image();
  recognised = true;
  return TovikKSQ::Image(ksqPath);
}

} // namespace

// ---------------------------------------------------------------------------

/// The rendering part of the handler and the default RGB profile's bytes.
class TessalineLibFormatImp {
public:
  // Failing to get the default profile is tolerated: fRGBProfileData then stays empty and
  // construction still succeeds.
  TessalineLibFormatImp() {
    try {
      ICCProfile icc = ColorProfile::GetDefaultRGBProfile().AsICCProfile();
      if (icc.Data() && icc.Size())
        fRGBProfileData.assign(static_cast<const char*>(icc.Data()), icc.Size());
    } catch (...) {
    }
  }
  virtual ~TessalineLibFormatImp() = default;

  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info);
  bool RenderImage(TovikKSQ::Pixels pixels, const PixelsPtr& result, long size);

  std::string fRGBProfileData;
};

// Wider images get taller bands. The limits are inclusive: a width of 2048 gives 256 rows, 2049
// gives 512, and anything above 8192 gives 2048.
long TessalineLibFormat::BandHeight(long long width) {
  if (width <= 2048)
    return 256;
  if (width <= 4096)
    return 512;
  if (width <= 8192)
    return 1024;
  return 2048;
}

bool TessalineLibFormatImp::RenderImage(TovikKSQ::Pixels source, const PixelsPtr& result,
                                        long size) {
  TovikKSQ::Pixels pixels =
      size == 160 ? source.GetThumbnail(160, -1) : source.GetThumbnail(size, 0x10000002);
  // These are the bounds of the reduced pixels, not of the source; the band height, iterator and
  // thumbnail below all work in this smaller space.
  const KSQBounds bounds = pixels.GetBounds();
  const long long width = bounds.right - bounds.left;
  const long long height = bounds.bottom - bounds.top;
  const long band = TessalineLibFormat::BandHeight(width);
  const long depth = pixels.GetDepth();
  KSQImageMode mode = TovikKSQ::ColorSpace(pixels).GetImageMode();
  // Deep pixels drop to 8 bits in their own mode. The depth variable keeps the original value, so
  // a 16-bit image in an accepted mode does not enter the RGB conversion below, while a 1-bit
  // image does.
  if (depth > 8)
    pixels.Convert(TovikKSQ::ColorSpace(mode, nullptr, 0), 8);
  if (depth < 8 || (mode != 1 && mode != 3 && mode != 4 && mode != 9)) {
    TovikKSQ::ColorSpace rgb(3, const_cast<char*>(fRGBProfileData.data()), fRGBProfileData.size());
    pixels.Convert(rgb, 8);
    result->colorSpace = kRGB;
    result->colorManaged = true;
    // Kept in step with the conversion, since mode later selects the inversion, configures the
    // thumbnail and becomes the result's colour space.
    mode = 3;
  }
  // Counted after the conversions, because a change of mode can change the number of channels. A
  // transparency channel is included in the total: RGB with transparency gives 4, of which 3 are
  // colours.
  const long total = pixels.GetChannelCount();
  const bool alpha = pixels.HaveTransparencyChannel();
  const long colours = alpha ? total - 1 : total;
  ThumbPixels thumb(int32_t(size), Tarvo::CRectL(0, 0, int32_t(width), int32_t(height)),
                    uint32_t(colours), mode, ThumbPixels::kScaleLargeImages);
  TovikKSQ::PixelIterator it(pixels, width, band, false, false, 1);
  while (it.GetNextTile()) {
    const KSQBounds& t = it.Tile();
    const Tarvo::CRectL rect(int32_t(t.left), int32_t(t.top), int32_t(t.right), int32_t(t.bottom));
    for (long c = 0; c < total; ++c) {
      auto* buffer = static_cast<uint8_t*>(it.Planes()[c]);
      // The transparency plane is the last one and goes to the thumbnail's alpha; it is never
      // inverted.
      if (alpha && c == total - 1) {
        thumb.SetAlphaTile(rect, buffer, int32_t(width), 1);
      } else {
        if (mode == 4) {
          // Planes have a row length of the full width, so the count is width times the rows in
          // this tile; the last band may have fewer rows than the others.
          const size_t n = size_t(width) * size_t(t.bottom - t.top);
          // Mode 4 samples are flipped in place before they are handed on: 0 becomes 255 and 30
          // becomes 225.
          for (size_t i = 0; i < n; ++i)
            buffer[i] = uint8_t(255 - buffer[i]);
        }
        thumb.SetChannelTile(int32_t(c), rect, buffer, int32_t(width), 1, false);
      }
    }
    // Checked once per tile, so a worker thread stops within one band of a halt. ReadFile lets
    // this exception through, while the main thread finishes its image.
    if (KelvraCommon::GlobalHaltSignal::fHalted.load() && !Tarvo::IsMainThread())
      throw Tarvo::CAbort(true, false);
  }
  // Runs after the loop, once the colour and alpha tiles of the whole image have been supplied.
  if (alpha)
    thumb.WhiteMatteTransparency();
  boost::shared_ptr<PixelData> data(new PixelData);
  data->kind = PixelData::kBlock;
  data->block = thumb.planes;
  result->data = data;
  result->path = Tarvo::CString();
  result->format = Pixels::kPlanar;
  // The size comes from the thumbnail's destination rectangle, since ThumbPixels may have scaled
  // the image below the source bounds.
  result->height = uint32_t(thumb.destRect.bottom - thumb.destRect.top);
  result->width = uint32_t(thumb.destRect.right - thumb.destRect.left);
  result->channels = int32_t(thumb.channels);
  result->rowBytes = uint32_t(thumb.rowBytes);
  result->colorSpace = mode;
  return true;
}

PixelsPtr TessalineLibFormatImp::ReadFile(const ZFileSpec& spec, long size,
                                          ThumbnailMetaInfo& info) {
  std::lock_guard<std::recursive_mutex> hold(LibraryLock());
  // Declared after the lock, so its destructor runs first and the library is idled while the lock
  // is still held.
  IdleOnExit idle;
  idle.active = false;
  try {
    bool recognised = false;
    // Declared before the image so that it is destroyed after it, as the image may still read rows
    // from the file.
    OpenedFile file;
    TovikKSQ::Image image = OpenImage(spec, false, recognised, file);
    if (!recognised)
      return PixelsPtr();
    idle.active = true;
    KSQIgnoreImageXMPRotation(image.Get());
    TovikKSQ::Pixels chosen;
    // Spot colours take precedence over the mode. Without them, a mode 7 document is shown through
    // its first alpha channel, and everything else through the normal composite.
    if (image.GetSpotColorCount() >= 1)
      chosen = image.GetSpotColorComposite();
    else if (image.GetCompositeImageMode() == 7)
      chosen = image.GetAlphaChannel(0).GetPixels();
    else
      chosen = image.GetComposite();
    const double resolution = chosen.GetAttributes().GetUnitReal("resolution", nullptr);
    // Taken from the full-size pixels before rendering, so the info reports the document's
    // dimensions and depth rather than the thumbnail's.
    const KSQBounds bounds = chosen.GetBounds();
    const int64_t width = bounds.right - bounds.left;
    const int64_t height = bounds.bottom - bounds.top;
    const long depth = chosen.GetDepth();
    TovikKSQ::ColorSpace space(chosen);
    const KSQImageMode mode = space.GetImageMode();

    // Cleared so that a document with no profile of its own does not report the one left by the
    // previous read on this thread.
    tLast.has = false;
    bool hasICC = false, working = false;
    KSQColorSpaceHasICCProfile(space.Get(), &hasICC);
    if (hasICC)
      KSQColorSpaceIsWorkingSpace(space.Get(), &working);
    const unsigned long long iccSize = hasICC ? space.GetICCProfileSize() : 0;
    // A profile is kept only when the document has one, it is not the library's working space, and
    // its size is not zero.
    if (hasICC && !working && iccSize) {
      ICCProfile icc;
      icc.block.reset(new Tarvo::CMemoryBlock(iccSize));
      space.GetICCProfile(icc.block->Data(), iccSize);
      tLast.profile = ColorProfile(icc);
      tLast.has = true;
    }
    PixelsPtr result = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
    // The request's size (the full image held to the read budget's
    // pixels when it asks for the whole, or for more than there is).
    if (size <= 0 || int64_t(size) >= std::max(width, height)) {
      const plat::budget::Extent fit = plat::budget::FitToRequest(uint64_t(width), uint64_t(height), 0);
      size = long(std::max(fit.width, fit.height));
    }
    if (!RenderImage(chosen, result, size))
      return PixelsPtr();
    // The info is filled only after rendering has succeeded, so a failed render does not leave
    // this document's facts beside a null result.
    info.backgroundColor = -1;
    info.imageHeight = int32_t(height);
    info.imageWidth = int32_t(width);
    info.bitsPerChannel = int32_t(int16_t(depth));
    info.colorMode = mode;
    info.metadataState = 1;
    info.orientation = 0;
    info.resolution = int32_t(ClampResolution(resolution));
    if (tLast.has)
      info.profileName = tLast.profile.GetDescription();
    if (info.wantMetadata) {
      KelvraKSQXMPStream xmp;
      image.GetXMPStream(xmp);
      // The empty final call ends the parse that the stream's writes left open; the packet is
      // copied only after it.
      xmp.Packet().ParseFromBuffer(nullptr, 0, 0);
      info.xmp = xmp.Packet();
    }
    return result;
  } catch (const Tarvo::CAbort&) {
    // An abort has to reach the caller as an abort. Other exceptions become a null result, the
    // same as an unreadable file.
    throw;
  } catch (...) {
    return PixelsPtr();
  }
}

// ---------------------------------------------------------------------------

FBFileFormatPtr TessalineLibFormat::Instance() {
  static const FBFileFormatPtr sInstance(new TessalineLibFormat);
  return sInstance;
}

void TessalineLibFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

void TessalineLibFormat::Startup() { EnsureStarted(); }

// Does nothing if the library was not started or has already been shut down, so a repeated call
// does not reach KSQShutdown twice.
void TessalineLibFormat::Shutdown() {
  if (sInitialized) {
    KSQShutdown();
    sInitialized = false;
  }
}

bool TessalineLibFormat::UpdateKSQColorDefaults() { return KSQSetColorSpaceDefaults(nullptr) == 0; }

TessalineLibFormat::TessalineLibFormat() : fImp(new TessalineLibFormatImp) {
  AddType(FourCharCode("HWKN"));
  AddType(FourCharCode("8BVQ"));
  AddType(FourCharCode("TIFF"));
  for (const char* e : {"VQD", "VQB", "HXE", "TIF", "TIFF"})
    AddExtension(Tarvo::CString(e));
}

TessalineLibFormat::~TessalineLibFormat() = default;

Tarvo::CString TessalineLibFormat::GetName() const {
  return Tarvo::CString("$$$/Kelvra/FileKind/VQD=Tessaline document").ConvertZString();
}

PixelsPtr TessalineLibFormat::ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  std::string extension = spec.GetExtension().UTF8String();
  // Lower-cases ASCII letters only, without regard to locale, so "VQD" and "vqd" take the same
  // branch.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  if (extension == "vqd" || extension == "vqb" || extension == "hxe") {
    PixelsPtr pixels = ReadVQDThumbnail(spec, 256, tLast.profile);
    // The reader fills the profile in place, and its validity decides whether HasColorProfile
    // reports one.
    tLast.has = tLast.profile.IsValid();
    return pixels;
  }
  std::pair<unsigned int, unsigned int> size(0, 0);
  short orientation = 0;
  PixelsPtr pixels = ExtractEXIFThumbnailFromTIFFFile(spec, size, orientation, false);
  if (pixels) {
    // Size and orientation are set only when a thumbnail was extracted; otherwise the caller's
    // info is left as it was.
    info.imageWidth = int32_t(size.first);
    info.imageHeight = int32_t(size.second);
    info.orientation = orientation;
  }
  return pixels;
}

PixelsPtr TessalineLibFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) {
  info.backgroundColor = -1;
  if (!EnsureStarted())
    return PixelsPtr();
  return fImp->ReadFile(spec, size, info);
}

bool TessalineLibFormat::GetExtraImageInfo(ZFileSpec& spec, unsigned long& width,
                                           unsigned long& height, Tarvo::CString& profileName,
                                           ColorSpace& mode, long& bitsPerChannel,
                                           long& resolution) {
  // The outputs are reset before the first return, so a library that cannot start or an
  // unrecognised file does not leave the caller's old values in place.
  width = height = 0;
  profileName = Tarvo::CString();
  mode = kColorSpaceNone;
  bitsPerChannel = 0;
  resolution = 0;
  if (!EnsureStarted())
    return false;
  std::lock_guard<std::recursive_mutex> hold(LibraryLock());
  IdleOnExit idle;
  idle.active = false;
  try {
    bool recognised = false;
    OpenedFile file;
    TovikKSQ::Image image = OpenImage(spec, true, recognised, file);
    if (!recognised)
      return false;
    idle.active = true;
    TovikKSQ::Pixels composite = image.GetComposite();
    bitsPerChannel = composite.GetDepth();
    TovikKSQ::ColorSpace space(composite);
    mode = ColorSpace(space.GetImageMode());
    resolution =
        long(ClampResolution(composite.GetAttributes().GetUnitReal("resolution", nullptr)));
    const unsigned long long iccSize = space.GetICCProfileSize();
    // A zero size means there is no profile to name, and profileName stays empty.
    if (iccSize) {
      ICCProfile icc;
      icc.block.reset(new Tarvo::CMemoryBlock(iccSize));
      space.GetICCProfile(icc.block->Data(), iccSize);
      profileName = ColorProfile(icc).GetDescription();
    }
    return true;
  } catch (...) {
    // Switched on here as well, so the library's memory is idled even when the exception came from
    // opening the document, before the flag was set.
    idle.active = true;
    return false;
  }
}

bool TessalineLibFormat::HasColorProfile() { return tLast.has; }

void TessalineLibFormat::GetColorProfile(ColorProfile& profile) {
  // Without a profile the caller's object is left unchanged, so test HasColorProfile on the same
  // thread first.
  if (HasColorProfile())
    profile = tLast.profile;
}

// The result is 0 whether or not a packet was read. The packet is assigned as the last step of the
// read, so after an earlier failure it still holds what the caller passed in.
int32_t TessalineLibFormat::DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& packet,
                                            bool&) {
  if (!EnsureStarted())
    return 0;
  std::lock_guard<std::recursive_mutex> hold(LibraryLock());
  try {
    Tarvo::CString path;
    spec.GetFullPath(path, true, false, false);
    const std::string utf8 = path.UTF8String();
    TovikKSQ::Image image{TovikKSQ::String(utf8.c_str())};
    KelvraKSQXMPStream xmp;
    image.GetXMPStream(xmp);
    xmp.Packet().ParseFromBuffer(nullptr, 0, 0);
    packet = xmp.Packet();
  } catch (...) {
  }
  // Placed after the try block so that it runs on success and failure alike, when the image has
  // already been destroyed and the lock is still held.
  KSQIdleVM();
  return 0;
}

} // namespace Velmira
