//===- scripting/model/BitmapData.cpp - The script class "BitmapData" ----===//

#include "scripting/model/BitmapData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/ZFileSpec.h"
#include "core/extensions/CorePreferences.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"
#include "framework/drawing/CPNGDecoder.h"
#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CException.h"
#include "scripting/host/Color.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Velmira::Pixels;

namespace {

// Scripts make and work on one shared pixel buffer through this class. Files, streams, sizes and
// program buffers all end in fPixels, mostly through Adopt, which drops a buffer without memory
// and derives fTransparent from its channels. GetMember and CallMember dispatch on four-character
// ids; the operations that yield a new picture wrap it in a new BitmapData and leave this one's
// buffer as it was. Scripts name raw buffers by PixelHandles numbers, which are resolved and
// checked for size before a byte is read. Status codes are returned to the caller, while ExportTo
// throws its disk and memory errors as script errors.
constexpr uint32_t kMethod = 0x10065;
constexpr uint32_t kMethodHidden = 0x100e5;
constexpr uint32_t kProperty = 0x10061;

// The ids here are the ones GetMember and CallMember switch on, so a member added to the table
// also needs its case there, else it answers kNotServed. The null entry closes the table and must
// stay last.
const NbCore::LivePropertyInfo kBitmapMembers[] = {
    {"height", MemberID("hght"), kProperty, "Number"},
    {"pointer", MemberID("ptr "), kProperty, "Number"},
    {"rectangle", MemberID("rect"), kProperty, "Array"},
    {"rowBytes", MemberID("rbyt"), kProperty, "Number"},
    {"transparent", MemberID("tran"), kProperty, "Boolean"},
    {"width", MemberID("wide"), kProperty, "Number"},
    {"channelCount", MemberID("ccnt"), kProperty, "Number"},
    {"colorSpace", MemberID("cspc"), kProperty, "Number"},
    {"checksum", MemberID("adlr"), kProperty, "Number"},
    {"clone", MemberID("dupe"), kMethod, "Object"},
    {"draw", MemberID("draw"), kMethodHidden, "undefined, source:Object, x:Number, y:Number"},
    {"dispose", MemberID("ciao"), kMethod, "undefined"},
    {"exportTo", MemberID("expo"), kMethod, "undefined, dest:File, options:Number"},
    {"fillRect", MemberID("frec"), kMethodHidden, "undefined, rect:Array, color:Object"},
    {"getPixel", MemberID("gpix"), kMethod, "Number, x:Number, y:Number"},
    {"getPixel32", MemberID("gp32"), kMethod, "Number, x:Number, y:Number"},
    {"loadFromJpegStream", MemberID("ldjp"), kMethod, "undefined, data:Number, dataSize: Number"},
    {"loadFromPngStream", MemberID("ldpn"), kMethod, "undefined, data:Number, dataSize: Number"},
    {"testLoadFromStream", MemberID("ldqe"), kMethodHidden, "undefined, source:File, streamType: string"},
    {"resize", MemberID("size"), kMethod, "undefined,dimension:Number, resizeQuality:string"},
    {"rotate", MemberID("rota"), kMethod, "Object,angleInDegrees:Number"},
    {"scroll", MemberID("scrl"), kMethodHidden, "undefined"},
    {"setPixel", MemberID("spix"), kMethod, "undefined, x:Number, y:Number, color:Object"},
    {"setPixel32", MemberID("sp32"), kMethod, "undefined, x:Number, y:Number, color:Object"},
    {"compareTo", MemberID("cxqe"), kMethodHidden, "undefined, another:Object, compareOnly:Boolean"},
    {nullptr, 0, 0, nullptr},
};

// Largest width or height that MakeOfSize accepts. At 32768 by 32768 the fill covers 2^30
// four-byte words when rows have no padding, which still fits the int32_t count it passes on.
constexpr uint32_t kMaxSide = 32768;
// ExportTo both throws this code and catches it again, to turn it into the out-of-disk message for
// the script.
constexpr int32_t kSystemOutOfDisk = 52;

/// Colour space codes as scripts read them.
constexpr uint32_t kGrayCode = 0x67726179; // 'gray'
constexpr uint32_t kCMYKCode = 0x636d796b; // 'cmyk'
constexpr uint32_t kRGBCode = 0x72676220;  // 'rgb '

/// A script number or the first entry of a two-entry array; 0 otherwise.
uint32_t VariantToAddress(const Variant& value) {
  if (value.getType() == Variant::kNumber) {
    return value.getUnsigned();
  }
  Array items;
  // Arrays of another length fall through to 0. PixelHandles gives no buffer the handle 0, so the
  // callers read it as "no buffer named".
  if (value.getArray(items) && items.length() == 2) {
    return items[0].getUnsigned();
  }
  return 0;
}

// Best effort: when the conversion throws or yields nothing, the buffer comes back in the layout
// it had, and an empty reference stays empty. Callers therefore still have to test the result and
// its Base().
PixelsRef Interleaved(const PixelsRef& pixels) {
  if (!pixels) {
    return pixels;
  }
  try {
    if (PixelsRef chunky = pixels->ConvertToChunky()) {
      return chunky;
    }
  } catch (...) {
  }
  return pixels;
}

/// Bytes of the samples as the checksum and the handles count them.
uint64_t SampleBytes(const Pixels& p) {
  // The product is taken in 64 bits because 131072 bytes a row times 32768 rows is 2^32, which
  // would wrap to 0 in 32. An interleaved row already holds all channels; otherwise each channel
  // has a plane of its own, so 3 channels of 100 by 50 bytes count 15000. A negative channel count
  // is raised to 0 before the cast, which would make it huge.
  const uint64_t plane = uint64_t(p.rowBytes) * p.height;
  return p.format == Pixels::kChunky ? plane : plane * uint64_t(std::max(p.channels, 0));
}

// False means the file could not be opened or reading broke off. An empty file is a success with
// no bytes, so callers that need content must test for that themselves.
bool ReadWholeFile(const Tarvo::CString& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path.UTF8String(), std::ios::binary);
  if (!in) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void FillContainer(Tarvo::CMemoryContainer& container, const uint8_t* bytes, uint64_t count) {
  if (count) {
    container.Put(bytes, static_cast<unsigned long>(count));
  }
  // Rewinds so that a decoder starts at the first byte. This also runs when there was nothing to
  // put in.
  container.SetReadPosition(0);
}

/// Copy of the buffer flattened over white (the alpha bytes left at 0, or
/// at 255 for a grey pixel that had none); throws the memory-full error.
PixelsRef FlattenOverWhite(const PixelsRef& source) {
  PixelsRef copy;
  try {
    // Works on a copy because the source is the bitmap's live buffer, which other objects may
    // share; blending in place would change the picture they show.
    copy = Pixels::Make(source);
  } catch (...) {
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  }
  if (!copy || !copy->Base()) {
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  }
  const int32_t channels = copy->channels;
  if (copy->format != Pixels::kChunky || (channels != 2 && channels != 4)) {
    return copy;
  }
  // Blends one sample c with white at alpha a, dividing by 255 with rounding through shifts
  // instead of a division. Black at a = 128: x = 255 * 128 + 128 = 32768, x + (x >> 8) = 32896,
  // shifted down 128, so the result is 127.
  auto blend = [](uint32_t c, uint32_t a) {
    const uint32_t x = (255 - c) * a + 128;
    return static_cast<uint8_t>(255 - ((x + (x >> 8)) >> 8));
  };
  for (uint32_t y = 0; y < copy->height; ++y) {
    uint8_t* p = copy->Base() + uint64_t(y) * copy->rowBytes;
    for (uint32_t x = 0; x < copy->width; ++x, p += channels) {
      const uint32_t a = p[0];
      if (a == 255) {
        continue;
      }
      for (int32_t c = 1; c < channels; ++c) {
        // Alpha 0 gives plain white, which is also what blend would compute; the test only spares
        // the arithmetic.
        p[c] = a == 0 ? 255 : blend(p[c], a);
      }
      p[0] = channels == 2 && a == 0 ? 255 : 0;
    }
  }
  return copy;
}

/// Writes bytes to a temporary file beside path and renames it over path,
/// so a failed write leaves the old file. -1 when the temporary file cannot
/// be made, 1 when writing it failed, 0 when done.
int32_t ReplaceFile(const std::string& path, const void* bytes, std::size_t count) {
  // The temporary file lies in the same directory as the target so that rename stays within one
  // file system and swaps the file in a single step. mkstemp replaces the X characters in the
  // string itself, so temp then holds the real name.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return -1;
  }
  ::fchmod(fd, 0644);
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::size_t left = count;
  bool ok = true;
  while (left && ok) {
    // write may take fewer bytes than asked, so the loop moves on by what was taken. An
    // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
    // spinning without progress.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ok = n > 0;
    if (ok) {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  // The data is forced to disk before the rename, so the new name does not come to stand for
  // contents that were not yet written.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after a failed
  // write; its own failure counts too, since some write errors show only there.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 1;
  }
  return 0;
}

} // namespace

