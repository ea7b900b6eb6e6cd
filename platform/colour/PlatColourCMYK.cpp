//===- platform/colour/PlatColourCMYK.cpp - CMYK profiles from press data --===//
//
// A calibrated CMYK press as an ICC output profile. The press is a
// Neugebauer model: the reflectances (colour relative to the paper) of
// paper, the three inks and their overprints, mixed by the ink coverages
// after a dot-gain curve 1 - (1 - t)^gain; black ink filters the result by
// its own reflectance. The device-to-Lab table samples the model; the
// Lab-to-device table inverts it by Newton steps, first with three inks,
// then with the black that the gray component of that solution asks for.
//
// A description's profile is built once and kept (by its bytes), so the
// same press always gives byte-identical profiles.
//
//===----------------------------------------------------------------------===//
#include "platform/colour/PlatColourInternal.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace plat::colour {

namespace {

using Vec3 = std::array<double, 3>;

struct Press {
  // Reflectances, in corner order: paper, C, M, Y, CM, CY, MY, CMY.
  Vec3 corner[8];
  Vec3 black;
  double gain;
};

constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

bool IsZero(const double* v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

double Clamp01(double v) { return std::isfinite(v) ? (v < 0 ? 0 : (v > 1 ? 1 : v)) : 0; }

Press PressFrom(const YCX_CalCMYK& d) {
  const double* v = d.values;
  Vec3 paper = {kD50[0], kD50[1], kD50[2]};
  if (!IsZero(v + 0) && v[0] > 0 && v[1] > 0 && v[2] > 0)
    paper = {v[0], v[1], v[2]};
  auto reflect = [&](const double* xyz, Vec3 fallback) {
    if (IsZero(xyz))
      return fallback;
    Vec3 r;
    for (int i = 0; i < 3; ++i)
      r[i] = Clamp01(xyz[i] / paper[i]);
    return r;
  };
  auto mul = [](const Vec3& a, const Vec3& b) { return Vec3{a[0] * b[0], a[1] * b[1], a[2] * b[2]}; };
  Press p;
  p.corner[0] = {1, 1, 1};
  p.corner[1] = reflect(v + 6, {0.15, 0.45, 0.85});
  p.corner[2] = reflect(v + 9, {0.55, 0.25, 0.55});
  p.corner[3] = reflect(v + 12, {0.85, 0.9, 0.2});
  p.corner[4] = reflect(v + 15, mul(p.corner[1], p.corner[2]));
  p.corner[5] = reflect(v + 18, mul(p.corner[1], p.corner[3]));
  p.corner[6] = reflect(v + 24, mul(p.corner[2], p.corner[3]));
  p.corner[7] = reflect(v + 21, mul(p.corner[4], p.corner[3]));
  p.black = reflect(v + 3, {0.03, 0.03, 0.03});
  p.gain = std::isfinite(v[54]) && v[54] > 0.2 && v[54] < 5 ? v[54] : 1.0;
  return p;
}

double Gain(const Press& p, double t) { return 1.0 - std::pow(1.0 - Clamp01(t), p.gain); }

/// The PCS Lab of a coverage (each 0..1).
cmsCIELab Forward(const Press& p, double c, double m, double y, double k) {
  const double t[3] = {Gain(p, c), Gain(p, m), Gain(p, y)};
  // corner index bits: C 1, M 2, Y 4 -> our corner order
  static const int kOrder[8] = {0, 1, 2, 4, 3, 5, 6, 7}; // bits -> corner
  Vec3 r = {0, 0, 0};
  for (int bits = 0; bits < 8; ++bits) {
    double w = 1;
    for (int i = 0; i < 3; ++i)
      w *= (bits >> i & 1) ? t[i] : 1 - t[i];
    const Vec3& R = p.corner[kOrder[bits]];
    for (int i = 0; i < 3; ++i)
      r[i] += w * R[i];
  }
  const double kk = Gain(p, k);
  cmsCIEXYZ xyz;
  double out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = r[i] * ((1 - kk) + kk * p.black[i]) * kD50[i];
  xyz = {out[0], out[1], out[2]};
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  return lab;
}

double Distance2(const cmsCIELab& a, const cmsCIELab& b) {
  const double dl = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
  return dl * dl + da * da + db * db;
}

/// Coverages c, m, y (k fixed) whose colour is nearest the target.
void Solve(const Press& p, const cmsCIELab& target, double k, double cmy[3]) {
  for (int iteration = 0; iteration < 20; ++iteration) {
    const cmsCIELab at = Forward(p, cmy[0], cmy[1], cmy[2], k);
    const double f[3] = {at.L - target.L, at.a - target.a, at.b - target.b};
    if (f[0] * f[0] + f[1] * f[1] + f[2] * f[2] < 1e-4)
      return;
    double J[3][3];
    constexpr double h = 1e-4;
    for (int j = 0; j < 3; ++j) {
      double q[3] = {cmy[0], cmy[1], cmy[2]};
      q[j] = q[j] + h > 1 ? q[j] - h : q[j] + h;
      const double step = q[j] - cmy[j];
      const cmsCIELab at2 = Forward(p, q[0], q[1], q[2], k);
      J[0][j] = (at2.L - at.L) / step;
      J[1][j] = (at2.a - at.a) / step;
      J[2][j] = (at2.b - at.b) / step;
    }
    // Solve J d = -f by Cramer's rule.
    auto det3 = [](double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double D = det3(J);
    if (!std::isfinite(D) || std::fabs(D) < 1e-12)
      return;
    double d[3];
    for (int j = 0; j < 3; ++j) {
      double M[3][3];
      std::memcpy(M, J, sizeof M);
      for (int i = 0; i < 3; ++i)
        M[i][j] = -f[i];
      d[j] = det3(M) / D;
    }
    // Damped step: never more than a quarter of the range at once, and
    // halved while it makes the colour worse.
    double scale = 1;
    for (int j = 0; j < 3; ++j)
      if (std::fabs(d[j]) * scale > 0.25)
        scale = 0.25 / std::fabs(d[j]);
    const double before = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
    for (int tries = 0; tries < 6; ++tries, scale *= 0.5) {
      const double q[3] = {Clamp01(cmy[0] + d[0] * scale), Clamp01(cmy[1] + d[1] * scale),
                           Clamp01(cmy[2] + d[2] * scale)};
      if (Distance2(Forward(p, q[0], q[1], q[2], k), target) < before || tries == 5) {
        cmy[0] = q[0];
        cmy[1] = q[1];
        cmy[2] = q[2];
        break;
      }
    }
  }
}

struct Cargo {
  const Press* press;
  double last[3];
};

cmsInt32Number SampleForward(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Press& p = *static_cast<Cargo*>(cargo)->press;
  const cmsCIELab lab = Forward(p, in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

cmsInt32Number SampleInverse(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  Cargo& c = *static_cast<Cargo*>(cargo);
  cmsCIELab target;
  cmsLabEncoded2Float(&target, in);
  double cmy[3] = {c.last[0], c.last[1], c.last[2]};
  Solve(*c.press, target, 0, cmy);
  c.last[0] = cmy[0];
  c.last[1] = cmy[1];
  c.last[2] = cmy[2];
  // Black takes over the gray component above half coverage.
  const double gray = std::min(cmy[0], std::min(cmy[1], cmy[2]));
  double k = 0;
  if (gray > 0.5) {
    k = (gray - 0.5) / 0.5;
    Solve(*c.press, target, k, cmy);
  }
  const double v[4] = {cmy[0], cmy[1], cmy[2], k};
  for (int i = 0; i < 4; ++i)
    out[i] = cmsUInt16Number(std::lround(Clamp01(v[i]) * 65535.0));
  return 1;
}

/// Builds the profile; null on failure. Caller holds EngineLock().
cmsHPROFILE BuildProfile(const Press& press) {
  cmsContext ctx = EngineContext();
  cmsHPROFILE h = cmsCreateProfilePlaceholder(ctx);
  if (!h)
    return nullptr;
  cmsSetProfileVersion(h, 4.3);
  cmsSetDeviceClass(h, cmsSigOutputClass);
  cmsSetColorSpace(h, cmsSigCmykData);
  cmsSetPCS(h, cmsSigLabData);
  cmsSetHeaderRenderingIntent(h, INTENT_RELATIVE_COLORIMETRIC);
  bool ok = cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsMLU* mlu = cmsMLUalloc(ctx, 1);
  ok = ok && mlu && cmsMLUsetASCII(mlu, "en", "US", "Calibrated CMYK");
  ok = ok && cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  if (mlu)
    cmsMLUfree(mlu);
  Cargo cargo{&press, {0.3, 0.3, 0.3}};
  cmsPipeline* toLab = cmsPipelineAlloc(ctx, 4, 3);
  cmsStage* forward = cmsStageAllocCLut16bit(ctx, 9, 4, 3, nullptr);
  // The ICC form wants curves on both sides of a table: identity ones.
  ok = ok && toLab && forward && cmsStageSampleCLut16bit(forward, SampleForward, &cargo, 0) &&
       cmsPipelineInsertStage(toLab, cmsAT_BEGIN, forward);
  forward = nullptr;
  ok = ok && cmsPipelineInsertStage(toLab, cmsAT_BEGIN, cmsStageAllocToneCurves(ctx, 4, nullptr)) &&
       cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(ctx, 3, nullptr));
  ok = ok && cmsWriteTag(h, cmsSigAToB0Tag, toLab);
  cmsPipeline* toDevice = cmsPipelineAlloc(ctx, 3, 4);
  cmsStage* inverse = cmsStageAllocCLut16bit(ctx, 17, 3, 4, nullptr);
  ok = ok && toDevice && inverse && cmsStageSampleCLut16bit(inverse, SampleInverse, &cargo, 0) &&
       cmsPipelineInsertStage(toDevice, cmsAT_BEGIN, inverse);
  inverse = nullptr;
  ok = ok && cmsPipelineInsertStage(toDevice, cmsAT_BEGIN, cmsStageAllocToneCurves(ctx, 3, nullptr)) &&
       cmsPipelineInsertStage(toDevice, cmsAT_END, cmsStageAllocToneCurves(ctx, 4, nullptr));
  ok = ok && cmsWriteTag(h, cmsSigBToA0Tag, toDevice);
  if (toLab)
    cmsPipelineFree(toLab);
  if (toDevice)
    cmsPipelineFree(toDevice);
  if (!ok) {
    cmsCloseProfile(h);
    return nullptr;
  }
  return h;
}

} // namespace

YCX_Error YCX_MakeCalCMYKProc2(const YCX_CalCMYK* description, int32_t, int32_t, int32_t, YCX_Profile* profile) {
  if (!description || !profile)
    return kYCXParamErr;
  *profile = nullptr;
  static std::mutex cacheLock;
  static std::map<std::string, std::vector<uint8_t>> cache;
  const std::string key(reinterpret_cast<const char*>(description), sizeof *description);
  std::vector<uint8_t> bytes;
  {
    std::lock_guard<std::mutex> holdCache(cacheLock);
    auto found = cache.find(key);
    if (found == cache.end()) {
      YCX_Profile made = nullptr;
      {
        std::lock_guard<std::mutex> hold(EngineLock());
        const Press press = PressFrom(*description);
        cmsHPROFILE h = BuildProfile(press);
        if (!h)
          return kYCXGeneral;
        const YCX_Error e = MakeProfileRecord(h, &made);
        if (e)
          return e;
      }
      if (cache.size() >= 8)
        cache.clear();
      found = cache.emplace(key, made->bytes).first;
      *profile = made;
      return kYCXNoErr;
    }
    bytes = found->second;
  }
  return ProfileFromBytes(bytes.data(), uint32_t(bytes.size()), profile);
}

} // namespace plat::colour
