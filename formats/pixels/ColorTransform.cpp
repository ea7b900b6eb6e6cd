//===- formats/pixels/ColorTransform.cpp - Colour and monitor transforms ---===//
#include "formats/pixels/ColorTransform.h"

#include <atomic>
#include <cstring>

#include "formats/pixels/Pixels.h"
#include "framework/windows/CDesktop.h"

namespace Velmira {

using namespace plat::colour;

namespace {

constexpr uint32_t ColorTransformCode(const char (&s)[5]) { return uint32_t(YCXCode(s)); }
constexpr uint32_t kGray = ColorTransformCode("GRAY");
constexpr uint32_t kRGBSpace = ColorTransformCode("RGB ");
constexpr uint32_t kLabSpace = ColorTransformCode("Lab ");
constexpr uint32_t kCMYKSpace = ColorTransformCode("CMYK");
constexpr uint32_t kXYZSpace = ColorTransformCode("XYZ ");

// Shared by all monitor transforms of the process. It starts true, UpdateTransform clears it on a
// failure, and nothing sets it again.
std::atomic<bool> gColorCompensation{true};

// 0 stands for an unsupported space; the two spec builders then stop and leave an all-zero spec.
uint32_t ChannelsOf(uint32_t space) {
  if (space == kGray)
    return 1;
  if (space == kRGBSpace || space == kLabSpace || space == kXYZSpace)
    return 3;
  if (space == kCMYKSpace)
    return 4;
  return 0;
}

bool Meets(const Tarvo::CRectL& a, const Tarvo::CRectL& b) {
  // Strict comparisons mean that touching edges do not count: a rectangle ending at 100 does not
  // meet one starting at 100. An empty rectangle meets nothing.
  return std::max(a.top, b.top) < std::min(a.bottom, b.bottom) && std::max(a.left, b.left) < std::min(a.right, b.right);
}

} // namespace

// --- Packing specifications -----------------------------------------------------------

void MakeChunkySpec(YCX_PackingSpec& spec, uint32_t space, uint8_t* first, uint32_t rowBytes, uint32_t bitsPerSample,
                    uint32_t samplesPerPixel, int32_t flag) {
  // Clearing first gives a defined result for an unknown space, with 0 channels, and leaves unused
  // channel entries null.
  std::memset(&spec, 0, sizeof spec);
  const uint32_t channels = ChannelsOf(space);
  if (!channels)
    return;
  const uint32_t bps = bitsPerSample / 8;
  spec.space = space;
  spec.channels = channels;
  spec.bytesPerSample = bps;
  // RGB or Lab with four samples has its extra sample first, so the colours start one sample in.
  // With 8 bits they lie at bytes 1, 2 and 3 of each 4-byte pixel. CMYK uses all four samples and
  // skips none.
  const uint32_t skip = ((space == kRGBSpace || space == kLabSpace) && samplesPerPixel == 4) ? 1 : 0;
  for (uint32_t k = 0; k < channels; ++k)
    spec.channel[k] = {first + (skip + k) * bps, int32_t(rowBytes), int32_t(samplesPerPixel * bps), flag};
}

void MakePlanarSpec(YCX_PackingSpec& spec, uint32_t space, uint8_t* first, uint32_t rowsPerPlane, uint32_t rowBytes,
                    uint32_t bitsPerSample, uint32_t planes, int32_t flag) {
  std::memset(&spec, 0, sizeof spec);
  const uint32_t channels = ChannelsOf(space);
  if (!channels)
    return;
  spec.space = space;
  spec.channels = channels;
  spec.bytesPerSample = bitsPerSample / 8;
  // The distance between planes depends on the rows of the whole plane, not on the rows being
  // converted. For 100 rows of 64 bytes it is 6400, so RGB with four planes starts its colours at
  // 6400, 12800 and 19200 from first. The 64-bit product keeps large planes from wrapping.
  const uint64_t plane = uint64_t(rowsPerPlane) * rowBytes;
  const uint32_t skip = ((space == kRGBSpace || space == kLabSpace) && planes == 4) ? 1 : 0;
  for (uint32_t k = 0; k < channels; ++k)
    spec.channel[k] = {first + (skip + k) * plane, int32_t(rowBytes), int32_t(spec.bytesPerSample), flag};
}

// --- ColorTransform -----------------------------------------------------------------------

ColorTransform::ColorTransform(const ColorProfile& source, const ColorProfile& destination, bool optimize) {
  // A copy taken under the state's lock, so all settings of this transform come from the same load
  // even if another thread reloads meanwhile.
  const ColorState::Options o = ColorState::ConstInstance()->GetOptions();
  // The leading number must match the entries that follow. The first entry is reduced to 0 or 1,
  // while the others pass on the stored value.
  YCX_Options options{4,
                      {{ColorTransformCode("kptc"), o.blackPointCompensation != 0},
                       {ColorTransformCode("CMS "), o.colorManagementSystem},
                       {ColorTransformCode("CMM "), o.colorMatchingModule},
                       {ColorTransformCode("dth8"), o.dither}}};
  Make(source, destination, RenderIntent(o.renderingIntent), options, optimize);
}

ColorTransform::ColorTransform(const ColorProfile& source, const ColorProfile& destination, RenderIntent intent,
                               bool blackPointCompensation, CMSType cms, CMMType cmm, bool optimize) {
  // All settings come from the arguments and ColorState is not consulted. There is no "dth8" entry
  // in this form, hence the count of 3.
  YCX_Options options{3,
                      {{ColorTransformCode("kptc"), blackPointCompensation},
                       {ColorTransformCode("CMS "), uint32_t(cms)},
                       {ColorTransformCode("CMM "), uint32_t(cmm)}}};
  Make(source, destination, intent, options, optimize);
}

void ColorTransform::Make(const ColorProfile& source, const ColorProfile& destination, RenderIntent intent,
                          const YCX_Options& options, bool optimize) {
  fSourceSpace = source.GetColorSpace();
  fDestinationSpace = destination.GetColorSpace();
  YCX_Transform made = nullptr;
  YCXThrowIfError(YCX_MakeColorTransformProc2(source.Handle(), destination.Handle(), intent, &options, &made));
  int32_t answer = 0;
  // Set only when the query succeeds and answers exactly 1. The planar and four-sample conversions
  // put it into their source spec.
  fSourceFlag = YCX_QueryProfileProc2(source.Handle(), ColorTransformCode("enW0"), &answer) == 0 && answer == 1;
  fTransform = made;
  if (optimize) {
    YCX_Transform better = nullptr;
    const int32_t e = YCX_OptimizeTransformProc2(fTransform, &better, 0);
    if (e != 0) {
      // Make runs inside the constructors, and a constructor that throws never gets its destructor
      // run, so the first transform has to be released by hand here.
      YCX_UnReferenceTransformProc2(fTransform);
      fTransform = nullptr;
      throw YCXException(e);
    }
    // The optimized transform replaces the plain one, whose reference is no longer needed.
    YCX_UnReferenceTransformProc2(fTransform);
    fTransform = better;
  }
}

ColorTransform::~ColorTransform() {
  if (fTransform)
    YCX_UnReferenceTransformProc2(fTransform);
}

int32_t ColorTransform::Apply(const YCX_PackingSpec& source, uint8_t* destination, uint32_t width, uint32_t height,
                              uint32_t destinationRowBytes) const {
  // Without a transform this reports 0, the success code, and leaves the destination untouched.
  if (!fTransform)
    return 0;
  YCX_PackingSpec out;
  // The output is always 8-bit RGB in four samples, so colours go to bytes 1 to 3 of each pixel
  // and byte 0 is not part of any channel.
  MakeChunkySpec(out, kRGBSpace, destination, destinationRowBytes, 8, 4, 0);
  // The engine call takes height before width, the reverse of this method's own parameters.
  return YCX_ApplyGeneralProc2(fTransform, &source, &out, height, width, nullptr);
}

int32_t ColorTransform::GrayToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane,
                                      uint32_t sourceRowBytes, uint32_t width, uint32_t height,
                                      uint32_t destinationRowBytes, uint32_t sourceSpace, uint32_t bits) const {
  YCX_PackingSpec in;
  // The spec has one pointer type for both reading and writing, hence the cast; Apply passes this
  // spec on as const. With a single-channel space only the first plane is addressed, so
  // rowsPerPlane has no effect.
  MakePlanarSpec(in, sourceSpace, const_cast<uint8_t*>(source), rowsPerPlane, sourceRowBytes, bits, 1, fSourceFlag);
  return Apply(in, destination, width, height, destinationRowBytes);
}

