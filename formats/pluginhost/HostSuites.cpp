//===- formats/pluginhost/HostSuites.cpp - The host's suites --------------===//
#include "formats/pluginhost/HostSuites.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "formats/kernels/core/BNSuites.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/ThumbPixels.h"
#include "framework/runtime/CRect.h"
#include "platform/port/PlatPort.h"

namespace Velmira {

namespace {

template <int32_t V> int32_t Answer() { return V; }
template <class F> HostProc P(F f) { return reinterpret_cast<HostProc>(f); }
const HostProc kZero = reinterpret_cast<HostProc>(&Answer<0>);
const HostProc kOne = reinterpret_cast<HostProc>(&Answer<1>);
const HostProc kNotImplemented = reinterpret_cast<HostProc>(&Answer<kQZNotImplemented>);

template <std::size_t N> struct HostSuitesTable {
  HostProc slots[N];
  explicit HostSuitesTable(HostProc fill = kZero) { std::fill(slots, slots + N, fill); }
};

std::thread::id sMainThread = std::this_thread::get_id();

constexpr uint32_t C(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

ThumbPixels* Tiles(void* image) { return static_cast<ThumbPixels*>(image); }

// Image suite -------------------------------------------------------------------

QZBool ImageFormatTest(uint32_t code) {
  for (uint32_t c : {C("rgbl"), C("cmyl"), C("labl"), C("gryl"), C("othr"), C("rg48"), C("la48"),
                     C("cm64"), C("gr16")})
    if (code == c)
      return 1;
  return 0;
}
QZBool ImageChannelKindTest(uint32_t code) { return code == C("trns"); }
int32_t ImageNew(void*, void*, void** result) {
  return QZGuard([&] {
    auto* t = new ThumbPixels(1024, ThumbPixels::kScaleLargeImages);
    if (result)
      *result = t;
    else
      delete t;
    return 0;
  });
}
int32_t ImageClearResult(void** result) {
  if (result)
    *result = nullptr;
  return kQZNotImplemented;
}
int32_t ImageDispose(void* image) {
  return QZGuard([&] {
    delete Tiles(image);
    return 0;
  });
}
int32_t RectWidth(const int32_t* r) { return r[2] - r[0]; }
int32_t RectHeight(const int32_t* r) { return r[3] - r[1]; }
int32_t ImageResolution(void*, float* a, float* b) {
  if (a)
    *a = 72.0f;
  if (b)
    *b = 72.0f;
  return 0;
}
int32_t ImageSetLayout(void* image, uint32_t code, int32_t, int32_t width, int32_t height, int32_t,
                       void** result) {
  return QZGuard([&] {
    int32_t space = 255;
    uint32_t channels = 0;
    if (code == C("bitl"))
      space = 0, channels = 3;
    else if (code == C("cm64") || code == C("cmyl"))
      space = 4, channels = 4;
    else if (code == C("gr16") || code == C("gr32") || code == C("gryl"))
      space = 1, channels = 1;
    else if (code == C("indl"))
      space = 2, channels = 3;
    else if (code == C("la48") || code == C("labl"))
      space = 9, channels = 3;
    else if (code == C("rg48") || code == C("rg96") || code == C("rgbl"))
      space = 3, channels = 3;
    if (!ImageFormatTest(code) || !image)
      return int32_t(kHostLayoutError);
    try {
      Tiles(image)->SetPixelInfo(width, height, channels, space);
    } catch (...) {
      return int32_t(kHostLayoutError);
    }
    if (result)
      *result = image;
    return 0;
  });
}
int32_t ImageChannelTile8(void* image, int32_t l, int32_t t, int32_t r, int32_t b, const void* data,
                          int32_t channel, int32_t rowStep, int32_t columnStep) {
  return QZGuard([&] {
    Tiles(image)->SetChannelTile(channel, Tarvo::CRectL(l, t, r, b),
                                 static_cast<const uint8_t*>(data), rowStep, columnStep, true);
    return 0;
  });
}
int32_t ImageAlphaTile(void* image, int32_t l, int32_t t, int32_t r, int32_t b, const void* data,
                       int32_t rowStep, int32_t columnStep) {
  return QZGuard([&] {
    Tiles(image)->SetAlphaTile(Tarvo::CRectL(l, t, r, b), static_cast<const uint8_t*>(data),
                               rowStep, columnStep);
    return 0;
  });
}
int32_t ImageBadLayout16(void*, int16_t* result) {
  if (result)
    *result = 0;
  return kHostBadLayout;
}
int32_t ImageChannelTile16(void* image, int32_t l, int32_t t, int32_t r, int32_t b,
                           const void* data, int32_t channel, int32_t rowStep, int32_t columnStep) {
  return QZGuard([&] {
    Tiles(image)->bitsPerChannel = 16;
    return ImageChannelTile8(image, l, t, r, b, static_cast<const uint8_t*>(data) + 1, channel,
                             rowStep, columnStep);
  });
}
QZBool ImageMetadataKindTest(uint32_t code) {
  return code == C("EXIF") || code == C("capt") || code == C("cpyR") || code == C("cpyr") ||
         code == C("xmpd");
}
int32_t ImageSetMetadata(void* image, uint32_t kind, const char* const* cell, uint32_t length) {
  return QZGuard([&] {
    if (image && cell && kind == C("xmpd") && *cell)
      Tiles(image)->SetXMPBuffer(*cell, length);
    return 0;
  });
}
int32_t ImageSetProfile(void* image, const void* data, uint32_t length) {
  return QZGuard([&] {
    Tiles(image)->SetProfileData(data, length);
    return 0;
  });
}
int32_t ImageChannelTileFloat(void* image, int32_t l, int32_t t, int32_t r, int32_t b,
                              const void* data, int32_t channel, int32_t rowStep,
                              int32_t columnStep) {
  return QZGuard([&] {
    Tiles(image)->bitsPerChannel = 32;
    Tiles(image)->SetChannelTileFloat(channel, Tarvo::CRectL(l, t, r, b),
                                      static_cast<const float*>(data), rowStep, columnStep, true);
    return 0;
  });
}
int32_t ImageSetMatte(void* image, int16_t value) {
  return QZGuard([&] {
    Tiles(image)->matte = value;
    return 0;
  });
}

const HostSuitesTable<82>& ImageTable() {
  static const HostSuitesTable<82> t = [] {
    namespace S = ImageSuiteSlot;
    HostSuitesTable<82> t;
    t.slots[S::kFormatTest] = P(ImageFormatTest);
    t.slots[S::kChannelKindTest] = P(ImageChannelKindTest);
    t.slots[S::kNewImage] = P(ImageNew);
    t.slots[4] = P(ImageClearResult);
    t.slots[S::kDisposeImage] = P(ImageDispose);
    t.slots[11] = t.slots[26] = P(RectWidth);
    t.slots[12] = t.slots[27] = P(RectHeight);
    t.slots[S::kResolution] = P(ImageResolution);
    t.slots[15] = t.slots[55] = t.slots[56] = kNotImplemented;
    t.slots[S::kSetLayout] = P(ImageSetLayout);
    t.slots[30] = t.slots[47] = kOne;
    t.slots[36] = P(&Answer<255>);
    t.slots[38] = P(&Answer<12000>);
    t.slots[S::kChannelTile8] = P(ImageChannelTile8);
    t.slots[S::kAlphaTile] = P(ImageAlphaTile);
    t.slots[62] = P(&Answer<kHostBadLayout>);
    t.slots[63] = P(ImageBadLayout16);
    t.slots[S::kChannelTile16] = P(ImageChannelTile16);
    t.slots[S::kMetadataKindTest] = P(ImageMetadataKindTest);
    t.slots[S::kSetMetadata] = P(ImageSetMetadata);
    t.slots[S::kSetProfile] = P(ImageSetProfile);
    t.slots[S::kChannelTileFloat] = P(ImageChannelTileFloat);
    t.slots[S::kSetMatte] = P(ImageSetMatte);
    t.slots[65] = t.slots[66] = nullptr;
    return t;
  }();
  return t;
}

// Bottleneck, purge control, abort, adapter host ------------------------------------------

int32_t BottleneckCount() { return kBNSuiteCount; }
const BNSuiteRecord* BottleneckRecord(uint32_t index) {
  return index > 17 ? nullptr : &sXJSuites[index];
}
const BNSuiteRecord* BottleneckFind(uint32_t code) {
  for (const auto& r : sXJSuites)
    if (r.code == code)
      return &r;
  return nullptr;
}
const void* BottleneckFindVersion(uint32_t code, int32_t version) {
  for (const auto& r : sXJSuites)
    if (r.code == code && int32_t(r.version) == int32_t(int16_t(version)))
      return r.table;
  return nullptr;
}
const HostProc kBottleneck[4] = {P(BottleneckCount), P(BottleneckRecord), P(BottleneckFind),
                                 P(BottleneckFindVersion)};

int32_t PurgeSize(int32_t size) { return size > 0 ? size : 0x40000000; }
intptr_t PurgeFirst(intptr_t first) { return first; }
const HostProc kPurgeControl[2] = {P(PurgeSize), P(PurgeFirst)};

QZBool AbortTest() {
  if (IsHostMainThread())
    return 0;
  return KelvraCommon::GlobalHaltSignal::fHalted.load() ? 1 : 0;
}
QZBool AbortIsMain() { return IsHostMainThread() ? 1 : 0; }
const HostProc kAbort[2] = {P(AbortTest), P(AbortIsMain)};

const HostProc kVQAdapterHost[3] = {P(&Answer<kHostCode>), kZero, P(&Answer<0x40000>)};

// Gloam support: draws interleaved 16-bit XYZ samples into the current
// port (the platform's, on the main thread).

/// A port over the converted pixels, disposed with it.
struct StPixelsPort {
  plat::CGrafPtr port = plat::CreateNewPort();
  ~StPixelsPort() {
    if (port)
      plat::DisposePort(port);
  }
};

int32_t GloamDraw(const uint8_t* image, const int32_t* rect, int32_t v, int32_t h) {
  try {
    plat::CGrafPtr port = nullptr;
    plat::GetPort(&port);
    if (!image || !rect || !port || !plat::GetPortBase(port))
      return 0;
    const int64_t width = int64_t(rect[3]) - rect[1], height = int64_t(rect[2]) - rect[0];
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
      return 0;
    // The region's place on the screen: the port's top-left corner in
    // global coordinates, moved by (h, v).
    plat::Rect bounds;
    plat::GetPortBounds(port, &bounds);
    plat::Point corner{bounds.top, bounds.left};
    plat::LocalToGlobal(port, &corner);
    const int64_t screenLeft = int64_t(corner.h) + h, screenTop = int64_t(corner.v) + v;
    if (screenLeft < INT32_MIN || screenTop < INT32_MIN || screenLeft + width > INT32_MAX ||
        screenTop + height > INT32_MAX)
      return 0;
    const Tarvo::CRectL screen(int32_t(screenLeft), int32_t(screenTop), int32_t(screenLeft + width),
                               int32_t(screenTop + height));
    ColorTransformPtr transform = MonitorTransformMgr::Instance()->GetXYZtoMonitorTransform(screen);
    if (!transform)
      return 0;
    // Gather the region's samples, then convert them into 4-byte pixels.
    int32_t rowStep, columnStep;
    const uint8_t* origin;
    std::memcpy(&rowStep, image + 16, 4);
    std::memcpy(&columnStep, image + 20, 4);
    std::memcpy(&origin, image + 24, sizeof(origin));
    std::vector<uint8_t> source(std::size_t(width * height * 6));
    std::vector<uint8_t> pixels(std::size_t(width * height * 4), 0xFF);
    for (int64_t y = 0; y < height; ++y)
      for (int64_t x = 0; x < width; ++x) {
        const uint8_t* s =
            origin + (int64_t(rect[0]) + y) * rowStep + (int64_t(rect[1]) + x) * columnStep;
        std::memcpy(&source[std::size_t((y * width + x) * 6)], s, 6);
      }
    if (transform->Chunky3ToChunky4(source.data(), pixels.data(), uint32_t(width * 6),
                                    uint32_t(width), uint32_t(height), uint32_t(width * 4),
                                    C("XYZ "), 16) != 0)
      return 0;
    // Copied at (h, v) of the port, the part within drawing coordinates.
    const int64_t left = std::max<int64_t>(h, INT16_MIN), top = std::max<int64_t>(v, INT16_MIN);
    const int64_t right = std::min<int64_t>(int64_t(h) + width, INT16_MAX);
    const int64_t bottom = std::min<int64_t>(int64_t(v) + height, INT16_MAX);
    if (left >= right || top >= bottom)
      return 0;
    // The conversion leaves filler, red, green, blue bytes; a port's pixels
    // are native words 0xAARRGGBB, opaque here.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const uint32_t word = 0xFF000000u | uint32_t(pixels[i + 1]) << 16 | uint32_t(pixels[i + 2]) << 8 |
                            pixels[i + 3];
      std::memcpy(&pixels[i], &word, 4);
    }
    StPixelsPort from;
    if (!from.port)
      return 0;
    plat::SetPortPixels(from.port, pixels.data(), int32_t(width * 4), 32,
                        plat::Rect{0, 0, int16_t(height), int16_t(width)});
    plat::RGBColor fore, back;
    plat::GetForeColor(port, &fore);
    plat::GetBackColor(port, &back);
    plat::RGBForeColor(port, plat::RGBColor{0, 0, 0});
    plat::RGBBackColor(port, plat::RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    plat::CopyBits(from.port, port,
                   plat::Rect{int16_t(top - v), int16_t(left - h), int16_t(bottom - v), int16_t(right - h)},
                   plat::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
    plat::RGBForeColor(port, fore);
    plat::RGBBackColor(port, back);
  } catch (...) {
  }
  return 0;
}
const HostProc kGloam[3] = {P(GloamDraw), nullptr, nullptr};

// Fixed-answer suites ---------------------------------------------------------------------

const HostSuitesTable<8>& PaletteTable() {
  static const HostSuitesTable<8> t = [] {
    HostSuitesTable<8> t(nullptr);
    t.slots[0] = kOne;
    return t;
  }();
  return t;
}
const HostSuitesTable<13> kPropertyTable;
const HostSuitesTable<5> kProgressTable;
const HostSuitesTable<10>& FilterTable() {
  static const HostSuitesTable<10> t = [] {
    HostSuitesTable<10> t;
    t.slots[6] = nullptr;
    return t;
  }();
  return t;
}
const HostSuitesTable<4> kColorPickerTable;
const HostSuitesTable<23> kActionSpecTable;

} // namespace

// Providers ------------------------------------------------------------------------------

const HostProc* StringSuiteTable();
const HostProc* StringDictionarySuiteTable();

SSuiteProvider sActionSpecSuiteVersion2("Action Spec", 2, kActionSpecTable.slots);
SSuiteProvider sActionSpecSuite("Action Spec", 3, kActionSpecTable.slots);
SSuiteProvider sColorPickerSuite("XJ Color Picker Suite", 1, kColorPickerTable.slots);
SSuiteProvider sFilterSuite("FN Filter Suite", 2, FilterTable().slots);
SSuiteProvider sAbortSuite("XJ Abort Suite", 2, kAbort);
SSuiteProvider sProgressSuite("XJ Progress Suite", 1, kProgressTable.slots);
SSuiteProvider sPropertySuite("XJ Property Suite", 1, kPropertyTable.slots);
SSuiteProvider sImageSuite("Image Suite", 257, ImageTable().slots);
SSuiteProvider sXJBottleneckSuiteProvider("XJ Bottleneck Suite", 1, kBottleneck);
SSuiteProvider sXJPurgeControlSuite("XJ Purge Control", 1, kPurgeControl);
SSuiteProvider sPIPaletteSuiteControl("Tessaline Palette Suite", 1, PaletteTable().slots);
SSuiteProvider sParserSupportSuite("Tovik Parser Support Suite", 5, ParserSupportSuiteTable());
SSuiteProvider gZStringDictionarySuite("ZQ ZString Dictionary Suite", 1,
                                       StringDictionarySuiteTable());
SSuiteProvider gZStringSuite("ZQ ZString Suite", 1, StringSuiteTable());
SSuiteProvider sGloamSuite("Tovik Gloam Support Suite", 1, kGloam);
SSuiteProvider sVQAdapterHostSuite("VQAdapter Host Suite", 1, kVQAdapterHost);

std::vector<SSuiteProvider*> HostProviders() {
  return {&sActionSpecSuiteVersion2,
          &sActionSpecSuite,
          &sColorPickerSuite,
          &sFilterSuite,
          &sAbortSuite,
          &sProgressSuite,
          &sPropertySuite,
          &sImageSuite,
          &sXJBottleneckSuiteProvider,
          &sXJPurgeControlSuite,
          &sPIPaletteSuiteControl,
          &sParserSupportSuite,
          &sXJMessageInfoSuite,
          &gZStringDictionarySuite,
          &gZStringSuite,
          &sGloamSuite};
}

const HostProc* ImageSuiteTable() { return ImageTable().slots; }
const HostProc* BottleneckSuiteTable() { return kBottleneck; }
const HostProc* PurgeControlSuiteTable() { return kPurgeControl; }
const HostProc* AbortSuiteTable() { return kAbort; }
const HostProc* GloamSuiteTable() { return kGloam; }

void SetHostMainThread() { sMainThread = std::this_thread::get_id(); }
bool IsHostMainThread() { return std::this_thread::get_id() == sMainThread; }

// Fit size ---------------------------------------------------------------------------------

Tarvo::CRectT<int32_t> FitInside(const Tarvo::CRectT<int32_t>& self,
                                 const Tarvo::CRectT<int32_t>& other) {
  auto roundF = [](double x) { return int32_t(x < 0 ? x - 0.5 : x + 0.5); };
  Tarvo::CRectT<int32_t> r = self;
  const int32_t w = self.right - self.left, h = self.bottom - self.top;
  const int32_t W = other.right - other.left, H = other.bottom - other.top;
  if (w > 0 && h > 0) {
    const double ratio = double(w) / double(h);
    const int32_t e = roundF(H * ratio);
    if (W < e) {
      const int32_t nh = roundF(W / ratio);
      r.top = other.top + (H - nh) / 2;
      r.bottom = r.top + nh;
      r.left = other.left;
      r.right = other.right;
    } else {
      r.left = other.left + (W - e) / 2;
      r.right = r.left + e;
      r.top = other.top;
      r.bottom = other.bottom;
    }
  } else if (w > 0) {
    r.left = other.left;
    r.right = other.right;
    r.top = r.bottom = other.top + H / 2;
  } else if (h > 0) {
    r.left = r.right = other.left + W / 2;
    r.top = other.top;
    r.bottom = other.bottom;
  } else {
    r.left = r.right = other.left + W / 2;
    r.top = r.bottom = other.top + H / 2;
  }
  return r;
}

void FitSize(int32_t& width, int32_t& height) {
  if (width <= 1024 && height <= 1024)
    return;
  const auto r = FitInside(Tarvo::CRectT<int32_t>(0, 0, width, height),
                           Tarvo::CRectT<int32_t>(0, 0, 1024, 1024));
  width = r.right - r.left;
  height = r.bottom - r.top;
}

} // namespace Velmira
