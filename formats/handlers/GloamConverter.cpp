//===- formats/handlers/GloamConverter.cpp - The built-in raw converter ---===//
#include "formats/handlers/GloamConverter.h"

#include <libraw/libraw.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/PluginFileFormat.h"
#include "formats/handlers/RawCameraPicture.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/fs/PlatFS.h"
#include "platform/budget/ReadBudget.h"
#include "platform/mem/PlatMem.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPUtils.h"
#include "platform/xmp/XmpFileFormats.h"

namespace Velmira {

void* GloamBlockAllocate(std::size_t size) {
  if (size > std::size_t(INT32_MAX))
    return nullptr;
  void* block = nullptr;
  if (qz::AllocateBlockOnAnyThread(int32_t(size ? size : 1), &block) != 0)
    return nullptr;
  return block;
}

void GloamBlockRelease(void* block) {
  if (block)
    qz::FreeBlockOnAnyThread(block);
}

namespace {

using Meta = TXMPMeta<std::string>;

/// The share of physical memory LibRaw may use.
constexpr unsigned kMemoryUsagePercent = 20;
/// The largest image handed back: that of a pixel buffer.
constexpr uint64_t kMaxImagePixels = kMaxPixelsBytes / 4;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return s;
}

std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  return Lower(path.substr(dot + 1));
}

bool IsConverterRaw(const std::string& extension) {
  return extension == "dng" || plat::xmp::files::IsRawExtension(extension);
}

void MD5(const void* data, std::size_t size, uint8_t out[16]) {
  unsigned length = 0;
  unsigned char digest[EVP_MAX_MD_SIZE];
  if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) == 1 && length == 16)
    std::memcpy(out, digest, 16);
}

unsigned MemoryLimitMB() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0)
    return 2048;
  const uint64_t total = uint64_t(pages) * uint64_t(pageSize);
  return unsigned(std::max<uint64_t>(256, total / 100 * kMemoryUsagePercent >> 20));
}

int32_t StatusOf(int libraw) {
  if (libraw == LIBRAW_UNSUFFICIENT_MEMORY || libraw == LIBRAW_MEMPOOL_OVERFLOW)
    return kGLOutOfMemory;
  return kGLCannotRead;
}