int32_t ColorTransform::Planar3ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane,
                                         uint32_t sourceRowBytes, uint32_t width, uint32_t height,
                                         uint32_t destinationRowBytes, uint32_t sourceSpace, uint32_t bits) const {
  YCX_PackingSpec in;
  // Three planes means no plane is skipped: the first channel starts at source itself.
  MakePlanarSpec(in, sourceSpace, const_cast<uint8_t*>(source), rowsPerPlane, sourceRowBytes, bits, 3, fSourceFlag);
  return Apply(in, destination, width, height, destinationRowBytes);
}

int32_t ColorTransform::Planar4ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane,
                                         uint32_t sourceRowBytes, uint32_t width, uint32_t height,
                                         uint32_t destinationRowBytes, uint32_t sourceSpace, uint32_t bits) const {
  YCX_PackingSpec in;
  // The meaning of the four planes follows sourceSpace: for CMYK all are converted, for RGB or Lab
  // the first is passed over.
  MakePlanarSpec(in, sourceSpace, const_cast<uint8_t*>(source), rowsPerPlane, sourceRowBytes, bits, 4, fSourceFlag);
  return Apply(in, destination, width, height, destinationRowBytes);
}

int32_t ColorTransform::Chunky3ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t sourceRowBytes,
                                         uint32_t width, uint32_t height, uint32_t destinationRowBytes,
                                         uint32_t sourceSpace, uint32_t bits) const {
  YCX_PackingSpec in;
  MakeChunkySpec(in, sourceSpace, const_cast<uint8_t*>(source), sourceRowBytes, bits, 3, 0);
  return Apply(in, destination, width, height, destinationRowBytes);
}

