//===- platform/zib/PlatQRM.cpp - The image-block host's graphics manager -===//
//
// A display list is a header ("KQDL", version) and records: an operation
// byte, a 32-bit little-endian payload length and the payload (numbers
// little-endian, floats as IEEE singles). The recorder writes the end
// record after every record, and the next record over it, so the stream
// always holds a whole list. Playback checks every length against its operation
// before it draws: a record that runs past the stream's end is a list cut
// short, a record of the wrong size or an unknown operation a bad list.
//
//===----------------------------------------------------------------------===//
#include "platform/zib/PlatQRM.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/budget/ReadBudget.h"
#include "platform/zib/PlatZIBInternal.h"

namespace plat::zib {

// Serves drawing ports, images, colour spaces and profiles as tagged, reference-counted objects,
// and hands their procedures out in one table at the end. A drawing call checks its operands, then
// either appends a record to a display-list stream or draws with cairo into an image's surface,
// depending on the port's mode. Playing a list reads those records back and sends them, matrix
// records apart, through the same drawing procedures on a raster port. Drawn pixels reach the
// three-byte image buffer when its base address is asked for.
constexpr uint32_t kQRMMagic = 0x51524D4F; // 'QRMO'

// The common head of every object handed out. A new object starts with one reference, which
// belongs to its creator, and the virtual destructor lets ReleaseObject delete any kind through
// this type.
struct QRMObjectRec {
  uint32_t magic = kQRMMagic;
  uint32_t kind;
  std::atomic<int32_t> refs{1};
  explicit QRMObjectRec(uint32_t k);
  virtual ~QRMObjectRec();
  QRMObjectRec(const QRMObjectRec&) = delete;
  QRMObjectRec& operator=(const QRMObjectRec&) = delete;
};

namespace {

std::atomic<size_t> gLiveObjects{0};

// Null fails the test, but any other pointer has its tag read through it, so it must point at
// readable memory. The As... helpers below rest on this before they cast.
bool IsObject(QRMObject o, uint32_t kind) { return o && o->magic == kQRMMagic && o->kind == kind; }

void AddRefObject(QRMObject o) {
  if (o && o->magic == kQRMMagic)
    o->refs.fetch_add(1);
}
// fetch_sub gives the count as it was before, so the caller that sees 1 held the last reference
// and deletes. With two threads releasing at once, just one of them sees that 1.
void ReleaseObject(QRMObject o) {
  if (o && o->magic == kQRMMagic && o->refs.fetch_sub(1) == 1)
    delete o;
}
uint32_t KindOf(QRMObject o) { return o && o->magic == kQRMMagic ? o->kind : 0; }

/// Holds one reference to an object.
template <class T> class Ref {
public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(nullptr); }
  // The new object gains its reference before the old one loses its own, so resetting to the
  // object already held cannot delete it on the way. SetPortDefaultProfile depends on this when it
  // passes a port its own output profile again.
  void Reset(T* o) {
    if (o)
      AddRefObject(o);
    if (fObject)
      ReleaseObject(fObject);
    fObject = o;
  }
  T* Get() const { return fObject; }
  T* operator->() const { return fObject; }
  explicit operator bool() const { return fObject != nullptr; }

private:
  T* fObject = nullptr;
};

struct ColorSpaceRec : QRMObjectRec {
  ColorSpaceRec() : QRMObjectRec(kQRMColorSpaceKind) {}
  int32_t family = 1;
  uint32_t flags = 0;
};

// Wraps one reference to a colour engine profile together with the settings to use it with. The
// destructor gives that reference back, so the profile field may be set only once the reference
// has been taken.
struct ProfileRec : QRMObjectRec {
  ProfileRec() : QRMObjectRec(kQRMProfileKind) {}
  ~ProfileRec() override {
    if (profile)
      colour::YCX_UnReferenceProfileProc2(profile);
  }
  colour::YCX_Profile profile = nullptr;
  int32_t intent = 0;
  int32_t blackPoint = 0;
  bool flag = false;
};

// Keeps its pixels twice: in the cairo surface, where ports draw, and in bytes, the packed
// three-byte rows that callers read. Sync copies from the surface to bytes and not the other way.
struct ImageRec : QRMObjectRec {
  ImageRec() : QRMObjectRec(kQRMImageKind) {}
  ~ImageRec() override {
    if (surface)
      cairo_surface_destroy(surface);
  }
  /// Brings the three-byte pixels up to date with the drawing.
  void Sync() {
    // Drew sets the flag after each drawing, so repeated reads without drawing in between cost no
    // copy.
    if (!dirty)
      return;
    // Cairo may still hold drawing back, and asks for a flush before the surface's memory is read
    // directly.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y) {
      // The two strides differ: cairo rows hold four bytes a pixel and may be padded, while the
      // rows in bytes are exactly width * 3. An RGB24 pixel is a native 32-bit word with red in
      // bits 16 to 23, so shifting gives the same result on either byte order.
      const auto* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
      uint8_t* out = bytes.data() + size_t(y) * rowBytes;
      for (int32_t x = 0; x < width; ++x, out += 3) {
        out[0] = uint8_t(in[x] >> 16);
        out[1] = uint8_t(in[x] >> 8);
        out[2] = uint8_t(in[x]);
      }
    }
    dirty = false;
  }
  Ref<ColorSpaceRec> space;
  Ref<ProfileRec> profile;
  int32_t bounds[4] = {};
  int32_t width = 0, height = 0, rowBytes = 0;
  std::vector<uint8_t> bytes;
  cairo_surface_t* surface = nullptr;
  // True while the surface holds drawing that bytes does not show yet.
  bool dirty = false;
};

using Matrix = std::array<float, 6>;
constexpr Matrix kIdentity = {1, 0, 0, 1, 0, 0};

// The six numbers go in cairo's order, xx, yx, xy, yy, x0, y0, so the last two are the
// translation.
cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m[0], m[1], m[2], m[3], m[4], m[5]);
  return c;
}

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v))
      return false;
  return true;
}

// These values are the operation bytes stored in streams. A new operation must take an unused
// number: putting one in the middle would shift those after it, and lists already written would
// play wrongly.
enum Op : uint8_t {
  kOpSetColor = 1,
  kOpMoveTo,
  kOpLineTo,
  kOpCurveTo,
  kOpClosePath,
  kOpFill,
  kOpStroke,
  kOpClip,
  kOpSave,
  kOpRestore,
  kOpImage,
  kOpText,
  kOpMatrix,
  kOpEnd = 0xFF,
};
constexpr char kListMagic[4] = {'K', 'Q', 'D', 'L'};
constexpr uint32_t kListVersion = 1;
// The largest payload, 256 MiB. Append refuses to write a larger one and PlayDisplayList refuses
// to read one, so both sides must keep the same limit.
constexpr uint32_t kMaxRecord = 256u << 20;
constexpr int32_t kMaxSide = 32767; // the rasteriser's limit
// Bounds how deeply saves may nest, on recording and raster ports alike, and with it the growth of
// PortRec::saved.
constexpr int kMaxSaves = 1024;
// One operation byte and four length bytes. The end record consists of nothing else.
constexpr size_t kRecordHeader = 5;