// Handles --------------------------------------------------------------------------------------

namespace PixelHandles {
namespace {

// Two maps kept in step: handle to buffer, and buffer address to handle. The buffers are held
// weakly, so a handle given to a script does not keep pixels alive.
struct Table {
  uint32_t next = 1;
  std::map<uint32_t, boost::weak_ptr<Pixels>> byHandle;
  std::map<const Pixels*, uint32_t> byBuffer;

  // Drops the handles whose buffers are gone, together with their address entries. The inner scan
  // searches by handle because an expired reference no longer tells its address.
  void Prune() {
    for (auto it = byHandle.begin(); it != byHandle.end();) {
      if (it->second.expired()) {
        for (auto b = byBuffer.begin(); b != byBuffer.end(); ++b) {
          if (b->second == it->first) {
            byBuffer.erase(b);
            break;
          }
        }
        it = byHandle.erase(it);
      } else {
        ++it;
      }
    }
  }
};

Table& TheTable() {
  static Table table;
  return table;
}

} // namespace

uint32_t HandleOf(const PixelsRef& pixels) {
  if (!pixels) {
    return 0;
  }
  Table& table = TheTable();
  const auto found = table.byBuffer.find(pixels.get());
  if (found != table.byBuffer.end()) {
    const auto live = table.byHandle.find(found->second);
    // A match on the address alone is not enough: a new buffer may be allocated where a dead one
    // lay. The old weak reference then locks to nothing, differs from pixels, and the buffer gets
    // a handle of its own instead of the dead one's.
    if (live != table.byHandle.end() && live->second.lock() == pixels) {
      return found->second;
    }
  }
  table.Prune();
  uint32_t handle = table.next++;
  // After 0xFFFFFFFF the counter wraps to 0, which stands for "no buffer", so that value is
  // skipped and 1 comes next.
  if (handle == 0) {
    handle = table.next++;
  }
  table.byHandle[handle] = pixels;
  table.byBuffer[pixels.get()] = handle;
  return handle;
}

// The returned reference owns a share, so the buffer stays alive for as long as the caller holds
// it, even if the script disposes of its bitmap meanwhile.
PixelsRef Resolve(uint32_t handle) {
  Table& table = TheTable();
  const auto found = table.byHandle.find(handle);
  return found == table.byHandle.end() ? PixelsRef() : found->second.lock();
}

} // namespace PixelHandles