int32_t ColorTransform::Chunky4ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t sourceRowBytes,
                                         uint32_t width, uint32_t height, uint32_t destinationRowBytes,
                                         uint32_t sourceSpace, uint32_t bits) const {
  YCX_PackingSpec in;
  // As in the planar form, a CMYK source uses all four samples and an RGB or Lab source skips the
  // first of each pixel.
  MakeChunkySpec(in, sourceSpace, const_cast<uint8_t*>(source), sourceRowBytes, bits, 4, fSourceFlag);
  return Apply(in, destination, width, height, destinationRowBytes);
}

// --- MonitorTransform ------------------------------------------------------------------------

MonitorTransform::MonitorTransform(const ColorProfile& monitorProfile) : fMonitorProfile(monitorProfile) {
  UpdateTransform();
}

void MonitorTransform::UpdateTransform() {
  // The old transforms go first, so that with compensation off this object holds none at all
  // instead of outdated ones.
  fDefaultRGBTransform.reset();
  fWorkingRGBTransform.reset();
  fWorkingCMYKTransform.reset();
  fWorkingGrayTransform.reset();
  if (!gColorCompensation.load())
    return;
  try {
    boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
    fDefaultRGBTransform.reset(new ColorTransform(ColorProfile::GetDefaultRGBProfile(), fMonitorProfile, false));
    fWorkingRGBTransform.reset(new ColorTransform(state->GetWorkingRGBProfile(), fMonitorProfile, false));
    fWorkingCMYKTransform.reset(new ColorTransform(state->GetWorkingCMYKProfile(), fMonitorProfile, false));
    fWorkingGrayTransform.reset(new ColorTransform(state->GetWorkingGrayProfile(), fMonitorProfile, false));
  } catch (...) {
    // One failure switches compensation off for the whole process. Monitor transforms made later
    // return early above and stay empty, and CanColorCompensate() tells callers so. The four
    // resets prevent a half-filled set.
    gColorCompensation.store(false);
    fDefaultRGBTransform.reset();
    fWorkingRGBTransform.reset();
    fWorkingCMYKTransform.reset();
    fWorkingGrayTransform.reset();
    // Whatever the cause was, callers see a single YCXException with the general code.
    throw YCXException(YCXCode("gen "));
  }
}

bool MonitorTransform::NeedToTransformPixels(const Pixels& buffer) {
  return buffer.colorSpace == kGrayscale || buffer.colorSpace == kRGB || buffer.colorSpace == kCMYK;
}