// One type serves all three modes. A display-list port uses the stream and its counters, a raster
// port the image, the cairo context and the profiles. The destructor releases the context first;
// the image reference goes afterwards, when the members are destroyed.
struct PortRec : QRMObjectRec {
  enum Mode { kRecording, kPlayback, kRaster };
  PortRec() : QRMObjectRec(kQRMPortKind) {}
  ~PortRec() override {
    if (cmykTransform)
      colour::YCX_UnReferenceTransformProc2(cmykTransform);
    if (cr)
      cairo_destroy(cr);
    if (stream)
      host::Release(stream);
  }

  Mode mode = kRaster;
  // The first lasting error. On a recording port it stops all further records, as Append returns
  // it before writing; on a raster port it is kept for PortError while drawing calls go on.
  int32_t error = kQRMNoError;
  uint32_t flags = 0;
  // Display lists
  ZIBContainer stream = nullptr;
  uint32_t options = 0;
  // Counts the records written, without the end record.
  uint32_t records = 0;
  // The bytes of all records, without the 8-byte list header and the end record. So 8 + listBytes
  // is where the next record goes.
  uint64_t listBytes = 0;
  // Raster
  Ref<ImageRec> image;
  cairo_t* cr = nullptr;
  // A point goes through user first and then base. SetMatrix replaces base, while a list being
  // played changes user alone and so stays within the placement its target was given.
  Matrix base = kIdentity;
  Matrix user = kIdentity;
  // On a raster port, the user matrix of each open save, pushed and popped in step with cairo_save
  // and cairo_restore. On a recording port the entries are placeholders and just the number of
  // them matters.
  std::vector<Matrix> saved;
  Ref<ProfileRec> output;
  // Indexed by colour family; EngineCMYK takes RGB from 1 and CMYK from 2.
  Ref<ProfileRec> defaults[4];
  colour::YCX_Transform cmykTransform = nullptr;
  // Set once building the transform has been tried, whether or not it worked, so that a failure is
  // not repeated for every colour. SetOutputProfile clears it.
  bool cmykTried = false;
};

// The process's default profiles, copied into each new raster port.
std::mutex gDefaultsLock;
// Each entry that is not null owns one reference to its engine profile; gDefaultsLock guards
// reading and replacing them.
colour::YCX_Profile gDefaults[4] = {};

PortRec* AsPort(QRMPort p) { return IsObject(p, kQRMPortKind) ? static_cast<PortRec*>(p) : nullptr; }
ImageRec* AsImage(QRMImage i) { return IsObject(i, kQRMImageKind) ? static_cast<ImageRec*>(i) : nullptr; }
ProfileRec* AsProfile(QRMColorProfile p) {
  return IsObject(p, kQRMProfileKind) ? static_cast<ProfileRec*>(p) : nullptr;
}

// Recording ---------------------------------------------------------------------------------

class Record {
public:
  explicit Record(Op op) { fBytes.push_back(op), fBytes.resize(kRecordHeader); }
  Record& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      fBytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Record& I32(int32_t v) { return U32(uint32_t(v)); }
  // Copies the bits rather than converting the value, so playback gets back exactly the float that
  // was recorded.
  Record& F(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return U32(u);
  }
  Record& Bytes(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    fBytes.insert(fBytes.end(), b, b + size);
    return *this;
  }
  // Writes the length and then the bytes, without the closing NUL. Payload::Text reads this form
  // back.
  Record& Text(const char* text) {
    const size_t n = std::strlen(text);
    return U32(uint32_t(n)).Bytes(text, n);
  }
  std::vector<uint8_t>& Finish() {
    const uint32_t length = uint32_t(fBytes.size() - kRecordHeader);
    for (int i = 0; i < 4; ++i)
      fBytes[1 + i] = uint8_t(length >> (8 * i));
    fBytes.push_back(kOpEnd);
    fBytes.resize(fBytes.size() + 4, 0);
    return fBytes;
  }

private:
  std::vector<uint8_t> fBytes;
};

// Writes the record with a fresh end record behind it, over the end record of the list so far. A
// MoveTo has 8 bytes of operands: on an empty list, 18 bytes (5 + 8 + 5) go to offset 8 and
// listBytes grows by 13, so the next record starts at 21, on top of the end record just written.
// The counters move only after a complete write.
int32_t Append(PortRec& port, Record& record) {
  if (port.error)
    return port.error;
  std::vector<uint8_t>& bytes = record.Finish();
  // Finish has added two headers' worth of bytes, the record's own and the end record, so taking
  // both off leaves the payload. An oversized record is refused without touching the stream or the
  // port's error, and recording can go on.
  if (bytes.size() - 2 * kRecordHeader > kMaxRecord)
    return kQRMBadParameter;
  // At the recorder's own place: a playback on the same stream moves its
  // position.
  if (!host::Seek(port.stream, int64_t(8 + port.listBytes), 0) ||
      !host::Write(port.stream, bytes.data(), uint32_t(bytes.size())))
    return port.error = kQRMStreamError;
  ++port.records;
  port.listBytes += bytes.size() - kRecordHeader;
  return kQRMNoError;
}

// Raster drawing ------------------------------------------------------------------------------

void ApplyMatrix(PortRec& port) {
  cairo_matrix_t user = ToCairo(port.user), base = ToCairo(port.base), both;
  cairo_matrix_multiply(&both, &user, &base);
  // The inversion is a test for singularity: setting a singular matrix would put the cairo context
  // into an error state, which it does not leave again. The matrix now holds its own inverse, so
  // the second inversion brings it back.
  if (cairo_matrix_invert(&both) != CAIRO_STATUS_SUCCESS)
    return; // a singular transform draws nothing visible: keep the last one
  cairo_matrix_invert(&both);
  cairo_set_matrix(port.cr, &both);
}

// True when the current transform mirrors, such as one with y pointing up over cairo's downward
// rows: scales of 1 and -1 give a determinant of -1. Images and text use it to stay upright.
bool Flipped(PortRec& port) {
  cairo_matrix_t m;
  cairo_get_matrix(port.cr, &m);
  return m.xx * m.yy - m.xy * m.yx < 0;
}

/// After drawing into the image: 0, or kQRMDrawingFailed, which the port
/// keeps as its error when it has none yet.
int32_t Drew(PortRec& port) {
  port.image->dirty = true;
  // A cairo context keeps its first error and ignores later drawing, so a failure seen here may
  // come from an earlier call on the same port.
  if (cairo_status(port.cr) == CAIRO_STATUS_SUCCESS)
    return kQRMNoError;
  if (!port.error)
    port.error = kQRMDrawingFailed;
  return kQRMDrawingFailed;
}

