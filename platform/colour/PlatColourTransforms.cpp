//===- platform/colour/PlatColourTransforms.cpp - Transforms and packing ---===//
//
// A transform keeps its two profiles, intent and flags; the library
// transform for a pair of sample layouts is built on first use and kept.
// Library transforms are made without their one-pixel cache, so that one
// may run on several threads at once.
//
// Packing specifications that the library reads directly (channels of one
// pixel side by side, or planes a fixed distance apart) go straight to it
// line by line; any other layout is gathered into a row of chunky pixels,
// converted and scattered back.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/PlatColourInternal.h"

#include <cstring>
#include <memory>

namespace plat::colour {

YCX_TransformRec::~YCX_TransformRec() {
  for (auto& entry : built)
    cmsDeleteTransform(entry.second);
  if (source)
    YCX_UnReferenceProfileProc2(source);
  if (destination)
    YCX_UnReferenceProfileProc2(destination);
}

namespace {

constexpr uint32_t kGray = 0x47524159; // 'GRAY'
constexpr uint32_t kRGB = 0x52474220;  // 'RGB '
constexpr uint32_t kLab = 0x4C616220;  // 'Lab '
constexpr uint32_t kCMYK = 0x434D594B; // 'CMYK'
constexpr uint32_t kXYZ = 0x58595A20;  // 'XYZ '

/// The library's colour-space code and channel count of a signature.
bool SpaceOf(uint32_t space, uint32_t& pt, uint32_t& channels) {
  switch (space) {
  case kGray:
    pt = PT_GRAY;
    channels = 1;
    return true;
  case kRGB:
    pt = PT_RGB;
    channels = 3;
    return true;
  case kLab:
    pt = PT_Lab;
    channels = 3;
    return true;
  case kCMYK:
    pt = PT_CMYK;
    channels = 4;
    return true;
  case kXYZ:
    pt = PT_XYZ;
    channels = 3;
    return true;
  default:
    return false;
  }
}

/// The profile's own space as a packing signature.
bool PackingSpaceOfProfile(uint32_t iccSpace, uint32_t& packing) {
  switch (iccSpace) {
  case cmsSigGrayData:
    packing = kGray;
    return true;
  case cmsSigRgbData:
    packing = kRGB;
    return true;
  case cmsSigLabData:
    packing = kLab;
    return true;
  case cmsSigCmykData:
    packing = kCMYK;
    return true;
  case cmsSigXYZData:
    packing = kXYZ;
    return true;
  default:
    return false;
  }
}

/// How the library reads one packing specification.
struct Layout {
  uint32_t format = 0;      // the library's format word
  uint8_t* base = nullptr;  // where it starts reading
  uint32_t rowBytes = 0;
  uint32_t planeBytes = 0;
  bool direct = false;      // false: gather and scatter through a chunky row
};

/// Validates spec and finds its layout; false when it cannot be read.
bool LayoutOf(const YCX_PackingSpec& spec, uint32_t expectedSpace, Layout& out) {
  uint32_t pt = 0, channels = 0;
  if (!SpaceOf(spec.space, pt, channels) || spec.channels != channels)
    return false;
  if (spec.space != expectedSpace)
    return false;
  const uint32_t bps = spec.bytesPerSample;
  if (bps != 1 && bps != 2)
    return false;
  for (uint32_t k = 0; k < channels; ++k) {
    const YCX_ChannelSpec& c = spec.channel[k];
    if (!c.base || c.pixelBytes <= 0 || c.pixelBytes % int32_t(bps) != 0 || (c.flag != 0 && c.flag != 1))
      return false;
    if (c.flag != spec.channel[0].flag)
      return false;
  }
  const YCX_ChannelSpec& c0 = spec.channel[0];
  const uint32_t flavor = c0.flag ? FLAVOR_SH(1) : 0;
  out.base = c0.base;
  out.direct = false;
  bool sameSteps = true;
  for (uint32_t k = 1; k < channels; ++k)
    sameSteps = sameSteps && spec.channel[k].rowBytes == c0.rowBytes && spec.channel[k].pixelBytes == c0.pixelBytes;
  if (!sameSteps || c0.rowBytes <= 0) {
    out.format = COLORSPACE_SH(pt) | CHANNELS_SH(channels) | BYTES_SH(bps) | flavor;
    return true;
  }
  // Chunky: channel k at base + k samples, extra samples after the colour.
  bool chunky = true;
  for (uint32_t k = 1; k < channels; ++k)
    chunky = chunky && spec.channel[k].base == c0.base + k * bps;
  const uint32_t perPixel = uint32_t(c0.pixelBytes) / bps;
  if (chunky && perPixel >= channels && perPixel - channels <= 7) {
    out.format = COLORSPACE_SH(pt) | CHANNELS_SH(channels) | BYTES_SH(bps) | EXTRA_SH(perPixel - channels) | flavor;
    out.rowBytes = uint32_t(c0.rowBytes);
    out.direct = true;
    return true;
  }
  // Planar: planes a fixed positive distance apart, one sample a pixel.
  if (channels > 1 && perPixel == 1 && spec.channel[1].base > c0.base) {
    const ptrdiff_t plane = spec.channel[1].base - c0.base;
    bool planar = plane <= ptrdiff_t(UINT32_MAX);
    for (uint32_t k = 2; k < channels; ++k)
      planar = planar && spec.channel[k].base - c0.base == ptrdiff_t(k) * plane;
    if (planar) {
      out.format = COLORSPACE_SH(pt) | CHANNELS_SH(channels) | BYTES_SH(bps) | PLANAR_SH(1) | flavor;
      out.rowBytes = uint32_t(c0.rowBytes);
      out.planeBytes = uint32_t(plane);
      out.direct = true;
      return true;
    }
  }
  out.format = COLORSPACE_SH(pt) | CHANNELS_SH(channels) | BYTES_SH(bps) | flavor;
  return true;
}

/// The chunky format of the same samples, for gathering.
uint32_t ChunkyFormat(uint32_t format) {
  return format & ~(PLANAR_SH(1) | EXTRA_SH(7));
}

cmsHTRANSFORM BuildLocked(YCX_TransformRec& t, uint32_t in, uint32_t out) {
  auto key = std::make_pair(in, out);
  auto found = t.built.find(key);
  if (found != t.built.end())
    return found->second;
  cmsHTRANSFORM made;
  {
    std::lock_guard<std::mutex> hold(EngineLock());
    made = cmsCreateTransformTHR(EngineContext(), t.source->handle, in, t.destination->handle, out,
                                 cmsUInt32Number(t.intent), t.flags | cmsFLAGS_NOCACHE);
  }
  if (made)
    t.built.emplace(key, made);
  return made;
}

void Gather(const YCX_PackingSpec& spec, uint32_t row, uint32_t columns, uint8_t* chunky) {
  const uint32_t n = spec.channels, bps = spec.bytesPerSample;
  for (uint32_t k = 0; k < n; ++k) {
    const YCX_ChannelSpec& c = spec.channel[k];
    const uint8_t* p = c.base + ptrdiff_t(row) * c.rowBytes;
    uint8_t* q = chunky + k * bps;
    for (uint32_t x = 0; x < columns; ++x, p += c.pixelBytes, q += n * bps)
      std::memcpy(q, p, bps);
  }
}

void Scatter(const YCX_PackingSpec& spec, uint32_t row, uint32_t columns, const uint8_t* chunky) {
  const uint32_t n = spec.channels, bps = spec.bytesPerSample;
  for (uint32_t k = 0; k < n; ++k) {
    const YCX_ChannelSpec& c = spec.channel[k];
    uint8_t* p = c.base + ptrdiff_t(row) * c.rowBytes;
    const uint8_t* q = chunky + k * bps;
    for (uint32_t x = 0; x < columns; ++x, p += c.pixelBytes, q += n * bps)
      std::memcpy(p, q, bps);
  }
}

} // namespace

YCX_Error YCX_MakeColorTransformProc2(YCX_Profile source, YCX_Profile destination, int32_t intent,
                                      const YCX_Options* options, YCX_Transform* transform) {
  if (!source || !destination || !transform || intent < 0 || intent > 3)
    return kYCXParamErr;
  *transform = nullptr;
  uint32_t flags = 0;
  if (options) {
    if (options->count > 8)
      return kYCXParamErr;
    for (uint32_t i = 0; i < options->count; ++i)
      if (options->entries[i].key == uint32_t(YCXCode("kptc")) && options->entries[i].value)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
  }
  uint32_t in = 0, out = 0;
  if (!PackingSpaceOfProfile(source->space, in) || !PackingSpaceOfProfile(destination->space, out))
    return kYCXBadTransform;
  auto t = std::unique_ptr<YCX_TransformRec>(new (std::nothrow) YCX_TransformRec);
  if (!t)
    return kYCXMemFull;
  YCX_ReferenceProfileProc2(source);
  YCX_ReferenceProfileProc2(destination);
  t->source = source;
  t->destination = destination;
  t->intent = intent;
  t->flags = flags;
  // Make the plain 8-bit transform now, so that profiles that do not go
  // together fail here rather than when pixels arrive.
  // XYZ has no 8-bit form: 16-bit samples there.
  uint32_t pt = 0, n = 0;
  SpaceOf(in, pt, n);
  const uint32_t inFormat = COLORSPACE_SH(pt) | CHANNELS_SH(n) | BYTES_SH(in == kXYZ ? 2 : 1);
  SpaceOf(out, pt, n);
  const uint32_t outFormat = COLORSPACE_SH(pt) | CHANNELS_SH(n) | BYTES_SH(out == kXYZ ? 2 : 1);
  {
    std::lock_guard<std::mutex> hold(t->lock);
    if (!BuildLocked(*t, inFormat, outFormat))
      return kYCXBadTransform;
  }
  *transform = t.release();
  return kYCXNoErr;
}

YCX_Error YCX_OptimizeTransformProc2(YCX_Transform transform, YCX_Transform* optimized, int32_t) {
  if (!transform || !optimized)
    return kYCXParamErr;
  // The library optimises every transform it makes: the optimised form is
  // the same transform under a new reference.
  transform->refs.fetch_add(1);
  *optimized = transform;
  return kYCXNoErr;
}

YCX_Error YCX_UnReferenceTransformProc2(YCX_Transform transform) {
  if (!transform)
    return kYCXParamErr;
  if (transform->refs.fetch_sub(1) == 1)
    delete transform;
  return kYCXNoErr;
}

YCX_Error YCX_ApplyGeneralProc2(YCX_Transform transform, const YCX_PackingSpec* source,
                                const YCX_PackingSpec* destination, uint32_t rows, uint32_t columns, const void*) {
  if (!transform || !source || !destination)
    return kYCXParamErr;
  if (rows == 0 || columns == 0)
    return kYCXNoErr;
  uint32_t inSpace = 0, outSpace = 0;
  PackingSpaceOfProfile(transform->source->space, inSpace);
  PackingSpaceOfProfile(transform->destination->space, outSpace);
  Layout in, out;
  if (!LayoutOf(*source, inSpace, in) || !LayoutOf(*destination, outSpace, out))
    return kYCXBadPacking;
  const uint32_t inFormat = in.direct ? in.format : ChunkyFormat(in.format);
  const uint32_t outFormat = out.direct ? out.format : ChunkyFormat(out.format);
  cmsHTRANSFORM xform;
  {
    std::lock_guard<std::mutex> hold(transform->lock);
    xform = BuildLocked(*transform, inFormat, outFormat);
  }
  if (!xform)
    return kYCXBadTransform;
  if (in.direct && out.direct) {
    cmsDoTransformLineStride(xform, in.base, out.base, columns, rows, in.rowBytes, out.rowBytes, in.planeBytes,
                             out.planeBytes);
    return kYCXNoErr;
  }
  // Row by row through chunky scratch rows.
  const size_t inRow = size_t(columns) * source->channels * source->bytesPerSample;
  const size_t outRow = size_t(columns) * destination->channels * destination->bytesPerSample;
  std::unique_ptr<uint8_t[]> scratchIn, scratchOut;
  try {
    if (!in.direct)
      scratchIn.reset(new uint8_t[inRow]);
    if (!out.direct)
      scratchOut.reset(new uint8_t[outRow]);
  } catch (const std::bad_alloc&) {
    return kYCXMemFull;
  }
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* from;
    if (in.direct) {
      from = in.base + size_t(y) * in.rowBytes;
    } else {
      Gather(*source, y, columns, scratchIn.get());
      from = scratchIn.get();
    }
    if (out.direct) {
      cmsDoTransformLineStride(xform, from, out.base + size_t(y) * out.rowBytes, columns, 1, 0, 0, in.planeBytes,
                               out.planeBytes);
    } else {
      cmsDoTransformLineStride(xform, from, scratchOut.get(), columns, 1, 0, 0, in.planeBytes, 0);
      Scatter(*destination, y, columns, scratchOut.get());
    }
  }
  return kYCXNoErr;
}

} // namespace plat::colour