void MonitorTransform::TransformThumbImage(const Pixels& buffer, uint8_t* destination, const Tarvo::CRectL& rect,
                                           uint32_t destinationRowBytes) const {
  uint8_t* base = buffer.Base();
  // The order of the tests matters: left and top are known not to be negative, and right and
  // bottom to be larger, before the casts to unsigned, which would turn a negative value into a
  // huge one. An unsuitable rectangle draws nothing.
  if (!base || !destination || rect.left < 0 || rect.top < 0 || rect.right <= rect.left ||
      rect.bottom <= rect.top || uint32_t(rect.right) > buffer.width || uint32_t(rect.bottom) > buffer.height)
    return;
  const uint32_t width = uint32_t(rect.right - rect.left), height = uint32_t(rect.bottom - rect.top);
  // Colour-managed RGB buffers go through the default RGB profile, others through the working RGB
  // space. Gray and CMYK use their working spaces either way.
  const ColorTransform* rgb =
      (buffer.colorManaged ? fDefaultRGBTransform : fWorkingRGBTransform).get();
  if (buffer.colorSpace == kGrayscale) {
    if (fWorkingGrayTransform && buffer.channels >= 1)
      fWorkingGrayTransform->GrayToChunky4(base + uint64_t(rect.top) * buffer.rowBytes + uint32_t(rect.left),
                                           destination, buffer.height, buffer.rowBytes, width, height,
                                           destinationRowBytes, kGray, 8);
    return;
  }
  if (buffer.format == Pixels::kPlanar) {
    // Only the first plane's address is moved to the rectangle. The other planes follow because
    // buffer.height is passed as the rows per plane; passing the rectangle's height would land in
    // the wrong plane. Output starts at destination itself, so rect.top becomes row 0.
    uint8_t* first = base + uint64_t(rect.top) * buffer.rowBytes + uint32_t(rect.left);
    if (buffer.colorSpace == kCMYK && buffer.channels >= 4 && fWorkingCMYKTransform)
      fWorkingCMYKTransform->Planar4ToChunky4(first, destination, buffer.height, buffer.rowBytes, width, height,
                                              destinationRowBytes, kCMYKSpace, 8);
    else if (buffer.colorSpace == kRGB && rgb && buffer.channels == 4)
      rgb->Planar4ToChunky4(first, destination, buffer.height, buffer.rowBytes, width, height, destinationRowBytes,
                            kRGBSpace, 8);
    else if (buffer.colorSpace == kRGB && rgb && buffer.channels == 3)
      rgb->Planar3ToChunky4(first, destination, buffer.height, buffer.rowBytes, width, height, destinationRowBytes,
                            kRGBSpace, 8);
    return;
  }
  if (buffer.format == Pixels::kChunky) {
    // Here a pixel takes one byte per channel: left = 10 with 4 channels moves 40 bytes, where the
    // planar case moves 10.
    uint8_t* first = base + uint64_t(rect.top) * buffer.rowBytes + uint64_t(rect.left) * uint32_t(buffer.channels);
    // Chunky data needs exactly 4 channels because the pixel step is fixed at four samples. The
    // planar case accepts more, since further planes are simply not read.
    if (buffer.colorSpace == kCMYK && buffer.channels == 4 && fWorkingCMYKTransform)
      fWorkingCMYKTransform->Chunky4ToChunky4(first, destination, buffer.rowBytes, width, height,
                                              destinationRowBytes, kCMYKSpace, 8);
    else if (buffer.colorSpace == kRGB && rgb && buffer.channels == 4)
      rgb->Chunky4ToChunky4(first, destination, buffer.rowBytes, width, height, destinationRowBytes, kRGBSpace, 8);
    else if (buffer.colorSpace == kRGB && rgb && buffer.channels == 3)
      rgb->Chunky3ToChunky4(first, destination, buffer.rowBytes, width, height, destinationRowBytes, kRGBSpace, 8);
  }
}

// --- MonitorTransformMgr ---------------------------------------------------------------------

namespace {
std::mutex gManagerLock; // the singleton pointer
boost::shared_ptr<MonitorTransformMgr> gManager;
} // namespace

MonitorTransformMgr::MonitorTransformMgr() : fXYZProfile(ColorProfile::GetXYZProfile()) {}

MonitorTransformMgr::~MonitorTransformMgr() = default;

// The manager is published only after its transforms are built, so a failure leaves gManager empty
// and the next call tries again. ColorState's locks are taken while gManagerLock is held, so code
// holding those must not call in here.
boost::shared_ptr<MonitorTransformMgr> MonitorTransformMgr::Instance() {
  std::lock_guard<std::mutex> hold(gManagerLock);
  if (!gManager) {
    boost::shared_ptr<MonitorTransformMgr> made(new MonitorTransformMgr);
    made->CreateMonitorTransforms();
    gManager = made;
  }
  return gManager;
}

bool MonitorTransformMgr::IsInstanced() {
  std::lock_guard<std::mutex> hold(gManagerLock);
  return gManager != nullptr;
}

void MonitorTransformMgr::Release() {
  // Declared before the guard, so a last reference is destroyed only after gManagerLock is free.
  boost::shared_ptr<MonitorTransformMgr> dropped;
  std::lock_guard<std::mutex> hold(gManagerLock);
  dropped.swap(gManager);
}