/// CMYK to RGB through the colour engine, from the CMYK default profile
/// to the output profile (the RGB default without one).
bool EngineCMYK(PortRec& port, const float* cmyk, double* rgb) {
  if (!port.cmykTried) {
    port.cmykTried = true;
    ProfileRec* to = port.output ? port.output.Get() : port.defaults[1].Get();
    ProfileRec* from = port.defaults[2].Get();
    if (from && to) {
      colour::YCX_Options options{};
      options.count = 1;
      options.entries[0] = {0x6B707463 /* 'kptc' */, uint32_t(from->blackPoint != 0)};
      if (colour::YCX_MakeColorTransformProc2(from->profile, to->profile, from->intent, &options,
                                              &port.cmykTransform) != 0)
        port.cmykTransform = nullptr;
    }
  }
  if (!port.cmykTransform)
    return false;
  // The engine is given one pixel of four 8-bit samples, so the colour is rounded to steps of
  // 1/255: 0.5 becomes 127.5 and then 128. SetColor has already brought the components into 0 to
  // 1, so the cast cannot overflow.
  uint8_t in[4], out[3] = {};
  for (int i = 0; i < 4; ++i)
    in[i] = uint8_t(std::lround(cmyk[i] * 255));
  colour::YCX_PackingSpec source{}, destination{};
  source.space = 0x434D594B; // 'CMYK'
  source.channels = 4;
  source.bytesPerSample = 1;
  // Each channel starts at its own byte of the one interleaved pixel, four bytes for the source
  // and three for the destination.
  for (int i = 0; i < 4; ++i)
    source.channel[i] = {in + i, 4, 4, 0};
  destination.space = 0x52474220; // 'RGB '
  destination.channels = 3;
  destination.bytesPerSample = 1;
  for (int i = 0; i < 3; ++i)
    destination.channel[i] = {out + i, 3, 3, 0};
  if (colour::YCX_ApplyGeneralProc2(port.cmykTransform, &source, &destination, 1, 1, nullptr) != 0)
    return false;
  for (int i = 0; i < 3; ++i)
    rgb[i] = out[i] / 255.0;
  return true;
}

// The family decides how many components are read: 0 is grey, 1 RGB, and anything else is taken as
// CMYK, so callers must have checked it with Components first.
int32_t RasterColor(PortRec& port, int32_t family, const float* c) {
  double rgb[3];
  if (family == 0) {
    rgb[0] = rgb[1] = rgb[2] = c[0];
  } else if (family == 1) {
    rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
  } else if (!EngineCMYK(port, c, rgb)) {
    // Without the engine, each ink and then black takes away light: C 0.2, M 0.4, Y 0, K 0.5 gives
    // R 0.8 * 0.5 = 0.4, G 0.3 and B 0.5.
    for (int i = 0; i < 3; ++i)
      rgb[i] = (1.0 - c[i]) * (1.0 - c[3]);
  }
  cairo_set_source_rgb(port.cr, rgb[0], rgb[1], rgb[2]);
  return kQRMNoError;
}

// Wraps the pixels in a temporary cairo surface and paints it through a matrix that takes the
// picture's w by h pixels onto the rectangle. Expects operands that ImageFits has accepted, since
// it divides by w and h.
int32_t RasterImage(PortRec& port, const uint8_t* rgb, int32_t w, int32_t h, int32_t rowBytes, float x, float y,
                    float dw, float dh) {
  // Picture space onto the rectangle, the first row along its upper edge;
  // a rectangle without area draws nothing (and must not make the context
  // unusable with a singular transform).
  const bool flipped = Flipped(port);
  cairo_matrix_t place;
  cairo_matrix_init(&place, double(dw) / w, 0, 0, (flipped ? -double(dh) : double(dh)) / h, x,
                    flipped ? double(y) + dh : y);
  cairo_matrix_t check = place, ctm;
  cairo_get_matrix(port.cr, &ctm);
  cairo_matrix_multiply(&check, &place, &ctm);
  // Tested on a copy, because inverting overwrites the matrix. Drew then reports success for a
  // rectangle without area, or the error the context already had.
  if (cairo_status(port.cr) != CAIRO_STATUS_SUCCESS || cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS)
    return Drew(port);

  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return kQRMOutOfMemory;
  }
  uint8_t* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (int32_t j = 0; j < h; ++j) {
    const uint8_t* in = rgb + size_t(j) * rowBytes;
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(j) * stride);
    for (int32_t i = 0; i < w; ++i, in += 3)
      out[i] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
  }
  // The pixels were written behind cairo's back, so it has to be told before it uses the surface.
  cairo_surface_mark_dirty(picture);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
  // The pattern holds its own reference to the surface, so this drops just the local one; the
  // pixels live until the pattern is destroyed.
  cairo_surface_destroy(picture);
  cairo_pattern_set_filter(pattern, port.flags & kQRMSmoothImages ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Repeats the border pixels outwards, so that filtering at the picture's edge does not blend in
  // transparent black.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

  // Cairo's current path is not part of what cairo_save keeps, and clipping to the picture
  // consumes it. A path the caller is still building is therefore copied here and put back after
  // the restore, when the matrix is again the one it was copied under.
  cairo_path_t* path = cairo_copy_path(port.cr);
  cairo_save(port.cr);
  cairo_transform(port.cr, &place);
  cairo_new_path(port.cr);
  cairo_rectangle(port.cr, 0, 0, w, h);
  cairo_clip(port.cr);
  cairo_set_source(port.cr, pattern);
  cairo_paint(port.cr);
  cairo_restore(port.cr);
  cairo_pattern_destroy(pattern);
  cairo_new_path(port.cr);
  if (path && path->status == CAIRO_STATUS_SUCCESS)
    cairo_append_path(port.cr, path);
  cairo_path_destroy(path);
  return Drew(port);
}

// Draws with the baseline starting at x, y. The face from TYFaceFor is given back at the end, and
// all other changes to the context are undone by the save and restore around them.
int32_t RasterText(PortRec& port, TYFontSet fonts, const char* family, float size, float x, float y,
                   const char* utf8) {
  cairo_font_face_t* face = TYFaceFor(fonts, family);
  if (!face)
    return kQRMDrawingFailed;
  cairo_save(port.cr);
  cairo_set_font_face(port.cr, face);
  cairo_matrix_t font;
  // Under a mirroring transform the glyphs are mirrored once more, so that they come out upright.
  cairo_matrix_init_scale(&font, size, Flipped(port) ? -size : size);
  cairo_set_font_matrix(port.cr, &font);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options,
                                   port.flags & kQRMSmoothText ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Without hinting, outlines and advances are not fitted to the pixel grid, so the text keeps its
  // proportions at every scale.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(port.cr, options);
  cairo_font_options_destroy(options);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(port.cr);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // The -1 tells cairo that the text ends at its NUL. Text that is not valid UTF-8 gives
  // CAIRO_STATUS_INVALID_STRING, which is the caller's mistake and is answered as a bad parameter.
  const cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(scaled, x, y, utf8, -1, &glyphs, &count, nullptr, nullptr, nullptr);
  int32_t answer = kQRMNoError;
  if (status == CAIRO_STATUS_SUCCESS)
    cairo_show_glyphs(port.cr, glyphs, count);
  else
    answer = status == CAIRO_STATUS_INVALID_STRING ? kQRMBadParameter : kQRMDrawingFailed;
  cairo_glyph_free(glyphs);
  cairo_restore(port.cr);
  cairo_font_face_destroy(face);
  // Drew is reached only when the glyphs were shown; a failure before that neither marks the image
  // as changed nor sets the port's error.
  return answer ? answer : Drew(port);
}