/// The sidecar's XMP, or false without a readable one.
bool ReadSidecar(const std::string& rawPath, Meta& meta) {
  const int fd = ::open(plat::xmp::files::SidecarPath(rawPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  plat::xmp::files::FileSource source(fd);
  std::string text;
  if (source.Size() == 0 || source.Size() > plat::xmp::files::kMaxPacketBytes ||
      !source.ReadString(0, source.Size(), text))
    return false;
  try {
    meta.ParseFromBuffer(text.data(), unsigned(text.size()), 0);
    return true;
  } catch (const XMP_Error&) {
    return false;
  }
}

/// The properties of a packet under namespace NS as sorted "path=value"
/// lines; with NS empty, every property as "namespace path=value" lines.
std::string PropertiesText(const Meta& meta, const char* ns) {
  std::vector<std::string> lines;
  try {
    TXMPIterator<std::string> it(meta, ns, "", kXMP_IterJustLeafNodes);
    std::string schema, path, value;
    while (it.Next(&schema, &path, &value, nullptr))
      lines.push_back(*ns != 0 ? path + "=" + value : schema + " " + path + "=" + value);
  } catch (const XMP_Error&) {
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

/// The converter settings of a packet.
std::string SettingsText(const Meta& meta) { return PropertiesText(meta, kXMP_NS_CameraRaw); }

/// Every property of a packet: what the digest of a raw's metadata covers,
/// so that a rating, a label or a keyword that another program writes into
/// the sidecar changes it as the converter's own settings do.
std::string PacketText(const Meta& meta) { return PropertiesText(meta, ""); }

bool IsTrue(const Meta& meta, const char* name) {
  std::string value;
  return meta.GetProperty(kXMP_NS_CameraRaw, name, &value) && Lower(value) == "true";
}

/// XRGB rows of 4 × width bytes in a host block from 8-bit samples of 1,
/// 3 or 4 channels (4: the filler first).
bool PutImage(TGLRequest* r, const uint8_t* samples, uint32_t width, uint32_t height,
              uint32_t channels, std::size_t rowBytes) {
  if (width == 0 || height == 0 || uint64_t(width) * height > kMaxImagePixels ||
      (channels != 1 && channels != 3 && channels != 4))
    return false;
  auto* block = static_cast<uint8_t*>(GloamBlockAllocate(std::size_t(width) * height * 4));
  if (!block)
    throw std::bad_alloc();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = samples + std::size_t(y) * rowBytes;
    uint8_t* out = block + std::size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, out += 4) {
      if (channels == 4) {
        std::memcpy(out, in + x * 4, 4);
        out[0] = 0xFF;
      } else if (channels == 3) {
        out[0] = 0xFF;
        std::memcpy(out + 1, in + x * 3, 3);
      } else {
        out[0] = 0xFF;
        out[1] = out[2] = out[3] = in[x];
      }
    }
  }
  if (r->pixels)
    GloamBlockRelease(r->pixels);
  r->pixels = block;
  r->width = int32_t(width);
  r->height = int32_t(height);
  return true;
}

/// A JPEG's pixels into the request.
bool PutJPEG(TGLRequest* r, const uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0 || size > std::size_t(INT32_MAX))
    return false;
  Tarvo::CMemoryContainer container(4096);
  container.SetLength(size);
  std::memcpy(container.Block().Data(), data, size);
  container.SetReadPosition(0);
  PixelsPtr pixels = DecodeJPEGFromContainer(&container, 0);
  if (!pixels || !pixels->Base() || pixels->format != Pixels::kChunky)
    return false;
  return PutImage(r, pixels->Base(), pixels->width, pixels->height, uint32_t(pixels->channels),
                  pixels->rowBytes);
}

bool PutProcessed(TGLRequest* r, const libraw_processed_image_t* image) {
  if (!image)
    return false;
  if (image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8)
    return PutImage(r, image->data, image->width, image->height, image->colors,
                    std::size_t(image->width) * image->colors);
  if (image->type != LIBRAW_IMAGE_JPEG)
    return false;
  return PutJPEG(r, image->data, image->data_size);
}

/// The camera's own picture of the raw, which LibRaw does not hand over,
/// into the request (its digest into digest when given).
bool PutCameraJPEG(TGLRequest* r, const std::string& jpeg, uint8_t* digest) {
  if (jpeg.empty())
    return false;
  if (digest)
    MD5(jpeg.data(), jpeg.size(), digest);
  return PutJPEG(r, reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
}

/// The raw's embedded picture, from LibRaw or else found in the file, in
/// place of sensor data that cannot be decoded.
bool PutAnyCameraPicture(LibRaw& raw, const std::string& path, TGLRequest* r) {
  if (raw.unpack_thumb() == LIBRAW_SUCCESS) {
    int rc = 0;
    if (libraw_processed_image_t* thumb = raw.dcraw_make_mem_thumb(&rc)) {
      const bool put = PutProcessed(r, thumb);
      LibRaw::dcraw_clear_mem(thumb);
      if (put)
        return true;
    }
  }
  return PutCameraJPEG(r, raw_picture::ReadCameraJPEG(path), nullptr);
}

/// Decodes the raw at full or half size into the request. The sensor is
/// unpacked only when the file's bytes can fill the size it states: LibRaw
/// makes the whole sensor's buffer before it reads a pixel.
int32_t Decode(LibRaw& raw, TGLRequest* r, bool half, uint64_t fileBytes) {
  if (!plat::budget::RawSensorFitsBytes(raw.imgdata.sizes.raw_width, raw.imgdata.sizes.raw_height, fileBytes))
    return kGLCannotRead;
  raw.imgdata.params.half_size = half ? 1 : 0;
  raw.imgdata.params.use_camera_wb = 1;
  raw.imgdata.params.output_bps = 8;
  raw.imgdata.params.user_flip = 0; // the orientation goes back apart
  int rc = raw.unpack();
  if (rc == LIBRAW_SUCCESS)
    rc = raw.dcraw_process();
  if (rc != LIBRAW_SUCCESS)
    return StatusOf(rc);
  libraw_processed_image_t* image = raw.dcraw_make_mem_image(&rc);
  const bool ok = image && PutProcessed(r, image);
  if (image)
    LibRaw::dcraw_clear_mem(image);
  return ok ? 0 : kGLCannotRead;
}

int16_t ExifOrientation(int flip) {
  switch (flip) {
  case 3: return 3;
  case 5: return 8;
  case 6: return 6;
  default: return 1;
  }
}

std::string Rational(double value) {
  if (value <= 0)
    return std::string();
  if (value < 1) {
    char text[32];
    std::snprintf(text, sizeof text, "1/%d", int(1.0 / value + 0.5));
    return text;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d/10", int(value * 10 + 0.5));
  return text;
}

/// The raw's own metadata as XMP.
void MetadataXMP(LibRaw& raw, Meta& meta) {
  const auto& id = raw.imgdata.idata;
  const auto& other = raw.imgdata.other;
  if (id.make[0])
    meta.SetProperty(kXMP_NS_TIFF, "Make", id.make);
  if (id.model[0])
    meta.SetProperty(kXMP_NS_TIFF, "Model", id.model);
  int width = raw.imgdata.sizes.width, height = raw.imgdata.sizes.height;
  if (raw.imgdata.sizes.flip == 5 || raw.imgdata.sizes.flip == 6)
    std::swap(width, height);
  if (width > 0 && height > 0) {
    meta.SetProperty(kXMP_NS_TIFF, "ImageWidth", std::to_string(width).c_str());
    meta.SetProperty(kXMP_NS_TIFF, "ImageLength", std::to_string(height).c_str());
  }
  meta.SetProperty(kXMP_NS_TIFF, "Orientation",
                   std::to_string(ExifOrientation(raw.imgdata.sizes.flip)).c_str());
  if (other.iso_speed > 0)
    meta.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered,
                         std::to_string(int(other.iso_speed + 0.5f)).c_str(), 0);
  if (!Rational(other.shutter).empty())
    meta.SetProperty(kXMP_NS_EXIF, "ExposureTime", Rational(other.shutter).c_str());
  if (!Rational(other.aperture).empty())
    meta.SetProperty(kXMP_NS_EXIF, "FNumber", Rational(other.aperture).c_str());
  if (!Rational(other.focal_len).empty())
    meta.SetProperty(kXMP_NS_EXIF, "FocalLength", Rational(other.focal_len).c_str());
  if (other.timestamp > 0) {
    std::tm tm{};
    const time_t t = other.timestamp;
    if (::localtime_r(&t, &tm)) {
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
      meta.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", text);
    }
  }
  if (other.artist[0])
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, other.artist, 0);
  if (raw.imgdata.lens.Lens[0])
    meta.SetProperty(kXMP_NS_EXIF_Aux, "Lens", raw.imgdata.lens.Lens);
}

// ---------------------------------------------------------------------------
// Camera values of a JPEG's or TIFF's EXIF

/// The TIFF structure of EXIF data: offsets from base, nothing read at or
/// past limit.
struct TiffReader {
  const plat::xmp::files::Source& source;
  uint64_t base;
  uint64_t limit;
  bool bigEndian = false;

  bool Bytes(uint64_t offset, void* out, std::size_t n) const {
    return offset <= limit && n <= limit - offset && source.Read(base + offset, out, n);
  }
  bool U16(uint64_t offset, uint32_t& v) const {
    uint8_t b[2];
    if (!Bytes(offset, b, 2))
      return false;
    v = bigEndian ? (uint32_t(b[0]) << 8 | b[1]) : (uint32_t(b[1]) << 8 | b[0]);
    return true;
  }
  bool U32(uint64_t offset, uint32_t& v) const {
    uint8_t b[4];
    if (!Bytes(offset, b, 4))
      return false;
    v = bigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                  : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return true;
  }
};

struct CameraValues {
  std::string make, model, date, exposure, fNumber, focalLength;
  uint32_t orientation = 0, iso = 0, width = 0, height = 0;
};

/// Where an entry's value lies (inline or at its offset) when it has count
/// values of type, within the data.
bool ValueAt(const TiffReader& t, uint64_t entry, uint32_t type, uint32_t count, uint64_t& at) {
  static const uint8_t kSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  if (type == 0 || type > 12 || count == 0)
    return false;
  const uint64_t bytes = uint64_t(kSize[type]) * count;
  if (bytes <= 4) {
    at = entry + 8;
    return true;
  }
  uint32_t offset = 0;
  if (!t.U32(entry + 8, offset) || offset > t.limit || bytes > t.limit - offset)
    return false;
  at = offset;
  return true;
}

std::string Ascii(const TiffReader& t, uint64_t at, uint32_t count) {
  std::string text(std::min<uint32_t>(count, 256), '\0');
  if (!t.Bytes(at, text.data(), text.size()))
    return std::string();
  text.resize(strnlen(text.data(), text.size()));
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

std::string RationalText(const TiffReader& t, uint64_t at) {
  uint32_t n = 0, d = 0;
  if (!t.U32(at, n) || !t.U32(at + 4, d) || d == 0)
    return std::string();
  return std::to_string(n) + "/" + std::to_string(d);
}

/// One IFD (IFD 0, or the EXIF IFD it points to).
void ReadIFD(const TiffReader& t, uint32_t ifd, bool exif, CameraValues& out) {
  uint32_t count = 0;
  if (!t.U16(ifd, count) || count > 1000)
    return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = uint64_t(ifd) + 2 + uint64_t(i) * 12;
    uint32_t tag = 0, type = 0, n = 0;
    uint64_t at = 0;
    if (!t.U16(entry, tag) || !t.U16(entry + 2, type) || !t.U32(entry + 4, n))
      return;
    if (!ValueAt(t, entry, type, n, at))
      continue;
    uint32_t word = 0;
    const bool shortValue = type == 3 && t.U16(at, word);
    const bool longValue = type == 4 && t.U32(at, word);
    if (!exif) {
      if (tag == 0x010F && type == 2)
        out.make = Ascii(t, at, n);
      else if (tag == 0x0110 && type == 2)
        out.model = Ascii(t, at, n);
      else if (tag == 0x0112 && shortValue && word >= 1 && word <= 8)
        out.orientation = word;
      else if (tag == 0x8769 && (longValue || shortValue) && word != ifd)
        ReadIFD(t, word, true, out);
    } else {
      if (tag == 0x8827 && (shortValue || longValue) && word > 0)
        out.iso = word;
      else if (tag == 0x829A && type == 5)
        out.exposure = RationalText(t, at);
      else if (tag == 0x829D && type == 5)
        out.fNumber = RationalText(t, at);
      else if (tag == 0x920A && type == 5)
        out.focalLength = RationalText(t, at);
      else if (tag == 0x9003 && type == 2)
        out.date = Ascii(t, at, n);
      else if (tag == 0xA002 && (shortValue || longValue))
        out.width = word;
      else if (tag == 0xA003 && (shortValue || longValue))
        out.height = word;
    }
  }
}

/// The camera values of the TIFF structure at base (limit bytes long).
bool ReadTiffValues(const plat::xmp::files::Source& source, uint64_t base, uint64_t limit,
                    CameraValues& out) {
  TiffReader t{source, base, limit};
  uint8_t head[4];
  if (!t.Bytes(0, head, 4))
    return false;
  if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)
    t.bigEndian = true;
  else if (!(head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0))
    return false;
  uint32_t ifd = 0;
  if (!t.U32(4, ifd) || ifd < 8)
    return false;
  ReadIFD(t, ifd, false, out);
  return true;
}