// Decoding ---------------------------------------------------------------------------------------

PixelsRef DecodePng(Tarvo::CContainer& container) {
  std::unique_ptr<Tarvo::CMemoryPixmap> pixmap;
  try {
    // Reading starts at the front wherever the container was left. Each failure, thrown or
    // returned, ends as an empty reference, so callers need no handler of their own.
    container.SetReadPosition(0);
    Tarvo::CPNGDecoder decoder;
    pixmap.reset(decoder.ContainerToPixmap(container));
    if (!pixmap) {
      return PixelsRef();
    }
    PixelsRef pixels = Pixels::FromPNGPixmap(pixmap.get());
    if (!pixels || !pixels->Base()) {
      return PixelsRef();
    }
    return pixels;
  } catch (...) {
    return PixelsRef();
  }
}

Tarvo::CString ScriptPathOf(const Variant& value) {
  if (value.getType() == Variant::kFile) {
    return ToCString(value.getFilePath());
  }
  if (value.getType() == Variant::kScriptObject) {
    // Without an engine, or when the object has no fsName, the code falls through to the object's
    // plain text form.
    if (RiReravi::Engine* engine = GetScriptEngine()) {
      Variant fsName;
      if (engine->getProperty(value, Variant(NbCore::String("fsName")), fsName, 0) && !fsName.isUndefined()) {
        return VariantToCString(fsName);
      }
    }
  }
  return VariantToCString(value);
}