// Antialiasing belongs to the state that cairo_restore brings back, and Flags changes just the
// port's field. Fill, clip and stroke therefore apply it anew each time they draw.
void SmoothShapes(PortRec& port) {
  cairo_set_antialias(port.cr, port.flags & kQRMSmoothShapes ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// The port procedures, for both recording and raster ports -----------------------------------

/// The port for drawing: recording or raster.
PortRec* DrawingPort(QRMPort p, int32_t& error) {
  PortRec* port = AsPort(p);
  error = !port ? kQRMBadParameter : port->mode == PortRec::kPlayback ? kQRMWrongPort : kQRMNoError;
  return error ? nullptr : port;
}

// Returns 0 for an unknown family, which SetColor and PlayRecord treat as an error. Callers'
// arrays of four floats rely on 4 being the most it returns.
size_t Components(int32_t family) { return family == 0 ? 1 : family == 1 ? 3 : family == 2 ? 4 : 0; }

int32_t SetColor(QRMPort p, int32_t family, const float* components) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  const size_t n = Components(family);
  if (!port || !n || !components)
    return port ? kQRMBadParameter : e;
  float c[4];
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(components[i]))
      return kQRMBadParameter;
    // Values out of range are clamped rather than refused: 1.5 is stored as 1. Recorded colours
    // are clamped as well, so a list holds values from 0 to 1.
    c[i] = std::fmin(1.f, std::fmax(0.f, components[i]));
  }
  if (port->mode == PortRec::kRecording) {
    Record r(kOpSetColor);
    r.I32(family);
    for (size_t i = 0; i < n; ++i)
      r.F(c[i]);
    return Append(*port, r);
  }
  return RasterColor(*port, family, c);
}

// The pattern of the drawing procedures: check the port, check the operands, then either record
// them or act at once. The checks come before the branch, so a recording port refuses what a
// raster port would refuse.
int32_t MoveTo(QRMPort p, float x, float y) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !Finite({x, y}))
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpMoveTo);
    r.F(x).F(y);
    return Append(*port, r);
  }
  cairo_move_to(port->cr, x, y);
  return kQRMNoError;
}

int32_t LineTo(QRMPort p, float x, float y) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !Finite({x, y}))
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpLineTo);
    r.F(x).F(y);
    return Append(*port, r);
  }
  cairo_line_to(port->cr, x, y);
  return kQRMNoError;
}

int32_t CurveTo(QRMPort p, float x1, float y1, float x2, float y2, float x3, float y3) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !Finite({x1, y1, x2, y2, x3, y3}))
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpCurveTo);
    r.F(x1).F(y1).F(x2).F(y2).F(x3).F(y3);
    return Append(*port, r);
  }
  cairo_curve_to(port->cr, x1, y1, x2, y2, x3, y3);
  return kQRMNoError;
}

/// An operation without operands, or with one 32-bit operand.
int32_t Simple(QRMPort p, Op op, uint32_t operand, bool hasOperand) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port)
    return e;
  if (port->mode == PortRec::kRecording) {
    // Saves and restores pair up in a list as on a raster port.
    if ((op == kOpSave && port->saved.size() >= kMaxSaves) || (op == kOpRestore && port->saved.empty()))
      return kQRMBadParameter;
    Record r(op);
    if (hasOperand)
      r.U32(operand);
    const int32_t e = Append(*port, r);
    // Counted only once the record is in the stream, so a failed write leaves the nesting as the
    // list has it.
    if (!e && op == kOpSave)
      port->saved.push_back(kIdentity);
    else if (!e && op == kOpRestore)
      port->saved.pop_back();
    return e;
  }
  cairo_t* cr = port->cr;
  switch (op) {
  case kOpClosePath:
    cairo_close_path(cr);
    return kQRMNoError;
  case kOpFill:
    SmoothShapes(*port);
    cairo_set_fill_rule(cr, operand ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return Drew(*port);
  case kOpClip:
    SmoothShapes(*port);
    cairo_set_fill_rule(cr, operand ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    // Clipping changes no pixels, so unlike filling it does not go through Drew.
    return kQRMNoError;
  case kOpSave:
    if (port->saved.size() >= kMaxSaves)
      return kQRMBadParameter;
    // Both stacks move together: cairo keeps its own matrix, colour and clip, while user has to be
    // kept here because a later ApplyMatrix computes from it.
    port->saved.push_back(port->user);
    cairo_save(cr);
    return kQRMNoError;
  case kOpRestore:
    if (port->saved.empty())
      return kQRMBadParameter;
    port->user = port->saved.back();
    port->saved.pop_back();
    cairo_restore(cr);
    return kQRMNoError;
  default:
    return kQRMBadParameter;
  }
}

int32_t ClosePath(QRMPort p) { return Simple(p, kOpClosePath, 0, false); }
int32_t Fill(QRMPort p, int32_t evenOdd) { return Simple(p, kOpFill, evenOdd != 0, true); }
int32_t Clip(QRMPort p, int32_t evenOdd) { return Simple(p, kOpClip, evenOdd != 0, true); }
int32_t Save(QRMPort p) { return Simple(p, kOpSave, 0, false); }
int32_t Restore(QRMPort p) { return Simple(p, kOpRestore, 0, false); }

int32_t Stroke(QRMPort p, float width) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !Finite({width}) || width < 0)
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpStroke);
    r.F(width);
    return Append(*port, r);
  }
  SmoothShapes(*port);
  // No wider on the raster than twice the rasteriser's largest side: no
  // real drawing strokes wider, and the rasteriser's joins and caps grow
  // with the width (a few bytes of a list asked it for tens of megabytes).
  double dx = width, dy = 0, ex = 0, ey = width;
  cairo_user_to_device_distance(port->cr, &dx, &dy);
  cairo_user_to_device_distance(port->cr, &ex, &ey);
  const double onRaster = std::max(std::hypot(dx, dy), std::hypot(ex, ey));
  constexpr double kWidest = 2.0 * kMaxSide;
  cairo_set_line_width(port->cr, onRaster > kWidest ? width * (kWidest / onRaster) : width);
  cairo_stroke(port->cr);
  return Drew(*port);
}

// Widened to 64 bits because the products can exceed 32: 32767 * 32767 * 3 is over three billion.
// The 64 bytes held back leave room for the 24 bytes of operands that DrawImage records ahead of
// the pixels.
bool ImageFits(const uint8_t* rgb, int32_t w, int32_t h, int32_t rowBytes) {
  return rgb && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && int64_t(rowBytes) >= int64_t(w) * 3 &&
         int64_t(w) * h * 3 <= kMaxRecord - 64;
}

int32_t DrawImage(QRMPort p, const uint8_t* rgb, int32_t w, int32_t h, int32_t rowBytes, float x, float y,
                  float dw, float dh) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !ImageFits(rgb, w, h, rowBytes) || !Finite({x, y, dw, dh}))
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpImage);
    r.I32(w).I32(h).F(x).F(y).F(dw).F(dh);
    // Rows are packed to w * 3 bytes, dropping any padding of the caller's; PlayRecord accepts an
    // image only in that form.
    for (int32_t j = 0; j < h; ++j)
      r.Bytes(rgb + size_t(j) * rowBytes, size_t(w) * 3);
    return Append(*port, r);
  }
  return RasterImage(*port, rgb, w, h, rowBytes, x, y, dw, dh);
}

