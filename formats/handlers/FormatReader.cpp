//===- formats/handlers/FormatReader.cpp - Drafts, proofs and fall-backs --===//

#include <cstring>

#include "common/ZFileInformation.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/PicturePixels.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/PixelStreams.h"
#include "formats/pixels/Resize.h"
#include "framework/files/CContainer.h"
#include "framework/files/CFilePort.h"
#include "framework/files/CVolEntry.h"
#include "framework/files/ResourceFork.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"
#include "platform/budget/ReadBudget.h"
#include "platform/xmp/XMPTypes.h"

namespace Velmira {

namespace {

// The long side a draft is asked for: drafts are small embedded pictures,
// made at about the size of a thumbnail.
constexpr uint32_t kDraftRequestSize = 256;

/// The budget of a proof read of `size` (0 and sizes past any picture ask
/// for the full image).
plat::budget::Request ProofRequest(unsigned long size) {
  plat::budget::Request request;
  // The range test comes before the cast, so a wide value cannot wrap into a small one: 1024 stays
  // 1024, while 70000 becomes 0.
  request.size = size > 0 && size <= 65535 ? uint32_t(size) : 0;
  return request;
}

// A picture file larger than this is not read.
constexpr uint64_t kMaxPictureFileBytes = 256ull << 20;

// Entries are lower case and have no dot, because MakeProofFromFile compares them with a
// lowercased extension.
constexpr const char* kMovieExtensions[] = {"mov", "avi", "vfw", "3gp", "3gpp", "3g2", "amc",  "vmf", "wmv", "mpg",
                                            "mpe", "mpa", "mp4", "rm",  "dv",   "mpeg", "h263", "avc", "qt",  "h264"};

// An empty pointer counts as no area, so callers can test a read's result without a null check of
// their own.
bool HasArea(const PixelsPtr& p) { return p && p->width != 0 && p->height != 0; }

/// Rethrows a user cancel or an out-of-memory error as a copy; swallows
/// everything else.
void PassOnCancelAndMemory() {
  // Call this only from inside a catch block: the bare throw picks up the exception being handled,
  // and with none active it would end the program. When it returns, the error was swallowed and
  // the caller carries on after its own catch.
  try {
    throw;
  } catch (const Tarvo::CAbort& abort) {
    throw Tarvo::CAbort(abort);
  } catch (const Tarvo::CSystemError& error) {
    if (error.Code() == -108)
      throw Tarvo::CSystemError(error);
  } catch (...) {
  }
}

// Without a profile from the handler the result is a default-constructed one, which callers sort
// out through IsValid and IsNullProfile. Both proof readers ask for it after ReadFile.
ColorProfile HandlerProfile(FBFileFormat* handler) {
  ColorProfile profile;
  if (handler->HasColorProfile())
    handler->GetColorProfile(profile);
  return profile;
}

bool IsRawHandler(FBFileFormat* handler) { return handler && handler == GloamFormat::Instance(); }

// The casts keep the shifts unsigned, as a first byte of 0x80 or more would otherwise reach the
// sign bit of int. Bytes 00 00 01 02 give 258.
uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The handle stays the caller's to dispose of; a null handle gives an empty pointer.
PixelsPtr PixelsFromHandle(plat::Handle picture) {
  PixelsPtr pixels;
  if (picture)
    pixels = MakePixelsFromPicture(*picture, plat::GetHandleSize(picture));
  return pixels;
}

// The picture after the 512-byte header of a picture file.
PixelsPtr ReadPictureFile(const ZFileSpec& spec) {
  Tarvo::CFile file;
  if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
    return PixelsPtr();
  std::vector<uint8_t> bytes;
  try {
    Tarvo::CFilePort port(file, Tarvo::kFileRead, Tarvo::kDataFork);
    const uint64_t length = port.GetLength();
    // The first test also guards the subtraction, which is unsigned and would wrap for a file
    // shorter than the header. A file of 513 bytes passes with one byte of picture data.
    if (length <= 512 || length - 512 > kMaxPictureFileBytes)
      return PixelsPtr();
    bytes.resize(std::size_t(length - 512));
    port.ReadAt(bytes.data(), (unsigned long)bytes.size(), 512);
  } catch (const Tarvo::CSystemError& error) {
    // Only the out-of-memory code leaves here as an error. A user cancel is not caught at all, so
    // it reaches the caller's handler directly.
    if (error.Code() == -108)
      throw;
    return PixelsPtr(); // a file that cannot be opened or read gives no pixels
  }
  return MakePixelsFromPicture(bytes.data(), bytes.size());
}

// The picture that the file's 'pnot' preview resource names.
PixelsPtr ReadPreviewResource(const ZFileSpec& spec) {
  plat::fs::Ref ref;
  if (spec.AsFSRef(ref) != 0)
    return PixelsPtr();
  plat::Handle pnot = ReadResource(&ref, FourCharCode("pnot"), 0);
  plat::Handle picture = nullptr;
  PixelsPtr pixels;
  // Both handles are raw, so they are released by hand on the normal path and on the throwing one.
  // They are declared before the try so that the catch block can reach them.
  try {
    // The fields used are the type in bytes 6 to 9 and the resource number in bytes 10 and 11,
    // hence at least 12 bytes.
    if (pnot && plat::GetHandleSize(pnot) >= 12) {
      const auto* p = reinterpret_cast<const uint8_t*>(*pnot);
      if (ReadBE32(p + 6) == FourCharCode("PICT")) {
        // Resource numbers are signed 16-bit values: bytes FF 80 mean -128, not 65408.
        const int16_t id = int16_t(p[10] << 8 | p[11]);
        picture = ReadResource(&ref, FourCharCode("PICT"), id);
        pixels = PixelsFromHandle(picture);
      }
    }
  } catch (...) {
    plat::DisposeHandle(picture);
    plat::DisposeHandle(pnot);
    throw;
  }
  plat::DisposeHandle(picture);
  plat::DisposeHandle(pnot);
  return pixels;
}

} // namespace

// --- Colour --------------------------------------------------------------------------

void ConvertPixelsToRGB(Pixels& pixels, const ColorProfile& source, const ColorProfile& destination) {
  // The colour space and layout choose one transform below. The result is chunky RGB with four
  // bytes per pixel, except where an early return leaves the samples and their layout as they
  // were.
  const int32_t mode = pixels.colorSpace;
  // With equal profiles the samples are already right, so only the flag changes; planar or
  // three-channel pixels keep their layout.
  if (mode == kRGB && source == destination) {
    pixels.colorManaged = true;
    return;
  }
  const uint8_t* base = pixels.Base();
  if (!base || pixels.width == 0 || pixels.height == 0)
    return;
  const uint32_t w = pixels.width, h = pixels.height, rowBytes = pixels.rowBytes;
  const bool planar = pixels.format == Pixels::kPlanar, chunky = pixels.format == Pixels::kChunky;
  const int32_t channels = pixels.channels;
  // The buffer must hold what its geometry says before anything reads it.
  const uint64_t need = planar ? uint64_t(rowBytes) * h * uint64_t(std::max(channels, 0)) : uint64_t(rowBytes) * h;
  // Only a memory block can state its size here. For other storage the needed size stands in, and
  // the comparison below then has no effect.
  const uint64_t have = pixels.data && pixels.data->kind == PixelData::kBlock && pixels.data->block
                            ? pixels.data->block->Size()
                            : need;
  // Besides the total, each row must hold its samples: at width 100, chunky rows of 3 channels
  // need 300 bytes and planar rows 100. Pixels that fail are left unconverted and not marked as
  // managed.
  if (need > have || (chunky && uint64_t(rowBytes) < uint64_t(w) * uint64_t(std::max(channels, 0))) ||
      (planar && rowBytes < w))
    return;

  const uint64_t newRowBytes = uint64_t(w) * 4;
  // The block stays empty unless newBuffer runs. That is how the code after the transform tells a
  // new buffer from a conversion done in place, which only chunky four-channel pixels get.
  boost::shared_ptr<Tarvo::CMemoryBlock> block;
  auto newBuffer = [&] {
    block.reset(new Tarvo::CMemoryBlock((unsigned long)(newRowBytes * h)));
    return static_cast<uint8_t*>(block->Data());
  };
  ColorTransform transform(source, destination, false);
  int32_t err = 0;
  bool converted = true;
  if ((mode == kRGB || mode == kLab) && (planar || chunky)) {
    const uint32_t space = mode == kRGB ? FourCharCode("RGB ") : FourCharCode("Lab ");
    if (planar && channels == 3)
      err = transform.Planar3ToChunky4(base, newBuffer(), h, rowBytes, w, h, uint32_t(newRowBytes), space, 8);
    else if (planar && channels == 4)
      err = transform.Planar4ToChunky4(base, newBuffer(), h, rowBytes, w, h, uint32_t(newRowBytes), space, 8);
    else if (chunky && channels == 3)
      err = transform.Chunky3ToChunky4(base, newBuffer(), rowBytes, w, h, uint32_t(newRowBytes), space, 8);
    else if (chunky && channels == 4)
      err = transform.Chunky4ToChunky4(base, pixels.Base(), rowBytes, w, h, rowBytes, space, 8);
    else
      converted = false;
  } else if (mode == kCMYK && channels == 4 && (planar || chunky)) {
    if (planar)
      err = transform.Planar4ToChunky4(base, newBuffer(), h, rowBytes, w, h, uint32_t(newRowBytes),
                                       FourCharCode("CMYK"), 8);
    else
      err = transform.Chunky4ToChunky4(base, pixels.Base(), rowBytes, w, h, rowBytes, FourCharCode("CMYK"), 8);
  } else if (mode == kGrayscale && channels >= 1 && (planar || chunky)) {
    // One grey sample per pixel: a plane, or chunky rows of one channel.
    if (chunky && channels != 1)
      converted = false;
    else
      err = transform.GrayToChunky4(base, newBuffer(), h, rowBytes, w, h, uint32_t(newRowBytes),
                                    FourCharCode("GRAY"), 8);
  } else {
    converted = false;
  }
  // Leaving before the fields are rewritten keeps an unsupported combination, such as RGB with two
  // channels, labelled as what it still is.
  if (!converted)
    return;
  // An error throws before the new block is attached, so the pixels still own their old buffer and
  // description.
  YCXThrowIfError(err);
  // Buffer and row length change together. After an in-place conversion both stay, including any
  // padding at the row ends.
  if (block) {
    pixels.SetPixelsAsMemoryBlock(block, true);
    pixels.rowBytes = uint32_t(newRowBytes);
  }
  pixels.colorSpace = kRGB;
  pixels.format = Pixels::kChunky;
  pixels.colorManaged = true;
  pixels.channels = 4;
  // The kernel comes from a table of untyped entries, and the cast borrows its signature from the
  // reference function, so the two must agree. The call asks for Base() again because the earlier
  // base pointer may belong to the replaced buffer. It passes step 4 and value 255, starting at
  // the first byte of the first pixel.
  auto stepSet = reinterpret_cast<decltype(&RefBNStepSetRect)>(BNMemory[kBNStepSetRect]);
  stepSet(pixels.Base(), int32_t(h), int32_t(w), int32_t(pixels.rowBytes), 4, 255);
}

// --- Drafts and proofs ------------------------------------------------------------------

PixelsPtr FBFormatReader::ReadDraft(FBFileFormat* handler, const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  plat::budget::Request request;
  request.size = kDraftRequestSize;
  // The budget holds for as long as this object lives, so it must be created before the handler
  // reads.
  const plat::budget::Scope budget(request);
  // Any failure, a user cancel included, counts as having no draft; ReadProof differs in passing
  // cancels and memory errors on.
  try {
    if (handler && handler->CanGenerateDraftThumbnail())
      return handler->ReadDraftThumbnail(spec, info);
  } catch (...) {
  }
  return PixelsPtr();
}

// Reads, shrinks or enlarges to the size asked for, then converts to the default RGB profile where
// needed. The handler must not be null.
PixelsPtr FBFormatReader::ReadProof(FBFileFormat* handler, const ZFileSpec& spec, unsigned long size,
                                    ThumbnailMetaInfo& info) {
  const plat::budget::Scope budget(ProofRequest(size));
  PixelsPtr pixels;
  try {
    info.backgroundColor = -1;
    pixels = handler->ReadFile(spec, long(size), info);
    if (!pixels)
      return PixelsPtr();
    // Size 0 keeps the picture as read, and so does a resize that returns nothing. Resizing comes
    // first, so the colour conversion works on the resized picture.
    if (PixelsPtr resized = size ? pixels->Resize(uint32_t(size), kBicubic) : PixelsPtr())
      pixels = resized;
    ColorProfile profile = HandlerProfile(handler);
    bool valid = profile.IsValid();
    const int32_t mode = pixels->colorSpace;
    // Pixels of the raw handler are taken as managed already, so its RGB skips the conversion
    // below and no profile name is recorded.
    if (IsRawHandler(handler)) {
      pixels->colorManaged = true;
    } else {
      if (valid) {
        const Tarvo::CString description = profile.GetDescription();
        if (!description.IsEmpty()) {
          info.xmp.SetProperty(kXMP_NS_Tessaline, "ICCProfile", description.UTF8String());
          // Only state 0 moves to 1; another state set by the read is kept.
          if (info.metadataState == 0)
            info.metadataState = 1;
        }
      }
      // Untagged RGB from the JPEG handler is taken to be in the working RGB space. Untagged RGB
      // from other handlers keeps valid false and is returned unconverted.
      if (!valid && !pixels->colorManaged && mode == kRGB && handler == FBJPEGFormat::Instance().get()) {
        profile = ColorState::ConstInstance()->GetWorkingRGBProfile();
        valid = true;
      }
    }
    // Lab, CMYK and grey must be converted whatever the flags say, since the result is to be RGB.
    // RGB is converted only when it is not yet managed and a source profile is known.
    if (mode == kLab || mode == kCMYK || mode == kGrayscale || (!pixels->colorManaged && valid)) {
      if (profile.IsNullProfile()) {
        boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
        if (mode == kLab)
          profile = state->GetWorkingLabProfile();
        else if (mode == kCMYK)
          profile = state->GetWorkingCMYKProfile();
        else if (mode == kGrayscale)
          profile = state->GetWorkingGrayProfile();
      }
      ConvertPixelsToRGB(*pixels, profile, ColorProfile::GetDefaultRGBProfile());
    }
  } catch (...) {
    // If the read itself failed, pixels is still empty. If a later step failed, the picture read
    // so far is returned, possibly without its colour conversion.
    PassOnCancelAndMemory();
  }
  return pixels;
}

// Unlike ReadProof, this leaves the samples in their own colour space and attaches the profile
// that describes them; Lab is the exception and is converted. The size goes to the budget and the
// handler only, with no resize afterwards.
PixelsPtr FBFormatReader::ReadProofPreserveProfile(FBFileFormat* handler, const ZFileSpec& spec,
                                                   unsigned long size) {
  const plat::budget::Scope budget(ProofRequest(size));
  PixelsPtr pixels;
  try {
    // The handler needs a record to fill, but this one is dropped on return, so callers get no
    // metadata from this path.
    ThumbnailMetaInfo record;
    pixels = handler->ReadFile(spec, long(size), record);
    if (!pixels)
      return PixelsPtr();
    ColorProfile profile = HandlerProfile(handler);
    if (IsRawHandler(handler))
      pixels->colorManaged = true;
    const bool known = profile.IsValid() || pixels->colorManaged;
    const int32_t mode = pixels->colorSpace;
    boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
    if (mode == kLab) {
      // Pixels can be known merely by being marked as managed while the handler gave no profile,
      // and the conversion still needs a source, hence the second test.
      if (!known || profile.IsNullProfile())
        profile = state->GetWorkingLabProfile();
      const ColorProfile destination = ColorProfile::GetTovikRGBProfile();
      ConvertPixelsToRGB(*pixels, profile, destination);
      // The converted pixels carry the profile that describes them.
      pixels->profile = destination;
      return pixels;
    }
    if (!known) {
      if (mode == kRGB)
        profile = state->GetWorkingRGBProfile();
      else if (mode == kCMYK)
        profile = state->GetWorkingCMYKProfile();
      else if (mode == kGrayscale)
        profile = state->GetWorkingGrayProfile();
    }
    // Managed pixels carry an empty profile; others carry the handler's own or the working one
    // chosen above.
    pixels->profile = pixels->colorManaged ? ColorProfile() : profile;
  } catch (...) {
    PassOnCancelAndMemory();
  }
  return pixels;
}

// Never lets an exception out: an unsuitable handler, a failed read and a picture without area all
// give an empty pointer.
PixelsPtr MakeDraftFromFile(FBFileFormat* handler, const ZFileSpec& spec, ThumbnailMetaInfo& info) {
  try {
    if (!handler)
      handler = FileFormatManager::GetBestFormatForFile(spec, false, false, nullptr);
    if (!handler || handler == FBNullFileFormat::Instance().get() || handler == FBUnknownFileFormat::Instance().get())
      return PixelsPtr();
    PixelsPtr pixels = FBFormatReader::ReadDraft(handler, spec, info);
    return HasArea(pixels) ? pixels : PixelsPtr();
  } catch (...) {
    return PixelsPtr();
  }
}

PixelsPtr MakeProofFromFile(FBFileFormat* handler, const ZFileSpec& spec, unsigned long size,
                            ThumbnailMetaInfo& info, bool& isMovie, bool preserveProfile) {
  // Set before the first return, so the caller's flag is defined on every path; only the movie
  // test below turns it on.
  isMovie = false;
  if (handler && handler == FBNullFileFormat::Instance().get()) {
    info.backgroundColor = -1;
    return PixelsPtr();
  }
  if (!handler)
    handler = FileFormatManager::GetBestFormatForFile(spec, false, false, nullptr);
  // For a handler other than the unknown format the answer is final: an empty read does not go on
  // to the fall-backs below.
  if (handler != FBUnknownFileFormat::Instance().get()) {
    info.backgroundColor = -1;
    PixelsPtr pixels = preserveProfile ? FBFormatReader::ReadProofPreserveProfile(handler, spec, size)
                                       : FBFormatReader::ReadProof(handler, spec, size, info);
    return HasArea(pixels) ? pixels : PixelsPtr();
  }

  // The readers above set up their own budgets; the fall-backs do not, so this one covers them.
  const plat::budget::Scope budget(ProofRequest(size));
  PixelsPtr pixels;
  try {
    Tarvo::CString extension = spec.GetExtension();
    extension.SetLowercaseASCII();
    ZFileInformation information(spec);
    const unsigned long type = information.GetFileType();
    if (type == FourCharCode("PICT") || extension.EqualsASCII("pct") || extension.EqualsASCII("pict"))
      pixels = ReadPictureFile(spec);
    // A picture file that gave nothing usable still goes through the movie test and then the
    // preview resource.
    if (!HasArea(pixels)) {
      pixels.reset();
      bool movie = type == FourCharCode("MooV");
      for (const char* name : kMovieExtensions)
        movie = movie || extension.EqualsASCII(name);
      // A movie returns without pixels and without trying the preview resource; the flag tells the
      // caller why the result is empty.
      if (movie) {
        isMovie = true;
        return PixelsPtr();
      }
      pixels = ReadPreviewResource(spec);
    }
  } catch (...) {
    PassOnCancelAndMemory();
  }
  return HasArea(pixels) ? pixels : PixelsPtr();
}

PixelsPtr MakeFromQuickTime(const ZFileSpec& spec, long size) {
  // A negative size must not be cast to unsigned, so it asks for the full image as 0 does. The
  // poster-frame call still gets the original value.
  const plat::budget::Scope budget(ProofRequest(size > 0 ? (unsigned long)size : 0));
  if (!IsQuickTimeAvailable())
    return PixelsPtr();
  Tarvo::CVolEntry* entry = nullptr;
  if (CreateCVolEntryFromZFileSpec(spec, &entry, false) != 0 || !entry)
    return PixelsPtr();
  // From here the entry is deleted on each way out, while the picture handle still needs its
  // explicit disposal.
  std::unique_ptr<Tarvo::CVolEntry> owner(entry);
  plat::Handle picture = GetPosterFrameFromQuickTime(*entry, size);
  PixelsPtr pixels;
  try {
    pixels = PixelsFromHandle(picture);
  } catch (...) {
    // The handle goes first, because the next call may throw and skip whatever follows it.
    plat::DisposeHandle(picture);
    PassOnCancelAndMemory();
    return PixelsPtr();
  }
  plat::DisposeHandle(picture);
  return pixels;
}

} // namespace Velmira