// The class --------------------------------------------------------------------------------------

BitmapData::BitmapData() : ScriptClass("BitmapData", kBitmapMembers) {}

// The conversions may throw, and a constructor has no status to return, so failures fall back to
// the caller's own buffer. A null reference leaves the bitmap empty.
BitmapData::BitmapData(const PixelsRef& pixels) : ScriptClass("BitmapData", kBitmapMembers) {
  if (pixels) {
    PixelsRef adopted;
    try {
      adopted = pixels->ConvertToChunky();
      if (!adopted) {
        adopted = pixels->CreateInMemoryPixels(false, nullptr);
      }
    } catch (...) {
      adopted.reset();
    }
    Adopt(adopted ? adopted : pixels);
  }
}

BitmapData::~BitmapData() = default;

void BitmapData::Adopt(const PixelsRef& pixels) {
  // A buffer object without memory behind it is stored as empty, so the other methods can take a
  // set fPixels to mean readable samples.
  fPixels = pixels && pixels->Base() ? pixels : PixelsRef();
  ApplyTransparencyRule();
}

// Two channels are read as grey with alpha, four as alpha with RGB; four CMYK channels are all
// ink, so they are opaque. With no buffer the flag keeps its former value.
void BitmapData::ApplyTransparencyRule() {
  if (fPixels) {
    fTransparent = fPixels->channels == 2 || (fPixels->channels == 4 && fPixels->colorSpace == Velmira::kRGB);
  }
}

bool BitmapData::GetPixel(int32_t x, int32_t y, uint32_t& value) const {
  return fPixels && fPixels->GetPixelValue(x, y, value);
}

int32_t BitmapData::initialize(const Array& args, NbCore::Error*) {
  const uint32_t n = args.length();
  if (n == 0) {
    fPixels.reset();
    return 0;
  }
  fTransparent = true;
  // A second argument decides the route by its type: a path and a Boolean load a file, while two
  // numbers are a width and a height and go on to MakeOfSize.
  if (n == 1 || (n == 2 && args[1].getType() == Variant::kBoolean)) {
    return LoadFromFile(ScriptPathOf(args[0]), n == 2 && args[1].getBool());
  }
  return MakeOfSize(args);
}

int32_t BitmapData::LoadFromFile(const Tarvo::CString& path, bool render) {
  const std::string text = path.UTF8String();
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The extension is compared in lower case, so "A.PNG" is decoded here too; the length test keeps
  // compare from starting before the text. Bytes that do not decode leave an empty bitmap, not an
  // error status.
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes)) {
      Tarvo::CMemoryContainer container(4096);
      FillContainer(container, bytes.data(), bytes.size());
      Adopt(DecodePng(container));
    }
    return 0;
  }
  try {
    const ZFileSpec spec(path);
    // The two preferences are asked only when render is false; with render true both arguments are
    // false.
    Velmira::FBFileFormat* handler = Velmira::FileFormatManager::GetBestFormatForFile(
        spec, !render && KelvraCore::GetFirstNonRawHandlingFlag(), !render && KelvraCore::GetSecondNonRawHandlingFlag(),
        nullptr);
    Velmira::ThumbnailMetaInfo info;
    bool isMovie = false;
    PixelsRef rendered = Velmira::MakeProofFromFile(handler, spec, 0xFFFFFFFFul, info, isMovie, render);
    Adopt(Interleaved(rendered));
  } catch (const Tarvo::CSystemError& e) {
    // Only lack of memory is reported as a status. Other failures leave an empty bitmap and return
    // 0, so the script notices them at its next read.
    if (e.Code() == Tarvo::kMemFullErr) {
      return kScriptCloneNoMemory;
    }
    fPixels.reset();
  } catch (const std::bad_alloc&) {
    return kScriptCloneNoMemory;
  } catch (...) {
    fPixels.reset();
  }
  return 0;
}