int32_t DrawText(QRMPort p, TYFontSet fonts, const char* family, float size, float x, float y,
                 const char* utf8) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port)
    return e;
  // A null font set is allowed, and is what playback passes. The length limits hold for both modes
  // and keep a text record far below kMaxRecord.
  if ((fonts && !TYIsFontSet(fonts)) || !family || !utf8 || !Finite({size, x, y}) || size <= 0 ||
      std::strlen(family) > 1024 || std::strlen(utf8) > (1u << 20))
    return kQRMBadParameter;
  if (port->mode == PortRec::kRecording) {
    // The font set is not recorded, only the family name, so on playback the name is looked up
    // without a set.
    Record r(kOpText);
    r.F(size).F(x).F(y).Text(family).Text(utf8);
    return Append(*port, r);
  }
  return RasterText(*port, fonts, family, size, x, y, utf8);
}

int32_t SetMatrix(QRMPort p, const float* m) {
  int32_t e;
  PortRec* port = DrawingPort(p, e);
  if (!port || !m || !Finite({m[0], m[1], m[2], m[3], m[4], m[5]}))
    return port ? kQRMBadParameter : e;
  if (port->mode == PortRec::kRecording) {
    Record r(kOpMatrix);
    for (int i = 0; i < 6; ++i)
      r.F(m[i]);
    return Append(*port, r);
  }
  // On a raster port this replaces the whole transform, clearing user as well. In a list the same
  // call becomes a matrix record, which on playback replaces user and keeps the target's base.
  std::copy(m, m + 6, port->base.begin());
  port->user = kIdentity;
  ApplyMatrix(*port);
  return kQRMNoError;
}

int32_t PortError(QRMPort p) {
  PortRec* port = AsPort(p);
  return port ? port->error : kQRMBadParameter;
}

// Returns the flags as they stand after the call; any operation but kQRMSetFlags just reads them.
// The new flags are not recorded in a list.
uint32_t Flags(QRMPort p, int32_t operation, uint32_t value) {
  PortRec* port = AsPort(p);
  if (!port)
    return 0;
  if (operation == kQRMSetFlags)
    port->flags = value;
  return port->flags;
}

// Display-list ports -------------------------------------------------------------------------

int32_t NewDisplayListPort(ZIBContainer stream, uint32_t options, QRMPort* made) {
  if (!made)
    return kQRMBadParameter;
  *made = nullptr;
  if (!host::IsPositionableStream(stream))
    return kQRMBadParameter;
  if (options != kQRMRecord && options != kQRMPlayback)
    return kQRMBadOptions;
  auto* port = new (std::nothrow) PortRec;
  if (!port)
    return kQRMOutOfMemory;
  port->mode = options == kQRMRecord ? PortRec::kRecording : PortRec::kPlayback;
  port->options = options;
  // The reference is taken before the pointer is stored, because the port's destructor releases
  // whatever stream it finds there. The failure path below counts on that.
  host::AddRef(stream);
  port->stream = stream;
  if (options == kQRMRecord) {
    // Zeroed beforehand: the version's upper bytes and the end record's length are left at 0.
    // Writing one byte is enough for as long as kListVersion stays below 256.
    uint8_t header[8 + kRecordHeader] = {};
    std::memcpy(header, kListMagic, 4);
    header[4] = uint8_t(kListVersion);
    header[8] = kOpEnd;
    if (!host::Seek(stream, 0, 0) || !host::Write(stream, header, sizeof header)) {
      ReleaseObject(port);
      return kQRMStreamError;
    }
  }
  *made = port;
  return kQRMNoError;
}

int32_t DisplayListOptions(QRMPort p, uint32_t* options) {
  PortRec* port = AsPort(p);
  if (!port || port->mode == PortRec::kRaster || !options)
    return kQRMBadParameter;
  *options = port->options;
  return kQRMNoError;
}

int32_t DisplayListBytes(QRMPort p, uint64_t* bytes) {
  PortRec* port = AsPort(p);
  if (!port || port->mode != PortRec::kRecording || !bytes)
    return kQRMBadParameter;
  *bytes = 8 + port->listBytes + kRecordHeader;
  return kQRMNoError;
}

int32_t DisplayListRecords(QRMPort p, uint32_t* records) {
  PortRec* port = AsPort(p);
  if (!port || port->mode != PortRec::kRecording || !records)
    return kQRMBadParameter;
  *records = port->records;
  return kQRMNoError;
}

// The stream is lent without a new reference, so it can go away with the port unless the caller
// takes one.
ZIBContainer DisplayListStream(QRMPort p) {
  PortRec* port = AsPort(p);
  return port && port->mode != PortRec::kRaster ? port->stream : nullptr;
}

/// Reads a list's records off a stream, a chunk at a time.
class Reader {
public:
  explicit Reader(ZIBContainer stream) : fStream(stream) {}
  /// 0 when all count bytes came; cut short when fewer did.
  int32_t Read(void* buffer, uint32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count) {
      // The chunk is used up. A read may bring fewer bytes than asked for; only one that brings
      // none counts as the end of the stream.
      if (fAt == fHeld) {
        uint32_t got = 0;
        if (!host::Read(fStream, fChunk, sizeof fChunk, &got))
          return kQRMStreamError;
        if (got == 0)
          return kQRMListCutShort;
        fAt = 0, fHeld = got;
      }
      const uint32_t n = std::min(count, fHeld - fAt);
      std::memcpy(out, fChunk + fAt, n);
      fAt += n, out += n, count -= n;
    }
    return kQRMNoError;
  }

private:
  ZIBContainer fStream;
  uint8_t fChunk[16384];
  uint32_t fAt = 0, fHeld = 0;
};

/// The operands of one record.
class Payload {
public:
  explicit Payload(const std::vector<uint8_t>& bytes) : fBytes(bytes) {}
  bool U32(uint32_t& v) {
    if (fBytes.size() - fAt < 4)
      return false;
    v = uint32_t(fBytes[fAt]) | uint32_t(fBytes[fAt + 1]) << 8 | uint32_t(fBytes[fAt + 2]) << 16 |
        uint32_t(fBytes[fAt + 3]) << 24;
    fAt += 4;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u;
    return U32(u) && (v = int32_t(u), true);
  }
  bool F(float& v) {
    uint32_t u;
    return U32(u) && (std::memcpy(&v, &u, 4), true);
  }
  bool Text(std::string& text) {
    uint32_t n;
    if (!U32(n) || fBytes.size() - fAt < n)
      return false;
    text.assign(reinterpret_cast<const char*>(fBytes.data() + fAt), n);
    fAt += n;
    // A NUL inside would silently cut the text short, since DrawText takes C strings; such a
    // record is bad instead.
    return text.find('\0') == std::string::npos;
  }
  const uint8_t* Rest() const { return fBytes.data() + fAt; }
  size_t Left() const { return fBytes.size() - fAt; }
  bool Done() const { return fAt == fBytes.size(); }

private:
  const std::vector<uint8_t>& fBytes;
  size_t fAt = 0;
};