/// The EXIF of a JPEG: the first APP1 "Exif" segment before the image
/// data.
bool ReadJPEGValues(const plat::xmp::files::Source& source, CameraValues& out) {
  uint64_t at = 2;
  for (int segments = 0; segments < 256; ++segments) {
    uint8_t marker[4];
    if (!source.Read(at, marker, 4) || marker[0] != 0xFF)
      return false;
    if (marker[1] == 0xDA || marker[1] == 0xD9)
      return false;
    const uint32_t length = uint32_t(marker[2]) << 8 | marker[3];
    if (length < 2)
      return false;
    char id[6];
    if (marker[1] == 0xE1 && length >= 8 + 6 && source.Read(at + 4, id, 6) &&
        std::memcmp(id, "Exif\0\0", 6) == 0)
      return ReadTiffValues(source, at + 10, length - 8, out);
    at += 2 + length;
  }
  return false;
}

/// The camera values of a JPEG or TIFF file as XMP.
bool ExifXMP(const std::string& path, Meta& meta) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  plat::xmp::files::FileSource source(fd);
  uint8_t head[4] = {};
  if (!source.Read(0, head, 4))
    return false;
  CameraValues v;
  const bool found = (head[0] == 0xFF && head[1] == 0xD8) ? ReadJPEGValues(source, v)
                                                          : ReadTiffValues(source, 0, source.Size(), v);
  if (!found)
    return false;
  if (!v.make.empty())
    meta.SetProperty(kXMP_NS_TIFF, "Make", v.make.c_str());
  if (!v.model.empty())
    meta.SetProperty(kXMP_NS_TIFF, "Model", v.model.c_str());
  if (v.orientation)
    meta.SetProperty(kXMP_NS_TIFF, "Orientation", std::to_string(v.orientation).c_str());
  if (v.iso)
    meta.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered,
                         std::to_string(v.iso).c_str(), 0);
  if (!v.exposure.empty())
    meta.SetProperty(kXMP_NS_EXIF, "ExposureTime", v.exposure.c_str());
  if (!v.fNumber.empty())
    meta.SetProperty(kXMP_NS_EXIF, "FNumber", v.fNumber.c_str());
  if (!v.focalLength.empty())
    meta.SetProperty(kXMP_NS_EXIF, "FocalLength", v.focalLength.c_str());
  if (v.width && v.height) {
    meta.SetProperty(kXMP_NS_EXIF, "PixelXDimension", std::to_string(v.width).c_str());
    meta.SetProperty(kXMP_NS_EXIF, "PixelYDimension", std::to_string(v.height).c_str());
  }
  // "YYYY:MM:DD HH:MM:SS" → "YYYY-MM-DDTHH:MM:SS"
  if (v.date.size() == 19 && v.date[4] == ':' && v.date[7] == ':' && v.date[10] == ' ') {
    std::string date = v.date;
    date[4] = date[7] = '-';
    date[10] = 'T';
    meta.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", date.c_str());
  }
  return true;
}