int32_t BitmapData::MakeOfSize(const Array& args) {
  const uint32_t n = args.length();
  const uint32_t width = args[0].getUnsigned();
  const uint32_t height = args[1].getUnsigned();
  if (width > kMaxSide || height > kMaxSide) {
    return kScriptBadValue;
  }
  if (n >= 3) {
    fTransparent = args[2].getBool();
  }
  // The fill in memory order (alpha, red, green, blue); opaque black
  // without a colour.
  uint32_t argb = 0xFF000000u;
  // The meaning of the fourth argument depends on the count: with four arguments it is the fill
  // colour, with five it is the row length of the source named by the fifth.
  if (n == 4) {
    auto* color = dynamic_cast<Color*>(args[3].getLiveObject());
    argb = color ? color->Packed() : args[3].getUnsigned();
  }
  // Swapped so that the little-endian store puts alpha first: 0x80FF0000 becomes 0x0000FF80 and
  // lies in memory as 80 FF 00 00.
  uint32_t word = __builtin_bswap32(argb);
  uint32_t sourceHandle = 0;
  uint32_t sourceRowBytes = 0;
  if (n == 5) {
    sourceRowBytes = args[3].getUnsigned();
    sourceHandle = VariantToAddress(args[4]);
  }
  PixelsRef pixels;
  try {
    pixels = Interleaved(Pixels::Make(width, height, true, Velmira::kRGB, Pixels::kChunky, false, 4, true));
  } catch (...) {
    pixels.reset();
  }
  if (!pixels || !pixels->Base()) {
    fPixels.reset();
    return 0;
  }
  if (sourceHandle != 0 && sourceRowBytes != 0) {
    const PixelsRef source = PixelHandles::Resolve(sourceHandle);
    const uint64_t rowBytes = uint64_t(width) * 4;
    // Each source row must hold a full row of the new bitmap, and all rows together must lie
    // within the source buffer. For 100 by 50 pixels the row length must be at least 400, and at
    // 400 the source needs 20000 bytes. The product is 64-bit so that it cannot wrap below the
    // limit.
    if (!source || !source->Base() || sourceRowBytes < rowBytes ||
        uint64_t(sourceRowBytes) * height > SampleBytes(*source)) {
      return kScriptBadValue;
    }
    RefBNMoveRect(source->Base(), pixels->Base(), int32_t(height), int32_t(rowBytes), int32_t(sourceRowBytes),
                  int32_t(pixels->rowBytes));
  } else {
    if (!fTransparent) {
      word |= 0xFFu; // the alpha byte, first in memory
    }
    // Counts whole rows with their padding, so the padding bytes have a known value too; the
    // checksum reads them as well.
    const uint64_t words = uint64_t(pixels->rowBytes) * pixels->height / 4;
    RefBNSet32Bit(pixels->Base(), int32_t(words), word);
  }
  fPixels = pixels;
  return 0;
}

void BitmapData::DecodeStream(Tarvo::CContainer& container, bool jpeg) {
  if (jpeg) {
    PixelsRef decoded;
    try {
      container.SetReadPosition(0);
      decoded = Interleaved(Pixels::FromJPEGStream(&container, 0, false));
    } catch (...) {
      decoded.reset();
    }
    // Set directly instead of through Adopt, whose rule would call a four-channel RGB buffer
    // transparent, although JPEG carries no alpha.
    fPixels = decoded && decoded->Base() ? decoded : PixelsRef();
    fTransparent = false;
  } else {
    Adopt(Interleaved(DecodePng(container)));
  }
}

int32_t BitmapData::LoadFromStream(const Array& args, bool jpeg) {
  if (args.length() != 2) {
    return kScriptBadArguments;
  }
  const uint32_t handle = VariantToAddress(args[0]);
  const uint32_t size = args[1].getUnsigned();
  // A zero handle or size is taken as nothing to load: the status is 0 and the bitmap stays as it
  // was.
  if (handle == 0 || size == 0) {
    return 0;
  }
  const PixelsRef source = PixelHandles::Resolve(handle);
  // The size comes from the script, so it is held against the bytes the named buffer really has
  // before the copy reads them.
  if (!source || !source->Base() || size > SampleBytes(*source)) {
    return kScriptBadValue;
  }
  // Copied first: the source may be this bitmap's own buffer.
  Tarvo::CMemoryContainer container(4096);
  FillContainer(container, source->Base(), size);
  DecodeStream(container, jpeg);
  return 0;
}

