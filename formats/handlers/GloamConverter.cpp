//===- formats/handlers/GloamConverter.cpp - The built-in raw converter ---===//
#include "formats/handlers/GloamConverter.h"

#include <libraw/libraw.h>
#include <openssl/evp.h>

#include <algorithm>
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

#include "framework/files/CContainer.h"
#include "platform/mem/PlatMem.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPUtils.h"
#include "platform/xmp/XmpFileFormats.h"

namespace Velmira {

void* GloamBlockAllocate(std::size_t size) { return std::malloc(size ? size : 1); }
void GloamBlockRelease(void* block) { std::free(block); }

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

/// The converter settings of a packet as sorted "path=value" lines.
std::string SettingsText(const Meta& meta) {
  std::vector<std::string> lines;
  try {
    TXMPIterator<std::string> it(meta, kXMP_NS_CameraRaw, "", kXMP_IterJustLeafNodes);
    std::string ns, path, value;
    while (it.Next(&ns, &path, &value, nullptr))
      lines.push_back(path + "=" + value);
  } catch (const XMP_Error&) {
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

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

bool PutProcessed(TGLRequest* r, const libraw_processed_image_t* image) {
  if (!image)
    return false;
  if (image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8)
    return PutImage(r, image->data, image->width, image->height, image->colors,
                    std::size_t(image->width) * image->colors);
  if (image->type != LIBRAW_IMAGE_JPEG)
    return false;
  Tarvo::CMemoryContainer container(4096);
  container.SetLength(image->data_size);
  std::memcpy(container.Block().Data(), image->data, image->data_size);
  container.SetReadPosition(0);
  PixelsPtr pixels = Pixels::FromJPEGStream(&container, 0, false);
  if (!pixels || !pixels->Base() || pixels->format != Pixels::kChunky)
    return false;
  return PutImage(r, pixels->Base(), pixels->width, pixels->height, uint32_t(pixels->channels),
                  pixels->rowBytes);
}

/// Decodes the raw at full or half size into the request.
int32_t Decode(LibRaw& raw, TGLRequest* r, bool half) {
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

int32_t Request(TGLRequest* r) {
  const std::string path = r->file.ref.path;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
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
    const std::string settings = hasSidecar ? SettingsText(sidecar) : std::string();
    if (r->flags & kGLSettingsDigest)
      MD5(settings.data(), settings.size(), r->settingsDigest);
    if ((r->flags & kGLSettingsFlags) && hasSidecar)
      r->settingsFlags =
          (IsTrue(sidecar, "HasSettings") ? 1u : 0u) | (IsTrue(sidecar, "HasCrop") ? 2u : 0u);
  }
  const uint32_t needsRaw =
      kGLXMPPacket | kGLDraftImage | kGLFullImage | kGLPreviewDigest | kGLImageInfo;
  if ((r->flags & needsRaw) == 0)
    return 0;
  if (!raw)
    return kGLCannotRead;

  std::unique_ptr<LibRaw> libraw(new LibRaw(LIBRAW_OPTIONS_NONE));
  libraw->imgdata.params.max_raw_memory_mb = MemoryLimitMB();
  int rc = libraw->open_file(path.c_str());
  if (rc != LIBRAW_SUCCESS)
    return StatusOf(rc);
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
    r->value = libraw->imgdata.color.raw_bps;
    std::snprintf(r->text, sizeof r->text, "%s %s", libraw->imgdata.idata.make,
                  libraw->imgdata.idata.model);
  }
  if (r->flags & kGLXMPPacket) {
    Meta meta;
    MetadataXMP(*libraw, meta);
    if (hasSidecar)
      TXMPUtils<std::string>::AppendProperties(
          sidecar, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
    std::string packet;
    meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
    r->xmp = static_cast<char*>(GloamBlockAllocate(packet.size()));
    std::memcpy(r->xmp, packet.data(), packet.size());
    r->xmpLength = uint32_t(packet.size());
  }

  int32_t status = 0;
  const bool draft = (r->flags & kGLDraftImage) != 0;
  if (draft || (r->flags & kGLPreviewDigest)) {
    bool previewed = false;
    if (libraw->unpack_thumb() == LIBRAW_SUCCESS) {
      libraw_processed_image_t* thumb = libraw->dcraw_make_mem_thumb(&rc);
      if (thumb) {
        MD5(thumb->data, thumb->data_size, r->previewDigest);
        previewed = !draft || PutProcessed(r, thumb);
        LibRaw::dcraw_clear_mem(thumb);
      }
    }
    if (!previewed && !(r->flags & kGLFullImage)) {
      if (draft) {
        status = Decode(*libraw, r, true);
        if (status == 0)
          MD5(r->pixels, std::size_t(r->width) * r->height * 4, r->previewDigest);
      } else {
        FileDigest(path, r->previewDigest);
      }
    }
  }
  if (status == 0 && (r->flags & kGLFullImage)) {
    const int shortSide = std::min<int>(sizes.width, sizes.height);
    const bool half = r->imageSize > 0 && r->imageSize * 2 <= shortSide;
    status = Decode(*libraw, r, half);
  }
  return status;
}

// ---------------------------------------------------------------------------
// Settings messages

/// Writes meta as the raw's sidecar.
bool WriteSidecar(const std::string& rawPath, const Meta& meta) {
  try {
    TXMPFiles<std::string> files;
    if (!files.OpenFile(rawPath.c_str(), kXMPFilesUnknownFormat,
                        kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
      return false;
    files.PutXMP(meta);
    files.CloseFile(0);
    return true;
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
  FileFormatPresetCallback(records.data(), long(records.size()));
}

int32_t Settings(GloamMessage* message) {
  FBBulkSettings* s = message->settings;
  if (!s)
    return -1;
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
    case 20: {
      const std::string before = SettingsText(meta);
      RemoveSettings(meta, s->mode == 14);
      write = SettingsText(meta) != before;
      result = write ? 0x2 : 0;
      break;
    }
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
      if (message->xmp) {
        Meta settings;
        try {
          TXMPIterator<std::string> it(meta, kXMP_NS_CameraRaw, "", kXMP_IterJustChildren);
          std::string ns, name;
          if (it.Next(&ns, &name, nullptr, nullptr))
            TXMPUtils<std::string>::DuplicateSubtree(meta, &settings, kXMP_NS_CameraRaw, "",
                                                     kXMP_NS_CameraRaw, "", 0);
        } catch (const XMP_Error&) {
        }
        settings.SerializeToBuffer(message->xmp, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
      }
      break;
    case 28:
      if (message->xmp && !message->xmp->empty()) {
        try {
          Meta preset(message->xmp->data(), unsigned(message->xmp->size()));
          TXMPUtils<std::string>::AppendProperties(
              preset, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
          meta.SetProperty(kXMP_NS_CameraRaw, "HasSettings", "True");
          write = true;
          result = 0x2;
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
    case 31:
      meta.SetProperty(kXMP_NS_CameraRaw, "AlreadyApplied", s->operation == 30 ? "True" : "False");
      write = true;
      break;
    default: return -1;
    }
    if (write && !WriteSidecar(path, meta))
      return -1;
    if (s->results)
      s->results[i] = result;
  }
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

int32_t HandleMessage(GloamMessage* message) {
  if (!message)
    return -1;
  if (message->kind == 0x200000)
    return 0; // preferences: STAND-IN, see the header
  if (message->kind != 0x100000)
    return -1;
  try {
    return Settings(message);
  } catch (...) {
    return -1;
  }
}

} // namespace gloam_converter_detail

const PluginDeclaration& GloamConverterDeclaration() {
  static const GloamLibrarySuite suite{gloam_converter_detail::ProcessRequest, nullptr, nullptr,
                                       gloam_converter_detail::GetNonRawHandlingOptions};
  static const PluginDeclaration declaration = [] {
    PluginDeclaration d;
    d.name = "Gloam";
    d.properties = {FourCharCode("piPF"), FourCharCode("ffbs"), FourCharCode("rscp"),
                    FourCharCode("xmpr")};
    d.extensions = "3fr,ari,arw,bay,cap,cr2,cr3,crw,dcr,dcs,dng,drf,eip,erf,fff,iiq,k25,kdc,mdc,"
                   "mef,mos,mrw,nef,"
                   "nrw,orf,pef,ptx,pxn,r3d,raf,raw,rw2,rwl,rwz,sr2,srf,srw,x3f";
    d.message = gloam_converter_detail::HandleMessage;
    d.suiteName = kGloamSuiteName;
    d.suiteVersion = kGloamSuiteVersion;
    d.suite = &suite;
    return d;
  }();
  return declaration;
}

} // namespace Velmira
