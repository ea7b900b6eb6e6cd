//===- formats/handlers/TovikKSQ.cpp - Client classes of the document library =//
#include "formats/handlers/TovikKSQ.h"

#include <algorithm>
#include <cstring>

namespace TovikKSQ {

// A status other than zero leaves here as an Exception, so the callers below can use their
// out-parameters on the next line without a further test.
void Check(KSQStatus status) {
  if (status != 0)
    throw Exception(status);
}

namespace {

// Stream procedures: exceptions never cross into the library.
int32_t SetPosProc(void* host, uint64_t position) {
  // The library sees only 0 or -1 from these procedures. An exception from a host stream ends here
  // whatever its type, so its own error code is not passed on.
  try {
    static_cast<Stream*>(host)->SetPos(position);
    return 0;
  } catch (...) {
    return -1;
  }
}
int32_t ReadProc(void* host, void* buffer, uint64_t count) {
  try {
    // The host pointer is the Stream address that the constructor registered. Casting it down
    // relies on Stream being the sole base of ReadStream and on ReadProc being installed by
    // ReadStream's constructor alone.
    static_cast<ReadStream*>(host)->Read(buffer, count);
    return 0;
  } catch (...) {
    return -1;
  }
}
// WriteStream installs this in the readOrWrite slot that ReadProc fills for reading; buffer is
// therefore the source here, although the shared procedure type leaves it non-const.
int32_t WriteProc(void* host, void* buffer, uint64_t count) {
  try {
    static_cast<WriteStream*>(host)->Write(buffer, count);
    return 0;
  } catch (...) {
    return -1;
  }
}
int32_t SizeProc(void* host, uint64_t* size) {
  try {
    *size = static_cast<ReadStream*>(host)->GetSize();
    return 0;
  } catch (...) {
    return -1;
  }
}
// The size comes by pointer because one slot, sizeOrSetSize, serves both directions: SizeProc
// stores through the pointer and this procedure reads from it.
int32_t SetSizeProc(void* host, uint64_t* size) {
  try {
    static_cast<WriteStream*>(host)->SetSize(*size);
    return 0;
  } catch (...) {
    return -1;
  }
}
int32_t OpenProc(void* host) {
  try {
    static_cast<Stream*>(host)->Open();
    return 0;
  } catch (...) {
    return -1;
  }
}
int32_t CloseProc(void* host) {
  try {
    static_cast<Stream*>(host)->Close();
    return 0;
  } catch (...) {
    return -1;
  }
}

// Memory from here has to go back through KSQFree. A null result counts as a failure only for a
// non-zero size, so a request for 0 bytes, such as the plane array of pixels without channels, may
// return null without throwing.
void* Allocate(uint64_t size) {
  void* p = KSQMalloc(size);
  if (!p && size)
    throw Exception(-1);
  return p;
}

} // namespace

// --- String, Array, Dict -------------------------------------------------------------

String::String(const char* text) { Check(KSQCreateStringUTF8(fHandle.Out(), text)); }
// Only the handle is shared. The copy starts with null buffers and converts the text again on
// demand, because the destructor frees whatever buffers its object holds.
String::String(const String& other) : fHandle(other.fHandle) {}
// The cached text belongs to the old handle and is dropped with it, which ends the life of
// pointers obtained earlier from GetUTF8. Assigning a string to itself keeps the handle and the
// cache.
String& String::operator=(const String& other) {
  if (this != &other) {
    fHandle = other.fHandle;
    KSQFree(fUTF8);
    KSQFree(fSecond);
    fUTF8 = fSecond = nullptr;
    fCount = 0;
  }
  return *this;
}
String::~String() {
  KSQFree(fUTF8);
  KSQFree(fSecond);
}
// Converts on the first call and answers from the cache afterwards. The pointer belongs to this
// String and lasts until it is assigned to or destroyed.
const char* String::GetUTF8() const {
  if (!fUTF8) {
    uint64_t count = 0;
    Check(KSQGetStringUTF8Count(Get(), &count));
    // The extra byte holds the terminator written below: a text of 5 UTF-8 bytes takes a block of
    // 6. An empty text still gets a block of 1, so the cache pointer is set for it too.
    char* buffer = static_cast<char*>(Allocate(count + 1));
    Check(KSQGetStringUTF8(Get(), buffer, count));
    buffer[count] = '\0';
    fUTF8 = buffer;
    fCount = count;
  }
  return fUTF8;
}
uint64_t String::GetUTF8Count() const {
  // fCount means something only once the cache is filled, so the conversion runs first. The count
  // is in bytes, without the terminator.
  GetUTF8();
  return fCount;
}

Array::Array() { Check(KSQCreateArray(fHandle.Out())); }
void Array::PutString(const String& value) { Check(KSQPutArrayString(Get(), value.Get())); }

Dict::Dict(const char* name) { Check(KSQCreateDict(fHandle.Out(), name)); }
void Dict::PutInt(const char* key, long value) { Check(KSQPutDictInt(Get(), key, value)); }
void Dict::PutBool(const char* key, signed char value) { Check(KSQPutDictBool(Get(), key, value)); }
void Dict::PutString(const char* key, const String& value) {
  Check(KSQPutDictString(Get(), key, value.Get()));
}
void Dict::PutDict(const char* key, const Dict& value) {
  Check(KSQPutDictDict(Get(), key, value.Get()));
}
void Dict::PutArray(const char* key, const Array& value) {
  Check(KSQPutDictArray(Get(), key, value.Get()));
}
Dict Dict::GetDict(const char* key) const {
  KSQDict* out = nullptr;
  Check(KSQGetDictDict(Get(), key, &out));
  return Dict(out);
}
// The number is the return value and the unit comes back through the caller's pointer. A failed
// lookup throws, so a returned 0 is a real answer and not a sign of a missing key.
double Dict::GetUnitReal(const char* key, const char** unit) const {
  double value = 0;
  Check(KSQGetDictUnitReal(Get(), key, unit, &value));
  return value;
}

// --- Streams -------------------------------------------------------------------------

Stream::~Stream() = default;

ReadStream::ReadStream() {
  KSQStreamProcs procs;
  procs.setPos = SetPosProc;
  procs.readOrWrite = ReadProc;
  procs.sizeOrSetSize = SizeProc;
  procs.open = OpenProc;
  procs.close = CloseProc;
  // This object's address becomes the host of every callback, so it must outlive the library's use
  // of the stream. The explicit conversion makes sure that the void pointer carries a Stream
  // address, which the procedures cast back.
  Check(KSQCreateReadStream(fHandle.Out(), &procs, static_cast<Stream*>(this)));
}

WriteStream::WriteStream() {
  KSQStreamProcs procs;
  procs.setPos = SetPosProc;
  procs.readOrWrite = WriteProc;
  procs.sizeOrSetSize = SetSizeProc;
  procs.open = OpenProc;
  procs.close = CloseProc;
  Check(KSQCreateWriteStream(fHandle.Out(), &procs, static_cast<Stream*>(this)));
}

// --- Pixels ----------------------------------------------------------------------------

KSQBounds Pixels::GetBounds() const {
  KSQBounds b;
  if (Get())
    Check(KSQGetPixelsBounds(Get(), &b));
  return b;
}
long Pixels::GetDepth() const {
  int32_t depth = 0;
  if (Get())
    Check(KSQGetPixelsDepth(Get(), &depth));
  return depth;
}
long Pixels::GetChannelCount() const {
  int32_t count = 0;
  if (Get())
    Check(KSQGetPixelsChannelCount(Get(), &count));
  return count;
}
// The index starts at -1 so that null pixels answer false; index 0 is a valid transparency
// channel, hence the test for zero or above.
bool Pixels::HaveTransparencyChannel() const {
  int32_t index = -1;
  if (Get())
    Check(KSQGetPixelsTransparencyIndex(Get(), &index));
  return index >= 0;
}
// Hands over the handle itself and gets no new one back, so copies of this Pixels, which share the
// handle, refer to the converted object as well.
void Pixels::Convert(const ColorSpace& space, long depth) {
  if (Get())
    Check(KSQConvertPixels(Get(), space.Get(), int32_t(depth)));
}
Pixels Pixels::GetThumbnail(long long size, KSQScaleQuality quality) const {
  KSQPixels* out = nullptr;
  if (Get())
    Check(KSQGetPixelsThumbnail(Get(), &out, size, quality));
  return Pixels(out);
}
Dict Pixels::GetAttributes() const {
  // The cast picks the constructor that takes a name; a bare nullptr would be ambiguous between
  // that one and the constructor that takes over a KSQDict handle.
  if (!Get())
    return Dict(static_cast<const char*>(nullptr));
  KSQDict* out = nullptr;
  Check(KSQGetPixelsAttributes(Get(), &out));
  return Dict(out);
}
ColorSpace Pixels::GetColorSpace() const {
  if (!Get())
    return ColorSpace(0, nullptr, 0);
  return ColorSpace(*this);
}
void Pixels::GetPixels(const KSQBounds& area, long long rowBytes, void** buffers) const {
  if (Get())
    Check(KSQGetPixels(Get(), &area, rowBytes, buffers));
}
void Pixels::GetChunky(const KSQBounds& area, long long rowBytes, void* buffer, signed char flag,
                       KSQPad pad) const {
  if (Get())
    Check(KSQGetPixelsChunky(Get(), &area, rowBytes, buffer, flag, pad));
}
// The caller owns the result and frees the planes first and the array after them, all with
// KSQFree, as PixelIterator::FreeBuffers does.
void** Pixels::AllocateChannels(const KSQBounds& area, long long* rowBytes) const {
  const long channels = GetChannelCount();
  // Rows are rounded up to whole bytes: 10 pixels of depth 1 give (10 + 7) / 8 = 2 bytes, and 10
  // pixels of depth 16 give 20.
  const long long row = ((area.right - area.left) * GetDepth() + 7) / 8;
  *rowBytes = row;
  void** planes = static_cast<void**>(Allocate(uint64_t(channels) * sizeof(void*)));
  // The entries are cleared before the first plane is allocated, so that the cleanup below, which
  // walks the whole array, finds either a plane or null when an allocation throws halfway.
  for (long c = 0; c < channels; ++c)
    planes[c] = nullptr;
  try {
    for (long c = 0; c < channels; ++c)
      planes[c] = Allocate(uint64_t(row) * uint64_t(area.bottom - area.top));
  } catch (...) {
    for (long c = 0; c < channels; ++c)
      KSQFree(planes[c]);
    KSQFree(planes);
    throw;
  }
  return planes;
}
void* Pixels::AllocateChunky(const KSQBounds& area, long long* rowBytes, KSQPad pad) const {
  const long channels = GetChannelCount();
  // Padding adds a fourth sample only to three-channel pixels. At depth 8 a row of 5 pixels takes
  // 5 * 32 / 8 = 20 bytes with pad and 15 without; with four channels it takes 20 either way.
  const long long bits = (pad && channels == 3) ? GetDepth() * 4 : GetDepth() * channels;
  *rowBytes = ((area.right - area.left) * bits + 7) / 8;
  return Allocate(uint64_t(*rowBytes) * uint64_t(area.bottom - area.top));
}

// --- Colour spaces, alpha channels, images ------------------------------------------------

ColorSpace::ColorSpace(KSQImageMode mode, void* icc, unsigned long long size) {
  Check(KSQCreateColorSpace(fHandle.Out(), mode, icc, size));
}
ColorSpace::ColorSpace(const Pixels& pixels) {
  Check(KSQGetPixelsColorSpace(pixels.Get(), fHandle.Out()));
}
ColorSpace::ColorSpace(const Image& image) {
  Check(KSQGetImageCompositeColorSpace(image.Get(), fHandle.Out()));
}
KSQImageMode ColorSpace::GetImageMode() const {
  KSQImageMode mode = 0;
  Check(KSQGetColorSpaceImageMode(Get(), &mode));
  return mode;
}
unsigned long long ColorSpace::GetICCProfileSize() const {
  uint64_t size = 0;
  Check(KSQGetColorSpaceICCProfileSize(Get(), &size));
  return size;
}
void ColorSpace::GetICCProfile(void* buffer, unsigned long long size) const {
  Check(KSQGetColorSpaceICCProfile(Get(), buffer, size));
}

Pixels AlphaChannel::GetPixels() const {
  KSQPixels* out = nullptr;
  Check(KSQGetAlphaChannelPixels(fHandle.Get(), &out));
  return Pixels(out);
}

Image::Image(const String& path) { Check(KSQCreateImageFromFile(fHandle.Out(), path.Get())); }
Image::Image(const ReadStream& stream, const char* format, const String& name) {
  Check(KSQCreateImageFromStream(fHandle.Out(), stream.Get(), format, name.Get()));
}
bool Image::IsSupported(const String& path) {
  bool answer = false;
  Check(KSQImageIsSupported(path.Get(), &answer));
  return answer;
}
bool Image::IsSupported(ReadStream& stream, String* formatName) {
  stream.SetPos(0);
  // Shorter data is answered as unsupported before the read, which asks for all 32 bytes at once.
  if (stream.GetSize() < 32)
    return false;
  uint8_t h[32];
  stream.Read(h, 32);
  bool matched = false;
  // Bytes 4 and 5 form a big-endian 16-bit number, of which only 1 and 2 are accepted.
  if (std::memcmp(h, "8BVQ", 4) == 0 && h[4] == 0 && (h[5] == 1 || h[5] == 2)) {
    matched = true;
    if (formatName)
      *formatName = String("tessaline35Format");
  } else if ((h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A) ||
             (h[0] == 'M' && h[1] == 'M' && h[3] == 0x2A)) {
    // TIFF's number 42 (0x2A) sits in byte 2 after the little-endian mark II and in byte 3 after
    // the big-endian MM. BigTIFF carries 43 instead and does not match.
    matched = true;
    if (formatName)
      *formatName = String("TIFFFormat");
  }
  // Rewinds after the test, so the caller can go on to read the same stream from its start.
  // Without a match formatName keeps its old value.
  stream.SetPos(0);
  return matched;
}
Pixels Image::GetComposite() const {
  KSQPixels* out = nullptr;
  if (Get())
    Check(KSQGetImageComposite(Get(), &out));
  return Pixels(out);
}
Pixels Image::GetSpotColorComposite() const {
  KSQPixels* out = nullptr;
  if (Get())
    Check(KSQGetImageSpotColorComposite(Get(), &out));
  return Pixels(out);
}
long Image::GetSpotColorCount() const {
  int64_t count = 0;
  if (Get())
    Check(KSQGetImageSpotColorCount(Get(), &count));
  return long(count);
}
AlphaChannel Image::GetAlphaChannel(long index) const {
  KSQAlphaChannel* out = nullptr;
  if (Get())
    Check(KSQGetImageAlphaChannel(Get(), index, &out));
  return AlphaChannel(out);
}
void Image::GetXMPStream(WriteStream& stream) const {
  if (Get())
    Check(KSQGetImageXMPStream(Get(), stream.Get()));
}
KSQImageMode Image::GetCompositeImageMode() const { return ColorSpace(*this).GetImageMode(); }

// --- Tile walk -------------------------------------------------------------------------

PixelIterator::PixelIterator(const Pixels& pixels, long long tileWidth, long long tileHeight,
                             bool chunky, bool flag, KSQPad pad)
    : fPixels(pixels), fBounds(pixels.GetBounds()), fChannels(pixels.GetChannelCount()),
      fDepth(pixels.GetDepth()), fTileWidth(tileWidth), fTileHeight(tileHeight), fIsChunky(chunky),
      fFlag(flag), fPad(pad) {}

PixelIterator::~PixelIterator() { FreeBuffers(); }

// Leaves both buffer pointers null, so the destructor can run it again after GetNextTile has done
// so.
void PixelIterator::FreeBuffers() {
  if (fPlanes) {
    for (long c = 0; c < fChannels; ++c)
      KSQFree(fPlanes[c]);
    KSQFree(fPlanes);
    fPlanes = nullptr;
  }
  KSQFree(fChunky);
  fChunky = nullptr;
}

// Fetches the next tile into the iterator's buffers. With bounds 250 wide and 100 high and tiles
// of 100 by 60, the walk gives columns 0-100, 100-200 and 200-250 for rows 0-60, then the same
// columns for rows 60-100, and the seventh call returns false.
bool PixelIterator::GetNextTile() {
  if (fTile.bottom == fBounds.bottom && fTile.right == fBounds.right)
    return false;
  KSQBounds next;
  // An all-zero tile stands for a walk that has not started. The first tile begins at the bounds'
  // own corner, which need not be 0, 0.
  const bool first = fTile.top == 0 && fTile.left == 0 && fTile.bottom == 0 && fTile.right == 0;
  if (first) {
    next.left = fBounds.left;
    next.top = fBounds.top;
  } else if (fTile.right < fBounds.right) {
    next.left = fTile.right;
    next.top = fTile.top;
  } else {
    next.left = fBounds.left;
    next.top = fTile.bottom;
  }
  // Clipping makes the last tile of a row end exactly on the right bound and the last row on the
  // bottom bound; the end-of-row and end-of-walk tests above depend on meeting those edges.
  next.right = std::min<int64_t>(next.left + fTileWidth, fBounds.right);
  next.bottom = std::min<int64_t>(next.top + fTileHeight, fBounds.bottom);
  const long long area = (next.right - next.left) * (next.bottom - next.top);
  const long long current = (fTile.right - fTile.left) * (fTile.bottom - fTile.top);
  if (area != current || (!fPlanes && !fChunky)) {
    FreeBuffers();
    if (fIsChunky)
      fChunky = fPixels.AllocateChunky(next, &fRowBytes, fPad);
    else
      fPlanes = fPixels.AllocateChannels(next, &fRowBytes);
  }
  // The tile moves on only once its buffers exist, so an allocation that throws leaves the walk at
  // the previous tile with both buffer pointers null.
  fTile = next;
  if (fIsChunky)
    fPixels.GetChunky(fTile, fRowBytes, fChunky, fFlag, fPad);
  else
    fPixels.GetPixels(fTile, fRowBytes, fPlanes);
  return true;
}

} // namespace TovikKSQ