int32_t BitmapData::GetMember(uint32_t id, Variant& result) {
  if (!fPixels) {
    return kScriptGone;
  }
  const Pixels& p = *fPixels;
  switch (id) {
  case MemberID("hght"): result.setInteger(p.height); return 0;
  case MemberID("wide"): result.setInteger(p.width); return 0;
  case MemberID("rbyt"): result.setInteger(p.rowBytes); return 0;
  case MemberID("ccnt"): result.setInteger(p.channels); return 0;
  case MemberID("tran"): result.setBool(fTransparent); return 0;
  case MemberID("cspc"):
    result.setInteger(p.colorSpace == Velmira::kGrayscale ? kGrayCode
                      : p.colorSpace == Velmira::kCMYK    ? kCMYKCode
                                                          : kRGBCode);
    return 0;
  case MemberID("rect"): {
    Array rect;
    for (uint32_t v : {0u, 0u, p.width, p.height}) {
      Variant item;
      item.setInteger(v);
      rect.append(item);
    }
    result.setArray(rect);
    return 0;
  }
  // Reading this again gives the same number while the buffer lives.
  case MemberID("ptr "): result.setInteger(PixelHandles::HandleOf(fPixels)); return 0;
  case MemberID("adlr"): {
    uLong sum = 0; // started from 0, not from zlib's 1
    const uint8_t* base = p.Base();
    uint64_t left = SampleBytes(p);
    while (left) {
      // zlib takes its length as a 32-bit count, so larger buffers go in pieces of at most 2^30
      // bytes. The running sum is passed on, which gives the same value as one call over all
      // bytes. Row padding is part of the sum.
      const uInt chunk = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
      sum = adler32(sum, base, chunk);
      base += chunk;
      left -= chunk;
    }
    result.setInteger(static_cast<uint32_t>(sum));
    return 0;
  }
  default: return kNotServed;
  }
}

// All members are read-only to scripts, so a write is refused whichever member it names; an empty
// bitmap says so first.
int32_t BitmapData::PutMember(uint32_t, const Variant&) {
  return fPixels ? kNotServed : kScriptGone;
}

