// The plug-in support module's raw reader over LibRaw and libjpeg.
#include "fetchora/plugins/vqpluginsupport/VQRawReader.h"

#include "fetchora/dct/DCTBudget.h"
#include "formats/jpeg/DexJPEGObjects.h"
#include "platform/budget/ReadBudget.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <libraw/libraw.h>

namespace vqps {

namespace {

const char* const kRawExtensions[] = {"3fr", "ari", "arw", "bay", "cr2", "cr3", "crw", "dcr", "dcs", "dng",
                                      "drf", "eip", "erf", "fff", "iiq", "k25", "kdc", "mdc", "mef", "mos",
                                      "mrw", "nef", "nrw", "orf", "pef", "ptx", "pxn", "r3d", "raf", "raw",
                                      "rw2", "rwl", "rwz", "sr2", "srf", "srw", "x3f"};

// The library's error manager must stay the first member: OnJpegError gets a pointer to it and
// casts that back to the whole struct to find the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnJpegMessage(j_common_ptr) {}

// libjpeg requires that an error exit does not return to it, and its default handler ends the
// process. The jump lands in DecodeJpeg's setjmp, which then sees 1.
void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// The range tests come before the casts, so a negative size never becomes a huge unsigned one, and
// the product stays far inside 64 bits. At a width of 65535, a height of 10922 needs 2,147,319,810
// bytes and passes; 10923 needs 2,147,516,415 and exceeds the 2,147,483,648 allowed.
bool SizeFits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 <= kMaxImageBytes;
}

// The opened file's preview, else its half-size development. The sensor
// is unpacked only when the file's bytes can fill the size it states: the
// raw library makes the whole sensor's buffer before it reads a pixel (a
// file of 6,877 bytes asked for 370 MB).
RawImage* Develop(LibRaw& raw, uint64_t fileBytes) {
  auto image = std::make_unique<RawImage>();
  if (raw.imgdata.idata.xmpdata != nullptr && raw.imgdata.idata.xmplen > 0)
    image->mXMP.assign(raw.imgdata.idata.xmpdata, raw.imgdata.idata.xmplen);

  // A preview that is absent, of another kind or undecodable is not an error here: control falls
  // through to the sensor data, with the XMP already kept in the image.
  if (raw.unpack_thumb() == LIBRAW_SUCCESS) {
    int error = 0;
    libraw_processed_image_t* thumb = raw.dcraw_make_mem_thumb(&error);
    if (thumb != nullptr) {
      bool ok = false;
      if (thumb->type == LIBRAW_IMAGE_JPEG)
        ok = DecodeJpeg(thumb->data, thumb->data_size, *image);
      else if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8 &&
               SizeFits(thumb->width, thumb->height) &&
               static_cast<uint64_t>(thumb->width) * thumb->height * 3 <= thumb->data_size) {
        image->mWidth = thumb->width;
        image->mHeight = thumb->height;
        image->mPixels.assign(thumb->data, thumb->data + size_t(thumb->width) * thumb->height * 3);
        ok = true;
      }
      // The library allocated this block, so it is released whether or not the preview was usable;
      // the pixels have been copied out by now.
      LibRaw::dcraw_clear_mem(thumb);
      if (ok)
        return image.release();
    }
  }
  const auto& sizes = raw.imgdata.sizes;
  if (!plat::budget::RawSensorFitsBytes(sizes.raw_width, sizes.raw_height, fileBytes))
    return nullptr;
  // Both settings must be in place before unpacking and processing. Half size turns each 2 x 2
  // block of the sensor into one pixel, so 64 x 48 becomes 32 x 24, and 8 bits per sample matches
  // RawImage's layout.
  raw.imgdata.params.half_size = 1;
  raw.imgdata.params.output_bps = 8;
  if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
    return nullptr;
  int error = 0;
  libraw_processed_image_t* developed = raw.dcraw_make_mem_image(&error);
  if (developed == nullptr)
    return nullptr;
  // The stated size is checked against the bytes really delivered before the copy, which would
  // otherwise read past the block. The result is held in a flag because the block is released
  // before returning.
  bool ok = developed->type == LIBRAW_IMAGE_BITMAP && developed->colors == 3 && developed->bits == 8 &&
            SizeFits(developed->width, developed->height) &&
            static_cast<uint64_t>(developed->width) * developed->height * 3 <= developed->data_size;
  if (ok) {
    image->mWidth = developed->width;
    image->mHeight = developed->height;
    image->mPixels.assign(developed->data, developed->data + size_t(developed->width) * developed->height * 3);
  }
  LibRaw::dcraw_clear_mem(developed);
  return ok ? image.release() : nullptr;
}

} // namespace

const std::string& RawExtensions() {
  // Built on the first call and kept for the life of the program, so the reference stays valid.
  // The 37 names of 3 letters and 36 commas make 147 characters.
  static const std::string list = [] {
    std::string text;
    for (const char* e : kRawExtensions) {
      if (!text.empty())
        text += ',';
      text += e;
    }
    return text;
  }();
  return list;
}