/// Draws one record into the raster port; kQRMBadDisplayList when its
/// operands do not fit the operation.
int32_t PlayRecord(uint8_t op, const std::vector<uint8_t>& bytes, PortRec& target, int& depth) {
  Payload in(bytes);
  float f[6];
  // Fills f with n floats and also demands that nothing follows them. It fits operations whose
  // remaining operands are all floats; images and text check their own.
  auto floats = [&](int n) {
    for (int i = 0; i < n; ++i)
      if (!in.F(f[i]))
        return false;
    return in.Done();
  };
  QRMPort t = &target;
  switch (op) {
  case kOpSetColor: {
    int32_t family;
    // The family fixes the exact size: an RGB colour is 4 bytes of family and 12 of components,
    // and a byte more or less makes the record bad.
    if (!in.I32(family) || !Components(family) || !floats(int(Components(family))))
      return kQRMBadDisplayList;
    return SetColor(t, family, f);
  }
  case kOpMoveTo:
    return floats(2) ? MoveTo(t, f[0], f[1]) : kQRMBadDisplayList;
  case kOpLineTo:
    return floats(2) ? LineTo(t, f[0], f[1]) : kQRMBadDisplayList;
  case kOpCurveTo:
    return floats(6) ? CurveTo(t, f[0], f[1], f[2], f[3], f[4], f[5]) : kQRMBadDisplayList;
  case kOpClosePath:
    return in.Done() ? ClosePath(t) : kQRMBadDisplayList;
  case kOpFill:
  case kOpClip: {
    uint32_t evenOdd;
    if (!in.U32(evenOdd) || !in.Done())
      return kQRMBadDisplayList;
    return op == kOpFill ? Fill(t, int32_t(evenOdd)) : Clip(t, int32_t(evenOdd));
  }
  case kOpStroke:
    return floats(1) ? Stroke(t, f[0]) : kQRMBadDisplayList;
  case kOpSave:
    if (!in.Done())
      return kQRMBadDisplayList;
    // Counts the saves made by this list alone, so that the restore below can tell them from those
    // the target had before.
    ++depth;
    return Save(t);
  case kOpRestore:
    // With no save of the list's own left, a restore would undo the one PlayDisplayList made to
    // protect the target's state.
    if (!in.Done() || depth == 0)
      return kQRMBadDisplayList;
    --depth;
    return Restore(t);
  case kOpImage: {
    int32_t w, h;
    if (!in.I32(w) || !in.I32(h))
      return kQRMBadDisplayList;
    for (int i = 0; i < 4; ++i)
      if (!in.F(f[i]))
        return kQRMBadDisplayList;
    // The sides are checked first, which keeps the product in range. The pixels must then fill the
    // rest of the record exactly, so DrawImage can read them in place without a copy.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || in.Left() != size_t(w) * size_t(h) * 3)
      return kQRMBadDisplayList;
    return DrawImage(t, in.Rest(), w, h, w * 3, f[0], f[1], f[2], f[3]);
  }
  case kOpText: {
    std::string family, text;
    if (!in.F(f[0]) || !in.F(f[1]) || !in.F(f[2]) || !in.Text(family) || !in.Text(text) || !in.Done())
      return kQRMBadDisplayList;
    return DrawText(t, nullptr, family.c_str(), f[0], f[1], f[2], text.c_str());
  }
  case kOpMatrix: {
    if (!floats(6))
      return kQRMBadDisplayList;
    if (!Finite({f[0], f[1], f[2], f[3], f[4], f[5]}))
      return kQRMBadDisplayList;
    // Sets user directly instead of calling SetMatrix, which would overwrite base and lose the
    // target's placement. Each matrix record replaces the one before it and does not add to it.
    std::copy(f, f + 6, target.user.begin());
    ApplyMatrix(target);
    return kQRMNoError;
  }
  default:
    return kQRMBadDisplayList;
  }
}

// Plays from the start of the stream, whatever its position, and stops at the first failure; what
// has been drawn by then stays in the image. A recording port can be played too, since its stream
// holds a whole list after each record.
int32_t PlayDisplayList(QRMPort p, QRMPort t, ZIBProgress progress, int32_t) {
  PortRec* port = AsPort(p);
  PortRec* target = AsPort(t);
  if (!port || !target || port->mode == PortRec::kRaster)
    return kQRMBadParameter;
  if (target->mode != PortRec::kRaster)
    return kQRMWrongPort;
  if (!host::Seek(port->stream, 0, 0))
    return kQRMStreamError;
  Reader reader(port->stream);
  uint8_t header[8];
  int32_t e = reader.Read(header, sizeof header);
  if (e)
    return e;
  if (std::memcmp(header, kListMagic, 4) != 0)
    return kQRMBadDisplayList;
  if ((header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24) != kListVersion)
    return kQRMBadVersion;

  // The list draws on top of the target's state and leaves it as it was.
  cairo_save(target->cr);
  // Mirrors the cairo_save above, so that saved and cairo's own stack stay equally deep. The size
  // is taken after this entry, which the clean-up loop therefore leaves in place.
  target->saved.push_back(target->user);
  const size_t savedBefore = target->saved.size();
  cairo_new_path(target->cr);
  // The list starts from the target's base alone; the target's user matrix comes back from saved
  // at the end.
  target->user = kIdentity;
  ApplyMatrix(*target);

  std::vector<uint8_t> bytes;
  int depth = 0;
  uint32_t played = 0;
  e = kQRMNoError;
  for (;;) {
    uint8_t head[kRecordHeader];
    if ((e = reader.Read(head, sizeof head)) != 0)
      break;
    const uint32_t length = head[1] | head[2] << 8 | head[3] << 16 | uint32_t(head[4]) << 24;
    if (head[0] == kOpEnd) {
      // The end record must be empty. Anything after it in the stream is ignored.
      e = length == 0 ? kQRMNoError : kQRMBadDisplayList;
      break;
    }
    if (length > kMaxRecord) {
      e = kQRMBadDisplayList;
      break;
    }
    // The stated length is never allocated before its bytes are read: the
    // record grows a step at a time as they arrive.
    bytes.clear();
    try {
      while (e == 0 && bytes.size() < length) {
        const size_t have = bytes.size();
        // FirstStep settles how much to add for the bytes still missing. A record that claims 200
        // MB in a short stream fails as cut short in Read, before the buffer has grown to that
        // size.
        const size_t step = size_t(plat::budget::FirstStep(length - have));
        bytes.resize(have + step);
        e = reader.Read(bytes.data() + have, uint32_t(step));
      }
    } catch (const std::bad_alloc&) {
      e = kQRMOutOfMemory;
    }
    if (e != 0)
      break;
    if ((e = PlayRecord(head[0], bytes, *target, depth)) != 0)
      break;
    // Asked after every 64th record, to keep the cost of asking small.
    if (++played % 64 == 0 && host::ShouldStop(progress, 0)) {
      e = kQRMCancelled;
      break;
    }
  }
  // A list of fewer than 64 records gets its one chance to be cancelled here.
  if (!e && host::ShouldStop(progress, 1))
    e = kQRMCancelled;
  // Closes saves the list left open, whether it ended without matching restores or broke off in
  // the middle. Both stacks are unwound together, and the last step undoes the save made before
  // playing.
  while (target->saved.size() > savedBefore) {
    target->saved.pop_back();
    cairo_restore(target->cr);
  }
  target->user = target->saved.back();
  target->saved.pop_back();
  cairo_restore(target->cr);
  // An error the target already had is kept, as in Drew. A cancelled playback counts as an error
  // here too.
  if (e && !target->error)
    target->error = e;
  return e;
}