int32_t BitmapData::CallMember(uint32_t id, const Array& args, Variant& result) {
  const uint32_t n = args.length();
  try {
    switch (id) {
    case MemberID("ciao"):
      if (n != 0) {
        return kScriptBadArguments;
      }
      // Gives up only this object's share; the pixels stay for others that hold the same buffer.
      fPixels.reset();
      return 0;
    case MemberID("dupe"): {
      if (n != 0) {
        return kScriptBadArguments;
      }
      if (!fPixels) {
        return kScriptGone;
      }
      SetNewObject(result, new BitmapData(Pixels::Make(fPixels)));
      return 0;
    }
    case MemberID("gpix"):
    case MemberID("gp32"): {
      if (n != 2) {
        return kScriptBadArguments;
      }
      uint32_t v = 0;
      if (!GetPixel(args[0].getInteger(), args[1].getInteger(), v)) {
        return 0;
      }
      if (id == MemberID("gp32")) {
        result.setInteger(v);
      } else if (fTransparent) {
        // getPixel has no room for alpha, so it scales the colours by it and drops the fraction.
        // For 0x80C86400 the factor is 128/255, so 200 becomes 100 and 100 becomes 50: the script
        // gets 0x643200. getPixel32 above returns the raw value.
        const float a = static_cast<float>(v >> 24) / 255.0f;
        auto channel = [a](uint32_t c) {
          return std::min<uint32_t>(255, static_cast<uint32_t>(static_cast<float>(c) * a));
        };
        result.setInteger(channel((v >> 16) & 0xFF) << 16 | channel((v >> 8) & 0xFF) << 8 | channel(v & 0xFF));
      } else if (fPixels->colorSpace != Velmira::kCMYK) {
        result.setInteger(v & 0x00FFFFFFu);
      }
      return 0;
    }
    case MemberID("spix"):
    case MemberID("sp32"): {
      if (n != 3) {
        return kScriptBadArguments;
      }
      uint32_t color = VariantToColor(args[2]);
      // setPixel forces the alpha to 255, while setPixel32 writes the alpha its colour brings. On
      // an empty bitmap both do nothing and return 0.
      if (id == MemberID("spix")) {
        color |= 0xFF000000u;
      }
      if (fPixels) {
        fPixels->SetPixelValue(args[0].getInteger(), args[1].getInteger(), color);
      }
      return 0;
    }
    case MemberID("ldjp"): return LoadFromStream(args, true);
    case MemberID("ldpn"): return LoadFromStream(args, false);
    case MemberID("ldqe"): {
      if (n != 2) {
        return kScriptBadArguments;
      }
      std::vector<uint8_t> bytes;
      if (!ReadWholeFile(ScriptPathOf(args[0]), bytes)) {
        return kScriptBadArguments;
      }
      Tarvo::CMemoryContainer container(4096);
      FillContainer(container, bytes.data(), bytes.size());
      if (!bytes.empty()) {
        // Every stream type other than the exact word "jpeg" is decoded as PNG.
        DecodeStream(container, VariantToCString(args[1]).UTF8String() == "jpeg");
      }
      return 0;
    }
    case MemberID("size"): {
      if (!fPixels) {
        return kScriptGone;
      }
      if (n == 0) {
        return kScriptBadArguments;
      }
      const int32_t dimension = args[0].getInteger();
      if (dimension < 1) {
        return 0;
      }
      Velmira::ScaleQuality quality = Velmira::kBilinear;
      // The quality word counts only when exactly two arguments are given; unknown words mean
      // bilinear.
      if (n == 2 && args[1].getType() == Variant::kString) {
        const std::string word = ToStdString(args[1].getString());
        quality = word == "bicubic" ? Velmira::kBicubic : word == "bicubicSharper" ? Velmira::kBicubicSharper
                                                                                   : Velmira::kBilinear;
      }
      if (PixelsRef resized = fPixels->Resize(static_cast<uint32_t>(dimension), quality)) {
        SetNewObject(result, new BitmapData(resized));
      }
      return 0;
    }
    case MemberID("rota"): {
      if (n != 1 || !fPixels) {
        return kScriptBadArguments;
      }
      // The remainder of a negative number is negative in C++, hence the second round: -450 gives
      // -90, then 270. The result lies in 0 to 359, so the cast to unsigned does not change it.
      const int32_t degrees = ((args[0].getInteger() + 360) % 360 + 360) % 360;
      PixelsRef rotated = fPixels->Rotate(static_cast<uint32_t>(degrees));
      SetNewObject(result, new BitmapData(rotated ? rotated : fPixels));
      return 0;
    }
    case MemberID("expo"): return n == 0 ? kScriptBadArguments : ExportTo(args);
    case MemberID("cxqe"): return n == 0 ? kScriptBadArguments : CompareTo(args, result);
    case MemberID("draw"): {
      if (n != 3) {
        return kScriptBadArguments;
      }
      if (!dynamic_cast<BitmapData*>(args[0].getLiveObject())) {
        return kScriptBadValue;
      }
      (void)args[1].getInteger();
      (void)args[2].getInteger();
      return 0;
    }
    case MemberID("frec"):
      return n == 2 && args[1].getType() == Variant::kScriptObject ? 0 : kScriptBadArguments;
    case MemberID("scrl"): return 0;
    default: return kNotServed;
    }
  } catch (const Tarvo::CSystemError&) {
    // Clears what a case may already have put in the result, so that a failed call does not hand
    // over half an answer.
    result.doErase();
    return kScriptFailed;
  }
}