bool IsRawExtension(const char* extension) {
  if (extension == nullptr)
    return false;
  for (const char* e : kRawExtensions) {
    // Compares case and all, without a dot: "dcr" matches, "DCR" and ".dcr" do not.
    if (std::strcmp(e, extension) == 0)
      return true;
  }
  return false;
}

bool DecodeJpeg(const uint8_t* bytes, size_t length, RawImage& out) {
  if (bytes == nullptr || length < 4 || length > kMaxImageBytes || DCTCheckBudget(bytes, length) != DCTVerdict::kFits)
    return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = OnJpegError;
  error.mgr.output_message = OnJpegMessage; // corrupt-data warnings stay quiet
  std::vector<uint8_t> pixels;
  // Returns 0 when set, and 1 when OnJpegError jumps back. It is armed before the first library
  // call that can report an error, and every failure after it goes through
  // jpeg_destroy_decompress.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
  // No frame whose bytes cannot fill it (fewer than a byte for every 512
  // pixels): a file of 241 bytes whose frame claims 18761 x 18761 had
  // 1 GB taken and cleared before a row was decoded.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !SizeFits(info.image_width, info.image_height) ||
      !DexJPEG::FrameFitsItsBytes(info.image_width, info.image_height, length)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The decoder's own buffers (a progressive image's coefficients) stay
  // within what the image itself may take.
  info.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);
  // Has to follow the header, which resets this to a default, and precede the start of decoding.
  // Grey pictures are expanded to three samples; a colour space the library cannot turn into RGB
  // ends in OnJpegError.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || !SizeFits(info.output_width, info.output_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const size_t row = size_t(info.output_width) * 3;
  pixels.resize(row * info.output_height);
  // jpeg_read_scanlines advances output_scanline, which serves as both loop counter and row index.
  // With 160 pixels across, a row is 480 bytes and row 50 starts at byte 24,000.
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = pixels.data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  // The result is written only after the whole picture has decoded, so a failure leaves the
  // caller's image as it was. Develop relies on this when it goes on to the sensor.
  out.mWidth = static_cast<int32_t>(info.output_width);
  out.mHeight = static_cast<int32_t>(info.output_height);
  jpeg_destroy_decompress(&info);
  out.mPixels = std::move(pixels);
  return true;
}

// A raw library object whose reports of damaged data stay quiet (the read
// fails or develops what it can).
std::unique_ptr<LibRaw> QuietRaw() {
  auto raw = std::make_unique<LibRaw>(0);
  raw->set_dataerror_handler(nullptr, nullptr);
  return raw;
}

RawImage* ReadRawFile(const char* path) {
  auto raw = QuietRaw();
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0 || raw->open_file(path) != LIBRAW_SUCCESS)
    return nullptr;
  return Develop(*raw, uint64_t(info.st_size));
}

RawImage* ReadRawMemory(const void* bytes, size_t length) {
  auto raw = QuietRaw();
  // The library reads from the caller's bytes rather than a copy, so they must stay in place until
  // this returns; the cast only meets its signature.
  if (bytes == nullptr || length == 0 || raw->open_buffer(const_cast<void*>(bytes), length) != LIBRAW_SUCCESS)
    return nullptr;
  return Develop(*raw, length);
}

std::string SidecarPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts as an extension only in the last path component and not as its first character.
  // In "/a.b/name" the dot is at 2 and the slash at 4, so ".xmp" is appended whole; "/d/.nef"
  // becomes "/d/.nef.xmp".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? path.substr(0, dot) : path) + ".xmp";
}

bool ReadSidecar(const std::string& path, std::string& packet) {
  FILE* file = std::fopen(SidecarPath(path).c_str(), "rb");
  if (file == nullptr)
    return false;
  std::string text;
  char chunk[4096];
  size_t n = 0;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, n);
    // Tested after each chunk, so exactly 64 MB passes and one byte more fails, with at most one
    // chunk held beyond the limit.
    if (text.size() > (64u << 20)) {
      ok = false;
      break;
    }
  }
  std::fclose(file);
  // An empty sidecar counts as none, and the caller's packet is left alone on failure.
  if (!ok || text.empty())
    return false;
  packet = std::move(text);
  return true;
}

bool WriteSidecar(const std::string& path, const std::string& packet) {
  const std::string target = SidecarPath(path);
  // The temporary lies in the target's own folder because a rename cannot cross file systems.
  // mkstemp fills in the X characters in place, so temp then names the real file.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0)
    return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < packet.size()) {
    // One write may take less than asked: if 4 of 10 bytes go out, the next turn sends 6 from
    // offset 4.
    const ssize_t n = ::write(fd, packet.data() + done, packet.size() - done);
    if (n < 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // mkstemp creates the file for its owner alone, so the mode is widened for other readers. The
  // data is flushed before the rename, so the final name does not come to point at unwritten
  // contents.
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // The close stands first in the expression so that the descriptor is closed even after an
  // earlier failure.
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), target.c_str()) == 0)
    return true;
  ::unlink(temp.c_str());
  return false;
}

} // namespace vqps