// Raster ports and images ---------------------------------------------------------------------

QRMImage RasterImageOf(QRMPort p) {
  PortRec* port = AsPort(p);
  return port && port->mode == PortRec::kRaster ? port->image.Get() : nullptr;
}

PortRec* RasterPort(QRMPort p) {
  PortRec* port = AsPort(p);
  return port && port->mode == PortRec::kRaster ? port : nullptr;
}

// Null removes the profile, and CMYK then goes to the port's RGB default. The cached transform was
// built for the old pair of profiles, so it is dropped and the next CMYK colour builds a new one.
int32_t SetOutputProfile(QRMPort p, QRMColorProfile profile) {
  PortRec* port = RasterPort(p);
  if (!port || (profile && !AsProfile(profile)))
    return kQRMBadParameter;
  port->output.Reset(AsProfile(profile));
  port->cmykTried = false;
  if (port->cmykTransform)
    colour::YCX_UnReferenceTransformProc2(port->cmykTransform);
  port->cmykTransform = nullptr;
  return kQRMNoError;
}

int32_t SetPortDefaultProfile(QRMPort p, int32_t family, QRMColorProfile profile) {
  PortRec* port = RasterPort(p);
  if (!port || family < 0 || family > 3 || (profile && !AsProfile(profile)))
    return kQRMBadParameter;
  port->defaults[family].Reset(AsProfile(profile));
  // Sets the output profile to what it already is, for the sake of dropping the cached transform,
  // which may have been built from the default just replaced.
  return SetOutputProfile(p, port->output.Get());
}

QRMColorProfile GetPortDefaultProfile(QRMPort p, int32_t family) {
  PortRec* port = RasterPort(p);
  return port && family >= 0 && family <= 3 ? port->defaults[family].Get() : nullptr;
}

int32_t ImageRowBytes(QRMImage i) {
  ImageRec* image = AsImage(i);
  return image ? image->rowBytes : 0;
}

// Returns the pixels as of this call. The address stays the same for the image's lifetime, but
// later drawing shows up there only after asking again.
uint8_t* ImageBaseAddress(QRMImage i) {
  ImageRec* image = AsImage(i);
  if (!image)
    return nullptr;
  image->Sync();
  return image->bytes.data();
}

int32_t ImageBounds(QRMImage i, int32_t* bounds) {
  ImageRec* image = AsImage(i);
  if (!image || !bounds)
    return kQRMBadParameter;
  std::copy(image->bounds, image->bounds + 4, bounds);
  return kQRMNoError;
}

int32_t ImageBitsPerPixel(QRMImage i) { return AsImage(i) ? 24 : 0; }

int32_t NewColorSpace(int32_t family, uint32_t flags, QRMColorSpace* made) {
  if (!made)
    return kQRMBadParameter;
  *made = nullptr;
  if (family < 0 || family > 3)
    return kQRMBadParameter;
  auto* space = new (std::nothrow) ColorSpaceRec;
  if (!space)
    return kQRMOutOfMemory;
  space->family = family;
  space->flags = flags;
  *made = space;
  return kQRMNoError;
}

// Accepts RGB colour spaces at 24 bits per pixel. Bounds hold two corners: {10, 20, 110, 70} makes
// 100 by 50 pixels with 300 bytes a row. The image takes its own references to the space and the
// profile.
int32_t NewImage(QRMColorSpace s, const int32_t* bounds, int32_t bitsPerPixel, QRMColorProfile profile,
                 QRMImage* made) {
  if (!made)
    return kQRMBadParameter;
  *made = nullptr;
  if (!IsObject(s, kQRMColorSpaceKind) || static_cast<ColorSpaceRec*>(s)->family != 1 || !bounds ||
      bitsPerPixel != 24 || (profile && !AsProfile(profile)))
    return kQRMBadParameter;
  // Subtracted in 64 bits, as the difference of two 32-bit corners may not fit in 32.
  const int64_t w = int64_t(bounds[2]) - bounds[0], h = int64_t(bounds[3]) - bounds[1];
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return kQRMBadParameter;
  auto* image = new (std::nothrow) ImageRec;
  if (!image)
    return kQRMOutOfMemory;
  image->space.Reset(static_cast<ColorSpaceRec*>(s));
  image->profile.Reset(AsProfile(profile));
  std::copy(bounds, bounds + 4, image->bounds);
  image->width = int32_t(w);
  image->height = int32_t(h);
  image->rowBytes = int32_t(w) * 3;
  try {
    // Both copies of the pixels start out white, which is why a new image need not be marked
    // dirty.
    image->bytes.assign(size_t(image->rowBytes) * size_t(h), 0xFF);
  } catch (const std::bad_alloc&) {
    ReleaseObject(image);
    return kQRMOutOfMemory;
  }
  image->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
  if (cairo_surface_status(image->surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns an error object rather than null, and the destructor destroys that like any
    // other surface.
    ReleaseObject(image);
    return kQRMOutOfMemory;
  }
  std::memset(cairo_image_surface_get_data(image->surface), 0xFF,
              size_t(cairo_image_surface_get_stride(image->surface)) * size_t(h));
  cairo_surface_mark_dirty(image->surface);
  *made = image;
  return kQRMNoError;
}

// The port keeps the image alive. Its matrices start as identity, so 0, 0 is the corner of the
// image's first pixel whatever origin its bounds have.
int32_t NewRasterPort(QRMImage i, QRMPort* made) {
  if (!made)
    return kQRMBadParameter;
  *made = nullptr;
  ImageRec* image = AsImage(i);
  if (!image)
    return kQRMBadParameter;
  auto* port = new (std::nothrow) PortRec;
  if (!port)
    return kQRMOutOfMemory;
  port->mode = PortRec::kRaster;
  port->image.Reset(image);
  port->cr = cairo_create(image->surface);
  if (cairo_status(port->cr) != CAIRO_STATUS_SUCCESS) {
    ReleaseObject(port);
    return kQRMOutOfMemory;
  }
  {
    // Held while the profiles are referenced, so that QRMSetDefaultProfile cannot give one up
    // between reading it and referencing it. Later changes of the defaults do not reach this port.
    std::lock_guard hold(gDefaultsLock);
    for (int f = 0; f < 4; ++f) {
      if (!gDefaults[f])
        continue;
      auto* profile = new (std::nothrow) ProfileRec;
      if (!profile)
        continue;
      colour::YCX_ReferenceProfileProc2(gDefaults[f]);
      profile->profile = gDefaults[f];
      port->defaults[f].Reset(profile);
      // Reset has added the port's reference, so the one from creation is dropped: the count goes
      // 1, 2, 1.
      ReleaseObject(profile);
    }
  }
  SmoothShapes(*port);
  *made = port;
  return kQRMNoError;
}

int32_t NewColorProfile(int32_t intent, colour::YCX_Profile from, int32_t blackPoint, bool flag,
                        QRMColorProfile* made) {
  if (!made)
    return kQRMBadParameter;
  *made = nullptr;
  if (!from)
    return kQRMBadParameter;
  auto* profile = new (std::nothrow) ProfileRec;
  if (!profile)
    return kQRMOutOfMemory;
  // Referenced before it is stored: should this fail, the profile field is still null and the
  // destructor does not give back a reference that was never taken.
  if (colour::YCX_ReferenceProfileProc2(from) != 0) {
    ReleaseObject(profile);
    return kQRMBadParameter;
  }
  profile->profile = from;
  profile->intent = intent;
  profile->blackPoint = blackPoint;
  profile->flag = flag;
  *made = profile;
  return kQRMNoError;
}

// Passes on just the engine's profile; the wrapper's intent and black point are not kept with the
// default. Null clears the default.
int32_t UtilitiesSetDefaultProfile(int32_t family, QRMColorProfile p) {
  ProfileRec* profile = AsProfile(p);
  if (p && !profile)
    return kQRMBadParameter;
  return QRMSetDefaultProfile(family, profile ? profile->profile : nullptr);
}

// Turns each procedure into one common pointer type. It must be cast back to its exact signature
// before being called, and the compiler cannot check that.
template <class F> ZIBProc QRMP(F f) { return reinterpret_cast<ZIBProc>(f); }

} // namespace