void PutPacket(TGLRequest* r, const Meta& meta) {
  std::string packet;
  meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
  r->xmp = static_cast<char*>(GloamBlockAllocate(packet.size()));
  if (!r->xmp)
    throw std::bad_alloc();
  std::memcpy(r->xmp, packet.data(), packet.size());
  r->xmpLength = uint32_t(packet.size());
}

/// The rating and label a raw's sidecar gives it, into the record's value
/// and text.
void SidecarRatingAndLabel(const Meta& sidecar, TGLRequest* r) {
  std::string rating, label;
  sidecar.GetProperty(kXMP_NS_XMP, "Rating", &rating, nullptr);
  sidecar.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr);
  r->value = int32_t(std::clamp<long>(std::strtol(rating.c_str(), nullptr, 10), -1, 5));
  std::snprintf(r->text, sizeof r->text, "%s", label.c_str());
}

/// The preview digest without a preview: the file's first megabyte and its
/// size.
void FileDigest(const std::string& path, uint8_t out[16]) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  plat::xmp::files::FileSource source(fd);
  std::string bytes;
  source.ReadString(0, std::min<uint64_t>(source.Size(), 1 << 20), bytes);
  bytes += std::to_string(source.Size());
  MD5(bytes.data(), bytes.size(), out);
}

/// Whether path names a regular file, a symbolic link followed. An item
/// that is no link is answered by the status the thread's listing of its
/// folder read, when there is one (plat::fs::LStatus).
bool IsRegularFile(const std::string& path) {
  struct stat st;
  if (path.empty() || plat::fs::LStatus(path, st) != 0)
    return false;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
    return false;
  return S_ISREG(st.st_mode);
}