void MonitorTransformMgr::ForceDefaultRGBProfile(bool force) {
  std::lock_guard<std::mutex> hold(fLock);
  // Existing transforms are not changed; the choice takes effect at the next
  // CreateMonitorTransforms, for instance through UpdateMonitorProfiles.
  fForceDefaultRGB = force;
}

void MonitorTransformMgr::PurgeTransforms(bool resetXYZProfile) {
  std::lock_guard<std::mutex> hold(fLock);
  if (resetXYZProfile)
    fXYZProfile = ColorProfile();
  fMonitors.clear();
  fXYZ.clear();
  // The remembered hits hold their own pointers. Left in place, they would keep old transforms
  // alive and Lookup would go on returning them.
  fLastMonitorHit = {};
  fLastXYZHit = {};
}

void MonitorTransformMgr::CreateMonitorTransforms() {
  // Creates the state up front, so that a failure to do so surfaces here and not inside
  // UpdateTransform, where it would switch compensation off.
  ColorState::Instance();
  bool force;
  ColorProfile xyz;
  {
    std::lock_guard<std::mutex> hold(fLock);
    force = fForceDefaultRGB;
    xyz = fXYZProfile;
  }
  // True after PurgeTransforms(true), which drops the profile so that it is fetched anew here.
  if (xyz.IsNullProfile())
    xyz = ColorProfile::GetXYZProfile();
  // Built outside the lock: lookups go on meanwhile with what is there.
  std::vector<Entry<MonitorTransformPtr>> monitors;
  std::vector<Entry<ColorTransformPtr>> toMonitor;
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  for (unsigned long i = 0; i < desktop->MonitorCount(); ++i) {
    const Tarvo::CMonitor* m = desktop->GetMonitor(i);
    const ColorProfile own = ColorProfile::MakeMonitor(*m);
    monitors.push_back({m->Bounds(), MonitorTransformPtr(new MonitorTransform(
                                         force ? ColorProfile::GetDefaultRGBProfile() : own))});
    // This uses the monitor's own profile even when force is set; forcing changes only the
    // MonitorTransform.
    toMonitor.push_back({m->Bounds(), ColorTransformPtr(new ColorTransform(xyz, own, 1, true, 0, 0, false))});
  }
  std::lock_guard<std::mutex> hold(fLock);
  fXYZProfile = xyz;
  // New entries are appended, not swapped in, so the lists must be purged before a rebuild or each
  // monitor would appear twice.
  fMonitors.insert(fMonitors.end(), monitors.begin(), monitors.end());
  fXYZ.insert(fXYZ.end(), toMonitor.begin(), toMonitor.end());
}

void MonitorTransformMgr::UpdateMonitorProfiles() {
  // Between the two calls the lists are empty, and a lookup from another thread gets a null
  // pointer. Callers have to be ready for that.
  PurgeTransforms(false);
  CreateMonitorTransforms();
}

namespace {

template <typename T, typename E>
T Lookup(std::vector<E>& list, E& last, const Tarvo::CRectL& rect) {
  // The last hit wins while it still meets the rectangle. With monitors at 0 to 1920 and 1920 to
  // 3840, a window from 1900 to 2000 meets both and keeps the one used last, whatever the list
  // order.
  if (last.transform && Meets(rect, last.bounds))
    return last.transform;
  for (E& e : list)
    if (Meets(rect, e.bounds)) {
      last = e;
      if (e.transform)
        return e.transform;
      break;
    }
  // A rectangle outside all monitors gets the first monitor's transform, and null comes back when
  // the list is empty.
  return list.empty() ? T() : list.front().transform;
}

} // namespace

MonitorTransformPtr MonitorTransformMgr::GetMonitorTransform(const Tarvo::CRectL& rect) {
  // The lock covers the remembered hit as well, since Lookup writes to it. The returned pointer
  // shares ownership, so a purge does not destroy a transform still in use.
  std::lock_guard<std::mutex> hold(fLock);
  return Lookup<MonitorTransformPtr>(fMonitors, fLastMonitorHit, rect);
}

ColorTransformPtr MonitorTransformMgr::GetXYZtoMonitorTransform(const Tarvo::CRectL& rect) {
  std::lock_guard<std::mutex> hold(fLock);
  return Lookup<ColorTransformPtr>(fXYZ, fLastXYZHit, rect);
}

bool CanColorCompensate() { return gColorCompensation.load(); }

} // namespace Velmira