QRMObjectRec::QRMObjectRec(uint32_t k) : kind(k) { gLiveObjects.fetch_add(1); }
QRMObjectRec::~QRMObjectRec() {
  magic = 0;
  gLiveObjects.fetch_sub(1);
}

// Only the upper 16 bits must agree, so versions that differ in the lower half are accepted.
int32_t QRMInitialize(void*, uint32_t version, int32_t, int32_t) {
  return (version >> 16) == (kQRMVersion >> 16) ? kQRMNoError : kQRMBadVersion;
}

// Gives back the defaults' references. Ports that still exist hold their own and are not affected.
void QRMTerminate() {
  for (int f = 0; f < 4; ++f)
    QRMSetDefaultProfile(f, nullptr);
}

int32_t QRMSetDefaultProfile(int32_t family, colour::YCX_Profile profile) {
  if (family < 0 || family > 3)
    return kQRMBadParameter;
  // The new profile is referenced before the old one is released, so setting the same profile
  // again does not let go of it in between. When this fails, the old default stays.
  if (profile && colour::YCX_ReferenceProfileProc2(profile) != 0)
    return kQRMBadParameter;
  std::lock_guard hold(gDefaultsLock);
  if (gDefaults[family])
    colour::YCX_UnReferenceProfileProc2(gDefaults[family]);
  gDefaults[family] = profile;
  return kQRMNoError;
}

// Counts objects of all kinds, from constructor to destructor, so a reference never released shows
// up as a number that stays above 0.
size_t LiveQRMObjects() { return gLiveObjects.load(); }

// Each row gives an interface, the procedure's name in it, the name of its type and the address.
// The type name alone does not settle the signature: QRMSetDefaultProfileProc stands for a
// procedure with a port in one interface and without one in another. When a procedure's parameters
// change, its callers through this table must change with it.
std::vector<EngineProc> GraphicsManagerProcs() {
  return {
      {"QRMObjectInterface", "AddRef", "QRMAddRefProc", QRMP(&AddRefObject)},
      {"QRMObjectInterface", "Release", "QRMReleaseProc", QRMP(&ReleaseObject)},
      {"QRMObjectInterface", "Kind", "QRMKindProc", QRMP(&KindOf)},
      {"QRMDisplayListPortInterface", "NewDisplayListPort", "QRMNewDisplayListPortProc", QRMP(&NewDisplayListPort)},
      {"QRMDisplayListPortInterface", "Options", "QRMOptionsProc", QRMP(&DisplayListOptions)},
      {"QRMDisplayListPortInterface", "Bytes", "QRMBytesProc", QRMP(&DisplayListBytes)},
      {"QRMDisplayListPortInterface", "Play", "QRMPlayProc", QRMP(&PlayDisplayList)},
      {"QRMDisplayListPortInterface", "Stream", "QRMStreamProc", QRMP(&DisplayListStream)},
      {"QRMDisplayListPortInterface", "Records", "QRMRecordsProc", QRMP(&DisplayListRecords)},
      {"QRMPortInterface", "SetColor", "QRMSetColorProc", QRMP(&SetColor)},
      {"QRMPortInterface", "MoveTo", "QRMMoveToProc", QRMP(&MoveTo)},
      {"QRMPortInterface", "LineTo", "QRMLineToProc", QRMP(&LineTo)},
      {"QRMPortInterface", "CurveTo", "QRMCurveToProc", QRMP(&CurveTo)},
      {"QRMPortInterface", "ClosePath", "QRMClosePathProc", QRMP(&ClosePath)},
      {"QRMPortInterface", "Fill", "QRMFillProc", QRMP(&Fill)},
      {"QRMPortInterface", "Stroke", "QRMStrokeProc", QRMP(&Stroke)},
      {"QRMPortInterface", "Clip", "QRMClipProc", QRMP(&Clip)},
      {"QRMPortInterface", "Save", "QRMSaveProc", QRMP(&Save)},
      {"QRMPortInterface", "Restore", "QRMRestoreProc", QRMP(&Restore)},
      {"QRMPortInterface", "DrawImage", "QRMDrawImageProc", QRMP(&DrawImage)},
      {"QRMPortInterface", "DrawText", "QRMDrawTextProc", QRMP(&DrawText)},
      {"QRMPortInterface", "SetMatrix", "QRMSetMatrixProc", QRMP(&SetMatrix)},
      {"QRMPortInterface", "Error", "QRMErrorProc", QRMP(&PortError)},
      {"QRMPortInterface", "Flags", "QRMFlagsProc", QRMP(&Flags)},
      {"QRMRasterPortInterface", "Image", "QRMImageProc", QRMP(&RasterImageOf)},
      {"QRMRasterPortInterface", "SetOutputProfile", "QRMSetOutputProfileProc", QRMP(&SetOutputProfile)},
      {"QRMRasterPortInterface", "SetDefaultProfile", "QRMSetDefaultProfileProc", QRMP(&SetPortDefaultProfile)},
      {"QRMRasterPortInterface", "GetDefaultProfile", "QRMGetDefaultProfileProc", QRMP(&GetPortDefaultProfile)},
      {"QRMImageInterface", "RowBytes", "QRMRowBytesProc", QRMP(&ImageRowBytes)},
      {"QRMImageInterface", "BaseAddress", "QRMBaseAddressProc", QRMP(&ImageBaseAddress)},
      {"QRMImageInterface", "Bounds", "QRMBoundsProc", QRMP(&ImageBounds)},
      {"QRMImageInterface", "BitsPerPixel", "QRMBitsPerPixelProc", QRMP(&ImageBitsPerPixel)},
      {"QRMNewColorSpaceInterface", "NewColorSpace", "QRMNewColorSpaceProc", QRMP(&NewColorSpace)},
      {"QRMNewImageInterface", "NewImage", "QRMNewImageProc", QRMP(&NewImage)},
      {"QRMNewRasterPortInterface", "NewRasterPort", "QRMNewRasterPortProc", QRMP(&NewRasterPort)},
      {"QRMColorProfileInterface", "NewColorProfile", "QRMNewColorProfileProc", QRMP(&NewColorProfile)},
      {"QRMUtilitiesInterface", "SetDefaultProfile", "QRMSetDefaultProfileProc", QRMP(&UtilitiesSetDefaultProfile)},
  };
}

} // namespace plat::zib