int32_t BitmapData::ExportTo(const Array& args) {
  int32_t quality = 7;
  if (args[1].getType() == Variant::kNumber) {
    const double q = args[1].doGetDouble();
    // Maps the script's scale of 1 to 100 onto the encoder's, cutting the fraction: 60 gives 7.2
    // and so 7, 90 gives 10. Without a number the quality stays 7.
    quality = q < 1 ? 1 : q > 100 ? 12 : static_cast<int32_t>(static_cast<float>(q) * 0.12f);
  }
  // Only an explicit Boolean false leaves the profile out; other values and types embed it.
  const bool embedProfile = !(args[2].getType() == Variant::kBoolean && !args[2].getBool());
  if (!fPixels) {
    return 0;
  }
  const std::string path = ScriptPathOf(args[0]).UTF8String();
  if (path.empty()) {
    return 0;
  }
  try {
    PixelsRef image = fTransparent ? FlattenOverWhite(fPixels) : fPixels;
    // The picture is encoded in memory first, so an encoder failure is known before the target
    // file is touched.
    Tarvo::CMemoryContainer jpeg(1 << 16);
    if (!image->ToJPEGStream(&jpeg, quality, embedProfile)) {
      throw Tarvo::CSystemError(kSystemOutOfDisk);
    }
    const Tarvo::CMemoryBlock& block = jpeg.Block();
    const int32_t written = ReplaceFile(path, block.Data(), static_cast<std::size_t>(jpeg.GetLength()));
    if (written > 0) {
      throw Tarvo::CSystemError(kSystemOutOfDisk);
    }
  } catch (const Tarvo::CSystemError& e) {
    if (e.Code() == Tarvo::kMemFullErr) {
      throw NbCore::Error(kScriptFailed, NbCore::String("BitmapData Exception: Out of memory."));
    }
    if (e.Code() == kSystemOutOfDisk) {
      throw NbCore::Error(kScriptFailed, NbCore::String("BitmapData Exception: Out of disk."));
    }
  }
  return 0;
}

int32_t BitmapData::CompareTo(const Array& args, Variant& result) {
  if (!fPixels) {
    return kScriptGone;
  }
  auto* other = dynamic_cast<BitmapData*>(args[0].getLiveObject());
  if (!other || !other->fPixels) {
    return kScriptBadValue;
  }
  // The difference picture is made unless exactly two arguments are given and the second is true.
  const bool compareOnly = args.length() == 2 && args[1].getBool();
  const uint32_t w = std::max(fPixels->width, other->fPixels->width);
  const uint32_t h = std::max(fPixels->height, other->fPixels->height);
  PixelsRef difference;
  if (!compareOnly) {
    difference = Interleaved(Pixels::Make(w, h, true, Velmira::kRGB, Pixels::kChunky, false, 4, true));
  }
  uint32_t largest = 0;
  double sum = 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // The loop runs over the larger width and height. GetPixel clamps positions, so the smaller
      // bitmap is compared as if its edge pixels went on.
      uint32_t a = 0, b = 0;
      GetPixel(int32_t(x), int32_t(y), a);
      other->GetPixel(int32_t(x), int32_t(y), b);
      auto delta = [a, b](int shift) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        return static_cast<uint32_t>(d < 0 ? -d : d);
      };
      const uint32_t dA = delta(24), dR = delta(16), dG = delta(8), dB = delta(0);
      // Mean of the four channel differences, rounded down. 0xFF102030 against 0xFF142040 differs
      // by 0, 4, 0 and 16, so m is 20 >> 2 = 5; differences that add up to less than 4 count as 0.
      const uint32_t m = (dA + dR + dG + dB) >> 2;
      largest = std::max(largest, m);
      sum += m;
      if (difference) {
        // Where the alphas agree the difference pixel is made opaque, as alpha 0 would hide the
        // colour differences. The pair above gives 0xFF040010.
        difference->SetPixelValue(int32_t(x), int32_t(y), dB | dG << 8 | dR << 16 | (dA ? dA : 255u) << 24);
      }
    }
  }
  Array out;
  Variant maximum;
  maximum.setInteger(largest);
  out.append(maximum);
  // The script gets the largest m, then the mean over all compared pixels, then the difference
  // picture if one was made. The test avoids dividing by zero.
  out.append(Variant(h && w ? sum / (double(h) * double(w)) : 0.0));
  if (difference) {
    Variant made;
    SetNewObject(made, new BitmapData(difference));
    out.append(made);
  }
  result.setArray(out);
  return 0;
}

} // namespace KelvraScripting