int32_t Request(TGLRequest* r) {
  const std::string path = r->file.ref.path;
  if (!IsRegularFile(path))
    return kGLFileNotFound;
  const std::string extension = ExtensionOf(path);
  const bool raw = IsConverterRaw(extension);

  if (r->flags & kGLSupportCheck) {
    // Only the first bytes: this runs for every JPEG and TIFF file shown.
    uint8_t head[32] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return kGLFileNotFound;
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got == ssize_t(sizeof head)) {
      const bool jpeg = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
      const bool tiff = (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
      if (raw)
        r->supportBits = kGLRawFile;
      else if (jpeg || tiff)
        r->supportBits = kGLOtherFile;
    }
    if ((r->flags & ~kGLSupportCheck) == 0)
      return 0;
  }

  Meta sidecar;
  const bool hasSidecar = ReadSidecar(path, sidecar);
  if (r->flags & (kGLSettingsDigest | kGLSettingsFlags)) {
    const std::string packet = hasSidecar ? PacketText(sidecar) : std::string();
    if (r->flags & kGLSettingsDigest)
      MD5(packet.data(), packet.size(), r->settingsDigest);
    if ((r->flags & kGLSettingsFlags) && hasSidecar)
      r->settingsFlags =
          (IsTrue(sidecar, "HasSettings") ? 1u : 0u) | (IsTrue(sidecar, "HasCrop") ? 2u : 0u);
  }
  const uint32_t needsRaw =
      kGLXMPPacket | kGLDraftImage | kGLFullImage | kGLPreviewDigest | kGLImageInfo;
  if ((r->flags & needsRaw) == 0)
    return 0;
  if (!raw) {
    // A JPEG or TIFF: the camera values of its EXIF (a sidecar of the
    // same base name belongs to a raw beside it, not to this file).
    if (r->flags & kGLXMPPacket) {
      Meta meta;
      if (!ExifXMP(path, meta))
        return kGLCannotRead;
      PutPacket(r, meta);
    }
    return (r->flags & needsRaw & ~kGLXMPPacket) ? kGLCannotRead : 0;
  }

  struct stat info;
  const uint64_t fileBytes = ::stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
  std::unique_ptr<LibRaw> libraw(new LibRaw(LIBRAW_OPTIONS_NONE));
  libraw->imgdata.params.max_raw_memory_mb = MemoryLimitMB();
  int rc = libraw->open_file(path.c_str());
  if (rc != LIBRAW_SUCCESS) {
    // A layout LibRaw does not know, or one cut short before its sensor
    // data. Its sidecar is its metadata all the same (a write laid over
    // what is read here keeps what another program put there): the packet,
    // and the rating and label of the image information, come from it.
    // The status stays the file's; the handler takes the metadata when the
    // record holds a packet.
    if (hasSidecar) {
      if (r->flags & kGLXMPPacket)
        PutPacket(r, sidecar);
      if (r->flags & kGLImageInfo)
        SidecarRatingAndLabel(sidecar, r);
    }
    // A picture request gets the camera's JPEG when the file has one.
    if ((r->flags & (kGLDraftImage | kGLFullImage)) && rc != LIBRAW_UNSUFFICIENT_MEMORY) {
      const std::string jpeg = raw_picture::ReadCameraJPEG(path);
      if (PutCameraJPEG(r, jpeg, r->previewDigest))
        return 0;
    }
    return StatusOf(rc);
  }
  const auto& sizes = libraw->imgdata.sizes;
  if (uint64_t(sizes.raw_width) * sizes.raw_height > kMaxImagePixels * 4)
    return kGLCannotRead;

  if (r->flags & kGLImageInfo) {
    r->orientation = ExifOrientation(sizes.flip);
    int width = sizes.width, height = sizes.height;
    if (sizes.flip == 5 || sizes.flip == 6)
      std::swap(width, height);
    r->fullWidth = width;
    r->fullHeight = height;
    // The rating and label the raw's sidecar gives it: the raw's quick
    // metadata takes them from here.
    if (hasSidecar)
      SidecarRatingAndLabel(sidecar, r);
    else
      SidecarRatingAndLabel(Meta(), r);
  }
  if (r->flags & kGLXMPPacket) {
    Meta meta;
    MetadataXMP(*libraw, meta);
    if (hasSidecar)
      TXMPUtils<std::string>::AppendProperties(
          sidecar, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
    PutPacket(r, meta);
  }

  int32_t status = 0;
  const bool draft = (r->flags & kGLDraftImage) != 0;
  // A picture of a given size, of a raw the user has not developed: the
  // camera's own rendering is the one to show when it is at least that
  // large (sensor data alone has neither the camera's colour nor its tone).
  const bool sized = (r->flags & kGLFullImage) && r->imageSize > 0 &&
                     (!hasSidecar || SettingsText(sidecar).empty());
  bool cameraPicture = false;
  if (draft || sized || (r->flags & kGLPreviewDigest)) {
    bool previewed = false;
    if (libraw->unpack_thumb() == LIBRAW_SUCCESS) {
      libraw_processed_image_t* thumb = libraw->dcraw_make_mem_thumb(&rc);
      if (thumb) {
        MD5(thumb->data, thumb->data_size, r->previewDigest);
        previewed = !draft || PutProcessed(r, thumb);
        if (sized && !draft && PutProcessed(r, thumb)) {
          cameraPicture = std::max(r->width, r->height) >= r->imageSize;
          if (!cameraPicture) {
            GloamBlockRelease(r->pixels);
            r->pixels = nullptr;
          }
        }
        LibRaw::dcraw_clear_mem(thumb);
      }
    } else {
      // LibRaw hands over no picture of some layouts (a CRW with only its
      // thumbnail record): the one the file holds, when it has one.
      const std::string jpeg = raw_picture::ReadCameraJPEG(path);
      if (!jpeg.empty()) {
        MD5(jpeg.data(), jpeg.size(), r->previewDigest);
        previewed = !draft || PutCameraJPEG(r, jpeg, nullptr);
        if (sized && !draft && PutCameraJPEG(r, jpeg, nullptr)) {
          cameraPicture = std::max(r->width, r->height) >= r->imageSize;
          if (!cameraPicture) {
            GloamBlockRelease(r->pixels);
            r->pixels = nullptr;
          }
        }
      }
    }
    if (!previewed && !(r->flags & kGLFullImage)) {
      if (draft) {
        status = Decode(*libraw, r, true, fileBytes);
        if (status == 0)
          MD5(r->pixels, std::size_t(r->width) * r->height * 4, r->previewDigest);
      } else {
        FileDigest(path, r->previewDigest);
      }
    }
  }
  if (status == 0 && (r->flags & kGLFullImage) && !cameraPicture) {
    const int shortSide = std::min<int>(sizes.width, sizes.height);
    const bool half = r->imageSize > 0 && r->imageSize * 2 <= shortSide;
    status = Decode(*libraw, r, half, fileBytes);
    // Sensor data that cannot be decoded (cut short, damaged): the camera's
    // own picture stands in for it.
    if (status == kGLCannotRead && PutAnyCameraPicture(*libraw, path, r))
      status = 0;
  }
  return status;
}

// ---------------------------------------------------------------------------
// Settings messages

/// Writes meta as the raw's sidecar.
bool SameBytes(const plat::xmp::files::Source& written, const void* context) {
  const auto& expected = *static_cast<const std::string*>(context);
  std::string bytes;
  return written.Size() == expected.size() && written.ReadString(0, expected.size(), bytes) &&
         bytes == expected;
}

/// Writes the settings into the raw's sidecar, never into the raw itself
/// (a DNG would otherwise take them as its own XMP): a temporary file in the
/// same folder, read back, renamed over the sidecar.
bool WriteSidecar(const std::string& rawPath, const Meta& meta) {
  try {
    std::string text;
    meta.SerializeToBuffer(&text, 0, 2048);
    return plat::xmp::files::SafeReplace(plat::xmp::files::SidecarPath(rawPath), nullptr,
                                         {{0, 0, text}}, SameBytes, &text) == 0;
  } catch (const XMP_Error&) {
    return false;
  }
}

/// Everything but the crop of the converter settings goes.
void RemoveSettings(Meta& meta, bool keepCrop) {
  std::vector<std::string> names;
  try {
    TXMPIterator<std::string> it(meta, kXMP_NS_CameraRaw, "", kXMP_IterJustChildren);
    std::string ns, path;
    while (it.Next(&ns, &path, nullptr, nullptr))
      names.push_back(path);
  } catch (const XMP_Error&) {
  }
  for (const std::string& name : names) {
    const bool crop =
        name.find(":Crop") != std::string::npos || name.find(":HasCrop") != std::string::npos;
    if (!(keepCrop && crop))
      meta.DeleteProperty(kXMP_NS_CameraRaw, name.c_str());
  }
}

void BuildPresets() {
  const std::string folder = GloamPresetsFolder();
  std::vector<std::pair<std::string, std::string>> found; // name, XMP
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string leaf = entry->d_name;
      if (leaf.size() <= 4 || Lower(leaf.substr(leaf.size() - 4)) != ".xmp" || leaf[0] == '.')
        continue;
      const int fd = ::open((folder + "/" + leaf).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        continue;
      plat::xmp::files::FileSource source(fd);
      std::string text;
      if (source.Size() > 0 && source.Size() <= plat::xmp::files::kMaxPacketBytes &&
          source.ReadString(0, source.Size(), text))
        found.emplace_back(leaf.substr(0, leaf.size() - 4), text);
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<FBPresetData> records;
  for (const auto& [name, xmp] : found)
    records.push_back({name.data(), int32_t(name.size()), xmp.data(), int32_t(xmp.size())});
  const void* table = nullptr;
  if (qz::kBasicSuite.AcquireSuite(kFileFormatSuiteName, kFileFormatSuiteVersion, &table) != 0 ||
      !table)
    return;
  static_cast<const FileFormatSuite*>(table)->SetXMPPresets(records.data(), long(records.size()));
  qz::kBasicSuite.ReleaseSuite(kFileFormatSuiteName, kFileFormatSuiteVersion);
}

/// Tells the user TEXT (a localised-string key), in an alert on the main
/// thread; elsewhere nothing is shown.
void Tell(const char* text) {
  if (!Tarvo::IsMainThread())
    return;
  Tarvo::CSystemAlert::Run(Tarvo::kAlertStyle_OK, Tarvo::kAlertIcon_Note, Tarvo::kAlertMode_App,
                           Tarvo::CString(text), Tarvo::CString(),
                           Tarvo::CString("$$$/Kelvra/AlertTitle/Gloam=Tovik Kelvra"), Tarvo::CObjID(),
                           nullptr);
}

/// The settings of the last paste, which Previous Conversion applies.
/// Messages come serialised by the host.
std::string sPreviousSettings;

int32_t Settings(FBBulkSettings* s, std::string* xmp) {
  if (!s)
    return -1;
  bool opened = false;
  if (s->operation == 32) {
    BuildPresets();
    return 0;
  }
  if (s->count < 0 || (s->count > 0 && !s->files))
    return -1;
  for (int32_t i = 0; i < s->count; ++i) {
    const std::string path = s->files[i].ref.path;
    Meta meta;
    ReadSidecar(path, meta);
    int32_t result = 0;
    bool write = false;
    switch (s->operation) {
    case 20:
      // Opening: there is no editing window to open the file in, so
      // nothing is opened, changed or deleted.
      opened = true;
      break;
    case 23: {
      std::string text;
      Meta settings;
      TXMPUtils<std::string>::DuplicateSubtree(meta, &settings, kXMP_NS_CameraRaw, "",
                                               kXMP_NS_CameraRaw, "", 0);
      settings.SerializeToBuffer(&text, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
      if (s->resultHandles) {
        char** handle = plat::NewHandle(text.size());
        if (handle) {
          std::memcpy(*handle, text.data(), text.size());
          s->resultHandles[i] = handle;
          result = 0x1;
        }
      }
      break;
    }
    case 27:
      if (xmp) {
        Meta settings;
        try {
          TXMPIterator<std::string> it(meta, kXMP_NS_CameraRaw, "", kXMP_IterJustChildren);
          std::string ns, name;
          if (it.Next(&ns, &name, nullptr, nullptr))
            TXMPUtils<std::string>::DuplicateSubtree(meta, &settings, kXMP_NS_CameraRaw, "",
                                                     kXMP_NS_CameraRaw, "", 0);
        } catch (const XMP_Error&) {
        }
        settings.SerializeToBuffer(xmp, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
      }
      break;
    case 28:
      if (xmp && !xmp->empty()) {
        try {
          Meta preset(xmp->data(), unsigned(xmp->size()));
          TXMPUtils<std::string>::AppendProperties(
              preset, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
          meta.SetProperty(kXMP_NS_CameraRaw, "HasSettings", "True");
          write = true;
          result = 0x2;
          sPreviousSettings = *xmp;
        } catch (const XMP_Error&) {
          return -1;
        }
      }
      break;
    case 29:
      write = !SettingsText(meta).empty();
      RemoveSettings(meta, false);
      result = write ? 0x2 : 0;
      break;
    case 30:
      // The converter's defaults are no adjustment at all: the settings
      // go, and the file is marked as set.
      RemoveSettings(meta, false);
      meta.SetProperty(kXMP_NS_CameraRaw, "HasSettings", "True");
      write = true;
      result = 0x2;
      break;
    case 31:
      // The settings of the last paste, when there was one.
      if (!sPreviousSettings.empty()) {
        try {
          Meta settings(sPreviousSettings.data(), unsigned(sPreviousSettings.size()));
          RemoveSettings(meta, false);
          TXMPUtils<std::string>::AppendProperties(
              settings, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
          meta.SetProperty(kXMP_NS_CameraRaw, "HasSettings", "True");
          write = true;
          result = 0x2;
        } catch (const XMP_Error&) {
          return -1;
        }
      }
      break;
    default: return -1;
    }
    if (write && !WriteSidecar(path, meta))
      return -1;
    if (s->results)
      s->results[i] = result;
  }
  if (opened && s->count > 0)
    Tell("$$$/Kelvra/AlertText/GloamNoWindow=Gloam has no window of its own here, so nothing was opened. "
         "The files and their settings are left as they are; the Develop Settings commands change the "
         "settings.");
  return 0;
}

} // namespace

std::string GloamPresetsFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && *data == '/')
    base = data;
  else if (const char* home = std::getenv("HOME"))
    base = std::string(home) + "/.local/share";
  return base + "/kelvra/Gloam/Settings";
}

namespace gloam_converter_detail {

int32_t ProcessRequest(TGLRequest* request) {
  if (!request)
    return -1;
  try {
    return Request(request);
  } catch (const std::bad_alloc&) {
    return kGLOutOfMemory;
  } catch (...) {
    return kGLCannotRead;
  }
}

int32_t GetNonRawHandlingOptions(int32_t* jpegHandling, int32_t* tiffHandling) {
  if (jpegHandling)
    *jpegHandling = 0;
  if (tiffHandling)
    *tiffHandling = 0;
  return 0;
}

int32_t HandleMessage(int32_t selector, FBBulkSettings* settings, std::string* xmp) {
  if (selector == kGLSelectorPreferences) {
    Tell("$$$/Kelvra/AlertText/GloamNoPreferences=Gloam has no preferences to set: it converts each raw "
         "file with the develop settings of its sidecar.");
    return 0;
  }
  if (selector != kGLSelectorSettings)
    return -1;
  try {
    return Settings(settings, xmp);
  } catch (...) {
    return -1;
  }
}

} // namespace gloam_converter_detail

const GloamLibrarySuite& GloamConverterSuite() {
  static const GloamLibrarySuite suite{gloam_converter_detail::ProcessRequest, nullptr, nullptr,
                                       gloam_converter_detail::GetNonRawHandlingOptions};
  return suite;
}

const char* GloamConverterExtensions() {
  return "3fr,ari,arw,bay,cap,cr2,cr3,crw,dcr,dcs,dng,drf,eip,erf,fff,iiq,k25,kdc,mdc,mef,mos,mrw,"
         "nef,nrw,orf,pef,ptx,pxn,r3d,raf,raw,rw2,rwl,rwz,sr2,srf,srw,x3f";
}

// ---------------------------------------------------------------------------
// The plug-in

namespace {

std::atomic<QZPlugin*> sGloamPlugin{nullptr};

bool GloamIs(QZWord word, const char* text) { return word && std::strcmp(word, text) == 0; }

/// Makes the format through the host's file-format suite and publishes the
/// library suite.
QZErr StartConverter() {
  QZPlugin* plugin = sGloamPlugin.load();
  const void* table = nullptr;
  if (QZErr err = qz::kBasicSuite.AcquireSuite(kFileFormatSuiteName, kFileFormatSuiteVersion, &table))
    return err;
  QZSuite* ref = nullptr;
  QZErr err = qz::kSuitesSuite.AddSuite(nullptr, plugin, kGloamSuiteName, kGloamSuiteVersion,
                                        kGloamSuiteVersion, &GloamConverterSuite(), &ref);
  if (err == 0) {
    static const unsigned char kName[] = "\x05Gloam";
    static const uint32_t kTypes[] = {0x2A2A2A2A}; // any type
    const FileFormatRecordEx record = {1, kTypes, kName, 0, GloamConverterExtensions()};
    err = static_cast<const FileFormatSuite*>(table)->AddFileFormatEx(plugin, nullptr, &record,
                                                                      1, nullptr);
  }
  qz::kBasicSuite.ReleaseSuite(kFileFormatSuiteName, kFileFormatSuiteVersion);
  return err;
}

/// The file of a host message, as a request's file.
bool MessageFile(QZMessageData* message, TGLRequest& request) {
  void* file = nullptr;
  if (GetPluginMessageProcs().getData(message, kFFKeyFileW, &file) != 0 || !file)
    return false;
  request.file = *static_cast<const QZPlatformFileSpecificationW*>(file);
  return true;
}

/// "FN File Format": the settings messages, and what a plain plug-in
/// format asks (the file check, the direct XMP read) for a host that has
/// not acquired the suite.
QZErr FileFormatMessageFor(QZWord selector, FileFormatMessage* message) {
  const PluginMessageProcs& info = GetPluginMessageProcs();
  if (GloamIs(selector, "VQ Check")) {
    TGLRequest request;
    if (message->selector != kFFSelectorRead || !MessageFile(&message->d, request))
      return -1;
    request.flags = kGLSupportCheck;
    gloam_converter_detail::ProcessRequest(&request);
    return request.supportBits ? 0 : -1;
  }
  if (!GloamIs(selector, "FN Go"))
    return -1;
  switch (message->selector) {
  case kGLSelectorSettings:
  case kGLSelectorPreferences: {
    void* bulk = nullptr;
    void* xmp = nullptr;
    info.getData(&message->d, kFFKeyBulk, &bulk);
    info.getData(&message->d, kFFKeyXMP, &xmp);
    return gloam_converter_detail::HandleMessage(message->selector,
                                                 static_cast<FBBulkSettings*>(bulk),
                                                 static_cast<std::string*>(xmp));
  }
  case kFFSelectorReadXMP: {
    void* xmp = nullptr;
    TGLRequest request;
    if (info.getData(&message->d, kFFKeyXMP, &xmp) != 0 || !xmp || !MessageFile(&message->d, request))
      return -1;
    request.flags = kGLXMPPacket;
    const int32_t status = gloam_converter_detail::ProcessRequest(&request);
    if (request.xmp)
      static_cast<std::string*>(xmp)->assign(request.xmp, request.xmpLength);
    GloamBlockRelease(request.xmp);
    GloamBlockRelease(request.pixels);
    return status;
  }
  case kFFSelectorLoad:
  case kFFSelectorUnload: return 0;
  default: return -1; // reads go through the suite
  }
}

} // namespace

QZErr GloamPluginMain(QZWord caller, QZWord selector, void* message) {
  try {
    if (GloamIs(caller, "QZ Interface"))
      return GloamIs(selector, "Startup") ? StartConverter() : 0;
    if (GloamIs(caller, "FN File Format") && message)
      return FileFormatMessageFor(selector, static_cast<FileFormatMessage*>(message));
    return 0;
  } catch (const std::bad_alloc&) {
    return kGLOutOfMemory;
  } catch (...) {
    return -1;
  }
}

QZPlugin* AddGloamConverterPlugin() {
  QZPlugin* plugin = nullptr;
  if (QZAddHostPlugin(nullptr, GloamPluginMain, nullptr, "Ravelo 2 Adapter", nullptr, &plugin,
                      "Gloam") != 0 ||
      !plugin)
    return nullptr;
  constexpr uint32_t kVendor = uint32_t(QZ_FOURCC('H', 'W', 'K', 'N'));
  for (const char* key : {"piPF", "ffbs", "rscp", "xmpr"}) {
    const uint32_t code = uint32_t(QZ_FOURCC(key[0], key[1], key[2], key[3]));
    const uint32_t data[5] = {kVendor, code, 0, 4, 1};
    if (qz::AddProperty(plugin->chain, kVendor, code, 0,
                        reinterpret_cast<const PIProperty*>(data), nullptr, 0, nullptr) != 0)
      return nullptr;
  }
  sGloamPlugin = plugin;
  return plugin;
}

} // namespace Velmira
