//===- formats/handlers/KSQLibrary.cpp - Our editor-document library ------===//
#include "formats/handlers/KSQLibrary.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <type_traits>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/handlers/KSQInternal.h"
#include "formats/pixels/ColorProfile.h"

using namespace ksq;

namespace {

// KSQInit copies the host's record here, and MemoryLimit aside, the library reads its two
// callbacks from this copy: Halted asks haltCheck, and KSQInit itself hands the preferences to the
// host. Both callbacks are optional and tested for null before use.
KSQStartupRecord gRecord;
bool gStarted = false;

/// The working spaces (the program's, read on first use and again by
/// KSQSetColorSpaceDefaults), swapped under their own lock.
struct WorkingSpaces {
  std::string rgb, gray;
};
// Guards the pointer below, not the strings behind it. A WorkingSpaces is const once published, so
// a thread that has copied the shared_ptr can read the profiles without the lock, even while
// KSQSetColorSpaceDefaults puts a new set in place.
std::mutex gWorkingLock;
std::shared_ptr<const WorkingSpaces> gWorking;

// Takes ownership of the profile and closes it whether or not the save works, so callers can pass
// a freshly created handle straight in. A null handle or a failed size query gives an empty
// string, which CurrentWorkingSpaces reads as "no profile".
std::string ProfileBytes(cmsHPROFILE profile) {
  std::string bytes;
  cmsUInt32Number size = 0;
  // With a null buffer lcms reports just the size needed; the second call then fills a string of
  // that size.
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  if (profile)
    cmsCloseProfile(profile);
  return bytes;
}

std::string GrayProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  // The gray profile keeps its own copy of the curve, so the curve remains this function's to free
  // once the bytes are made.
  const std::string bytes = ProfileBytes(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

std::string ProfileBytes(const Velmira::ColorProfile& profile) {
  const Velmira::ICCProfile icc = profile.AsICCProfile();
  return icc.block && icc.Size() ? std::string(static_cast<const char*>(icc.Data()), icc.Size()) : std::string();
}

/// The program's working RGB and gray spaces, as its colour settings give
/// them now; the built-in sRGB and gamma 2.2 gray where they give none.
std::shared_ptr<const WorkingSpaces> CurrentWorkingSpaces() {
  auto spaces = std::make_shared<WorkingSpaces>();
  // Failing to get the colour settings is not an error here: whichever string is still empty after
  // the block is filled from the built-in profiles. If the RGB profile was read and the gray one
  // threw, the RGB one is kept.
  try {
    boost::shared_ptr<const Velmira::ColorState> state = Velmira::ColorState::ConstInstance();
    spaces->rgb = ProfileBytes(state->GetWorkingRGBProfile());
    spaces->gray = ProfileBytes(state->GetWorkingGrayProfile());
  } catch (...) {
  }
  if (spaces->rgb.empty())
    spaces->rgb = ProfileBytes(cmsCreate_sRGBProfile());
  if (spaces->gray.empty())
    spaces->gray = GrayProfile();
  return spaces;
}

std::shared_ptr<const WorkingSpaces> Working() {
  {
    // The lock is dropped while the profiles are built, so the colour settings are not queried
    // with it held. Two threads may therefore both build a set on first use; the check under the
    // second lock keeps the first one stored, and both return that one.
    std::lock_guard<std::mutex> hold(gWorkingLock);
    if (gWorking)
      return gWorking;
  }
  std::shared_ptr<const WorkingSpaces> spaces = CurrentWorkingSpaces();
  std::lock_guard<std::mutex> hold(gWorkingLock);
  if (!gWorking)
    gWorking = spaces;
  return gWorking;
}

// The profile's English description, cut to fit 255 characters, or an empty string when there are
// no bytes or lcms cannot open them.
std::string Description(const std::string& icc) {
  cmsHPROFILE p =
      icc.empty() ? nullptr : cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
  if (!p)
    return std::string();
  char text[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
  cmsCloseProfile(p);
  return text;
}

// Wraps the body of the library's entry points so that no exception crosses into the host. Error
// carries its own status, a failed allocation becomes kKSQMemoryError, and anything else is
// reported as kKSQParamError. Inside the body, Fail can thus be called at any depth.
template <typename F> KSQStatus KSQGuard(F body) {
  try {
    body();
    return kKSQNoError;
  } catch (const Error& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    return kKSQMemoryError;
  } catch (...) {
    return kKSQParamError;
  }
}

// Turns a handle into the expected kind of object. A dynamic_cast of null gives null, so a null
// handle and a handle of the wrong kind both end in kKSQParamError, and callers can use the result
// without testing it.
template <typename T> T* As(KSQObject* object) {
  T* t = dynamic_cast<T*>(object);
  if (!t)
    Fail(kKSQParamError);
  return t;
}

// Adds a reference for a new holder, who must balance it with KSQRelease. Null passes through
// unchanged.
template <typename T> T* Retained(T* object) {
  KSQRetain(object);
  return object;
}

// --- Sources --------------------------------------------------------------------

class FileSource : public ByteSource {
public:
  // Takes over the descriptor, which the destructor closes. When the end cannot be found, as on a
  // pipe, the size stays 0 and every read of one or more bytes is refused.
  explicit FileSource(int fd) : fFd(fd) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    fSize = end > 0 ? uint64_t(end) : 0;
  }
  ~FileSource() override { ::close(fFd); }
  uint64_t Size() const override { return fSize; }
  bool Read(uint64_t offset, void* buffer, uint64_t n) override {
    // The range is tested by subtraction because offset + n could wrap around for offsets taken
    // from a broken file. With a size of 100, offset 90 and n 20, the test is 20 > 10 and the read
    // is refused before any byte is touched.
    if (offset > fSize || n > fSize - offset)
      return false;
    auto* out = static_cast<char*>(buffer);
    // pread may deliver fewer bytes than asked for, so the loop goes on until n reaches 0. It
    // takes its own offset and leaves the descriptor's position alone. An end of file or an error
    // in the middle returns false, with the buffer partly written.
    while (n > 0) {
      const ssize_t got = ::pread(fFd, out, size_t(n), off_t(offset));
      if (got <= 0)
        return false;
      out += got;
      offset += uint64_t(got);
      n -= uint64_t(got);
    }
    return true;
  }

private:
  int fFd;
  uint64_t fSize = 0;
};

/// Reads through the host's stream procedures; keeps the stream retained.
class HostSource : public ByteSource {
public:
  // The extra reference keeps the stream object alive as long as this source, so the caller may
  // release its own handle straight after creating an image. A size callback that returns non-zero
  // leaves the size at 0.
  explicit HostSource(StreamObject* stream) : fStream(Retained(stream)) {
    uint64_t size = 0;
    if (fStream->procs.sizeOrSetSize && fStream->procs.sizeOrSetSize(fStream->host, &size) == 0)
      fSize = size;
  }
  ~HostSource() override { KSQRelease(fStream); }
  uint64_t Size() const override { return fSize; }
  bool Read(uint64_t offset, void* buffer, uint64_t n) override {
    if (offset > fSize || n > fSize - offset)
      return false;
    // The position belongs to the host's stream and may have moved since the last read, so it is
    // set before each one. The callbacks report success as 0, and a read of no bytes does not
    // reach readOrWrite.
    return fStream->procs.setPos(fStream->host, offset) == 0 &&
           (n == 0 || fStream->procs.readOrWrite(fStream->host, buffer, n) == 0);
  }

private:
  StreamObject* fStream;
  uint64_t fSize = 0;
};

// Each opener returns null for bytes it does not recognise, which lets the next one try. A file
// that is recognised but broken throws instead, so its own status reaches the caller rather than
// kKSQUnsupported.
std::shared_ptr<Layout> OpenAny(const std::shared_ptr<ByteSource>& source) {
  if (std::shared_ptr<Layout> layout = OpenDocument(source))
    return layout;
  if (std::shared_ptr<Layout> layout = OpenTIFF(source))
    return layout;
  Fail(kKSQUnsupported);
}

// Makes a lazy object: nothing is decoded, it just shares the layout and notes which stored planes
// are its channels. The transparency argument is an index into planes, not a stored plane number.
// The caller receives the one reference.
PixelsObject* MakePixels(const std::shared_ptr<Layout>& layout, const std::vector<int>& planes,
                         KSQImageMode mode, int transparency) {
  auto* p = new PixelsObject;
  p->width = layout->width;
  p->height = layout->height;
  p->depth = layout->depth;
  p->mode = mode;
  // The file's profile describes its own mode. An alpha channel taken as mode 1 out of an RGB file
  // must not carry the RGB profile, so the string stays empty when the modes differ.
  p->icc = (mode == layout->mode) ? layout->icc : std::string();
  p->resolution = layout->resolution;
  p->transparency = transparency;
  p->palette = layout->palette;
  p->layout = layout;
  p->planes = planes;
  return p;
}

// --- Reduction and conversion ----------------------------------------------------

/// Reduces rows arriving top to bottom into dw × dh planes: each
/// destination pixel is the mean of up to taps × taps source samples spread
/// evenly over the source area it covers (all of them when the area is no
/// larger), so rows no tap falls on need not be decoded.
class Reducer {
public:
  Reducer(int64_t width, int64_t height, int64_t dw, int64_t dh, int channels, int taps)
      : fW(width), fH(height), fDW(dw), fDH(dh),
        fSums(channels, std::vector<float>(size_t(dw), 0.f)), fOut(size_t(channels)),
        fWanted(size_t(height), false) {
    // Destination rows are appended as they complete (top to bottom), so
    // the planes are written once instead of zeroed first.
    for (auto& plane : fOut)
      plane = pool::TakePlane(size_t(dw * dh));
    // Source column x belongs to destination column x * dw / width.
    for (int64_t d = 0; d < dw; ++d) {
      // Both bounds are rounded up, which makes them the exact inverse of x * dw / width. For
      // width 10 and dw 4 the columns cover 0–2, 3–4, 5–7 and 8–9: source column 3 gives 12 / 10 =
      // 1, the second destination column. The areas neither overlap nor leave gaps.
      const int64_t first = (d * width + dw - 1) / dw, end = ((d + 1) * width + dw - 1) / dw;
      // An empty area gives n = 0, so the loop that divides by n does not run.
      const int64_t n = std::min<int64_t>(taps, end - first);
      fColumnStart.push_back(int32_t(fColumns.size()));
      // The area is cut into n parts and a tap placed about the middle of each. Ten source columns
      // with 4 taps give the offsets 1, 3, 6 and 8. When the area has no more columns than taps, n
      // equals its width, the half-part term is 0 and each column is taken once.
      for (int64_t i = 0; i < n; ++i)
        fColumns.push_back(int32_t(first + (i * (end - first)) / n + (end - first) / (2 * n)));
    }
    // The closing entry lets start[d] and start[d + 1] bound the taps of the last column like
    // those of any other.
    fColumnStart.push_back(int32_t(fColumns.size()));
    // As many taps for every column as the widest has, the missing ones at
    // the zero sample that follows each row (index width).
    fTaps = 1;
    for (int64_t d = 0; d < dw; ++d)
      fTaps = std::max(fTaps, fColumnStart[size_t(d) + 1] - fColumnStart[size_t(d)]);
    // A fixed number of taps per column lets AddPadded use loops whose length is known at compile
    // time. With areas of 3 and 2 columns, the second gets a third tap at index width, where the
    // row must hold a zero. Rows passed to AddPadded therefore need width + 1 samples.
    fPadded.assign(size_t(dw) * size_t(fTaps), int32_t(width));
    for (int64_t d = 0; d < dw; ++d)
      for (int32_t k = fColumnStart[size_t(d)], i = 0; k < fColumnStart[size_t(d) + 1]; ++k, ++i)
        fPadded[size_t(d) * size_t(fTaps) + size_t(i)] = fColumns[size_t(k)];
    // The number of taps of each column, never below 1 (a column without
    // taps sums to zero either way).
    fColumnCount.resize(size_t(dw));
    for (int64_t d = 0; d < dw; ++d)
      fColumnCount[size_t(d)] =
          std::max<int32_t>(1, fColumnStart[size_t(d) + 1] - fColumnStart[size_t(d)]);
    // The same division and tap placement as for the columns, marked by source row. Rows left
    // unmarked are the ones callers may pass over with SkipRow.
    for (int64_t d = 0; d < dh; ++d) {
      const int64_t first = (d * height + dh - 1) / dh, end = ((d + 1) * height + dh - 1) / dh;
      const int64_t n = std::min<int64_t>(taps, end - first);
      for (int64_t i = 0; i < n; ++i)
        fWanted[size_t(first + (i * (end - first)) / n + (end - first) / (2 * n))] = true;
    }
  }
  /// Whether source row y is used.
  bool Wanted(int64_t y) const { return fWanted[size_t(y)]; }

  /// One wanted source row per channel; samples times scale lie from 0 to 1.
  template <typename T> void Add(int64_t y, const std::vector<T*>& rows, float scale) {
    using Sum = std::conditional_t<std::is_integral_v<T>, uint32_t, float>;
    // Maps the source row to its destination row. Rows must arrive in increasing order: a change
    // of dy is the sign that the previous destination row is complete, and Flush appends it for
    // good. At the first row fRow is still -1, which makes Flush return at once.
    const int64_t dy = y * fDH / fH;
    if (dy != fRow)
      Flush();
    fRow = dy;
    ++fRows;
    const int32_t* start = fColumnStart.data();
    const int32_t* columns = fColumns.data();
    for (size_t c = 0; c < rows.size(); ++c) {
      float* sums = fSums[c].data();
      const T* row = rows[c];
      for (int64_t d = 0; d < fDW; ++d) {
        // Byte samples are summed as whole numbers and converted once, so the sum itself has no
        // rounding; float samples are summed as floats.
        Sum run = 0;
        for (int32_t k = start[d]; k < start[d + 1]; ++k)
          run += row[columns[k]];
        sums[d] += float(run) * scale;
      }
    }
  }
  /// As Add, for rows followed by one zero sample.
  template <typename T> void AddPadded(int64_t y, const std::vector<T*>& rows, float scale) {
    const int64_t dy = y * fDH / fH;
    if (dy != fRow)
      Flush();
    fRow = dy;
    ++fRows;
    for (size_t c = 0; c < rows.size(); ++c) {
      // The case must equal fTaps, because AddTaps steps through fPadded K entries per column. The
      // default serves 4, the largest tap count this file asks for; a Reducer built with more taps
      // would need further cases here.
      switch (fTaps) {
      case 1: AddTaps<1>(rows[c], fSums[c].data(), scale); break;
      case 2: AddTaps<2>(rows[c], fSums[c].data(), scale); break;
      case 3: AddTaps<3>(rows[c], fSums[c].data(), scale); break;
      default: AddTaps<4>(rows[c], fSums[c].data(), scale); break;
      }
    }
  }
  // Flushes the destination row still being summed, which no later row would have pushed out, and
  // hands the planes over. The reducer has no planes afterwards, so this is its last call.
  std::vector<std::vector<float>> Finish() {
    Flush();
    // Rows no sample fell on stay zero.
    for (auto& plane : fOut)
      plane.resize(size_t(fDW * fDH), 0.f);
    return std::move(fOut);
  }

private:
  /// Sums K taps a column of one row (K at least the widest column's taps;
  /// the extra ones add the row's trailing zero). Whole-number samples are
  /// summed exactly, so four columns' sums go through the scaling and the
  /// addition side by side with the same single roundings.
  template <int K, typename T> void AddTaps(const T* row, float* sums, float scale) const {
    using Sum = std::conditional_t<std::is_integral_v<T>, uint32_t, float>;
    const int32_t* t = fPadded.data();
    int64_t d = 0;
#if defined(__SSE2__)
    // Limited to samples of at most 16 bits: four of them sum to 262140 at most, which fits an
    // int32_t and is exact as a float. Wider integers and floats take the plain loop below.
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
      const __m128 factor = _mm_set1_ps(scale);
      for (; d + 4 <= fDW; d += 4, t += 4 * K) {
        int32_t run[4];
        for (int j = 0; j < 4; ++j) {
          int32_t r = row[t[j * K]];
          for (int k = 1; k < K; ++k)
            r += row[t[j * K + k]];
          run[j] = r;
        }
        const __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(run[0], run[1], run[2], run[3])), factor);
        _mm_storeu_ps(sums + d, _mm_add_ps(_mm_loadu_ps(sums + d), v));
      }
    }
#endif
    // Does the columns the four-wide loop left over, or every column where that loop is not used;
    // d and t already stand at the first one not done.
    for (; d < fDW; ++d, t += K) {
      Sum run = Sum(row[t[0]]);
      for (int k = 1; k < K; ++k)
        run += Sum(row[t[k]]);
      sums[d] += float(run) * scale;
    }
  }

  // Turns the sums of destination row fRow into means, appends them to the planes and clears the
  // sums for the next row. The divisor is rows added times the column's taps, so 4 rows with 4
  // taps divide by 16, and a column with just 3 taps divides by 12. The padding zeros are thus not
  // counted.
  void Flush() {
    if (fRow < 0)
      return;
    // Counts are small whole numbers, exact as floats; a column without
    // taps has a zero sum, which stays zero divided by 1.
    const int32_t rowsAdded = int32_t(fRows);
    const int32_t* columns = fColumnCount.data();
    for (size_t c = 0; c < fSums.size(); ++c) {
      // Rows skipped since the last flush stay zero; the means are formed
      // in place and appended.
      fOut[c].resize(size_t(fRow * fDW), 0.f);
      float* sums = fSums[c].data();
      int64_t d = 0;
#if defined(__SSE2__)
      // Four at a time: the product of two small counts is exact as a
      // float, so the divisor is the same.
      const __m128 rows = _mm_set1_ps(float(rowsAdded)), one = _mm_set1_ps(1.f);
      for (; d + 4 <= fDW; d += 4) {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + d));
        const __m128 count = _mm_max_ps(_mm_mul_ps(rows, _mm_cvtepi32_ps(n)), one);
        _mm_storeu_ps(sums + d, _mm_div_ps(_mm_loadu_ps(sums + d), count));
      }
#endif
      for (; d < fDW; ++d)
        sums[d] = sums[d] / float(std::max(1, rowsAdded * columns[d]));
      fOut[c].insert(fOut[c].end(), sums, sums + fDW);
      // The sums are reused for the next destination row, so a leftover value would leak into its
      // means.
      std::fill(sums, sums + fDW, 0.f);
    }
    fRows = 0;
  }
  int64_t fW, fH, fDW, fDH;
  int64_t fRow = -1;
  int64_t fRows = 0;
  std::vector<std::vector<float>> fSums;
  std::vector<std::vector<float>> fOut;
  std::vector<int32_t> fColumnStart, fColumns, fPadded, fColumnCount;
  int32_t fTaps = 4;
  std::vector<bool> fWanted;
};

// Called before large allocations, so that a huge image ends in kKSQMemoryError rather than in
// exhausting the machine. A size exactly at the limit passes.
void CheckMemory(uint64_t bytes) {
  if (bytes > MemoryLimit())
    Fail(kKSQMemoryError);
}

/// Streams every row of a lazy object to `sink` (row index, rows).
template <typename Sink>
void StreamRows(PixelsObject& p, Sink sink, const Reducer* only = nullptr) {
  // A fresh reader starts at the top row, so each call decodes the object from its beginning.
  std::unique_ptr<RowReader> reader = p.layout->Open(p.planes);
  // The rows have one sample more than the image is wide, set to zero here. Reducer::AddPadded
  // reads it at index width for its missing taps; a reader fills just the first width samples, so
  // it stays zero from row to row.
  std::vector<std::vector<float>> buffers(p.planes.size(),
                                          std::vector<float>(size_t(p.width) + 1, 0.f));
  std::vector<float*> rows;
  for (auto& b : buffers)
    rows.push_back(b.data());
  for (int64_t y = 0; y < p.height; ++y) {
    // The host is asked once every 64 rows, starting with row 0, which keeps the callback's cost
    // small while still letting a halt end a long decode.
    if ((y & 63) == 0 && Halted())
      Fail(kKSQHalted);
    // Even an unwanted row has to be consumed, because readers deliver rows strictly in order.
    if (only && !only->Wanted(y)) {
      if (!reader->SkipRow())
        Fail(kKSQFormatError);
      continue;
    }
    // The same buffers are refilled for each row, so a sink must copy or sum what it needs before
    // returning.
    if (!reader->Next(rows))
      Fail(kKSQFormatError);
    sink(y, rows);
  }
}

/// 8-bit samples: each clamped to 0–1, times 255, plus a half, truncated.
/// Four at a time with the same operations in the same order (max with 0
/// first and min with 1 after, as std::clamp does; NaN gives 0 either way).
void SamplesToBytes(const float* in, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f);
  const __m128 full = _mm_set1_ps(255.f), half = _mm_set1_ps(0.5f);
  for (; i + 16 <= n; i += 16) {
    __m128i q[4];
    for (int k = 0; k < 4; ++k) {
      __m128 v = _mm_loadu_ps(in + i + size_t(k) * 4);
      v = _mm_min_ps(one, _mm_max_ps(zero, v));
      q[k] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, full), half));
    }
    // The clamp leaves values from 0 to 255, so the two saturating packs narrow them from 32 to 16
    // to 8 bits without change, and the order of the 16 samples is kept. A sample of 0.5 becomes
    // 127.5 + 0.5 = 128.
    const __m128i words0 = _mm_packs_epi32(q[0], q[1]), words1 = _mm_packs_epi32(q[2], q[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words0, words1));
  }
#endif
  for (; i < n; ++i)
    out[i] = uint8_t(std::clamp(in[i], 0.f, 1.f) * 255.f + 0.5f);
}

uint8_t To8(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

/// In-memory samples converted to 8-bit RGB (plus the transparency plane).
void ConvertToRGB(PixelsObject& p, const std::string& targetICC) {
  const size_t n = size_t(p.width * p.height);
  // Channels() counts the transparency plane too, so it is taken off before the colour planes are
  // worked out.
  const int colors = ColorPlanesOf(p.mode, p.Channels() - (p.transparency >= 0 ? 1 : 0));
  std::vector<uint8_t> rgb(n * 3);
  std::vector<std::vector<float>>& d = p.data;
  const std::string& target = targetICC.empty() ? Working()->rgb : targetICC;
  cmsHPROFILE out = cmsOpenProfileFromMem(target.data(), cmsUInt32Number(target.size()));
  // Takes ownership of the input profile and closes it on every path. It returns false, with rgb
  // untouched, when a profile is missing or lcms cannot build the transform; the cases below then
  // choose their own fallback.
  auto transform = [&](cmsHPROFILE in, cmsUInt32Number format, const void* src) {
    bool done = false;
    if (in && out) {
      cmsHTRANSFORM t = cmsCreateTransform(in, format, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
      if (t) {
        cmsDoTransform(t, src, rgb.data(), cmsUInt32Number(n));
        cmsDeleteTransform(t);
        done = true;
      }
    }
    if (in)
      cmsCloseProfile(in);
    return done;
  };
  auto openICC = [&]() -> cmsHPROFILE {
    return p.icc.empty() ? nullptr
                         : cmsOpenProfileFromMem(p.icc.data(), cmsUInt32Number(p.icc.size()));
  };
  switch (p.mode) {
  case 3: {
    std::vector<uint8_t> src(n * 3);
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c)
        src[i * 3 + size_t(c)] = To8(d[size_t(c)][i]);
    cmsHPROFILE in = openICC();
    if (!in || !transform(in, TYPE_RGB_8, src.data()))
      rgb = src;
    break;
  }
  case 1: {
    std::vector<uint8_t> src(n);
    for (size_t i = 0; i < n; ++i)
      src[i] = To8(d[0][i]);
    // An untagged gray image is taken to be in the working gray space. If no transform can be
    // made, the gray value is copied to all three channels.
    const std::string gray = p.icc.empty() ? Working()->gray : p.icc;
    if (!transform(cmsOpenProfileFromMem(gray.data(), cmsUInt32Number(gray.size())), TYPE_GRAY_8,
                   src.data()))
      for (size_t i = 0; i < n; ++i)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = src[i];
    break;
  }
  case 4: {
    // Stored as in the document: 1 is no ink.
    std::vector<uint8_t> src(n * 4);
    // With fewer than four colour planes, the last one stands in for those missing.
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c)
        src[i * 4 + size_t(c)] = To8(d[size_t(std::min(c, colors - 1))][i]);
    // The _REV format tells lcms that the inks are inverted, with 255 for no ink, which matches
    // the stored samples, so they need no flipping first.
    cmsHPROFILE in = openICC();
    if (!in || !transform(in, TYPE_CMYK_8_REV, src.data()))
      for (size_t i = 0; i < n; ++i) {
        // Without a profile, each ink is simply darkened by black. As 255 means no ink, the
        // product works directly on the stored values: cyan 200 with black 128 gives a red of 200
        // * 128 / 255 = 100.
        const unsigned k = src[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
          rgb[i * 3 + size_t(c)] = uint8_t(src[i * 4 + size_t(c)] * k / 255);
      }
    break;
  }
  case 9: {
    // lcms takes Lab doubles in real units: lightness from 0 to 100, and a and b around zero. A
    // stored a or b byte of 128 arrives as 128 / 255 and becomes 0, the neutral axis; a byte of 0
    // becomes -128.
    std::vector<double> src(n * 3);
    for (size_t i = 0; i < n; ++i) {
      src[i * 3] = d[0][i] * 100.0;
      src[i * 3 + 1] = d[1][i] * 255.0 - 128.0;
      src[i * 3 + 2] = d[2][i] * 255.0 - 128.0;
    }
    if (!transform(cmsCreateLab4Profile(nullptr), TYPE_Lab_DBL, src.data()))
      Fail(kKSQUnsupported);
    break;
  }
  case 2:
    for (size_t i = 0; i < n; ++i) {
      // The sample is an index scaled to 0–1, so To8 gives the stored byte back. The palette holds
      // 256 reds, then greens, then blues: index 5 reads bytes 5, 261 and 517. A palette of any
      // other size is ignored and the index is shown as grey.
      const size_t index = To8(d[0][i]);
      for (int c = 0; c < 3; ++c)
        rgb[i * 3 + size_t(c)] =
            p.palette.size() == 768 ? uint8_t(p.palette[size_t(c) * 256 + index]) : uint8_t(index);
    }
    break;
  case 0: // 1 is black
    for (size_t i = 0; i < n; ++i)
      rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = To8(1.f - d[0][i]);
    break;
  default: // duotone and multichannel: the first plane as grey
    for (size_t i = 0; i < n; ++i)
      rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = To8(d[0][i]);
    break;
  }
  if (out)
    cmsCloseProfile(out);
  std::vector<std::vector<float>> planes(3, std::vector<float>(n));
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      planes[size_t(c)][i] = rgb[i * 3 + size_t(c)] / 255.f;
  // The transparency plane is moved over without passing through 8 bits. It always lands behind
  // the three colours, so its index becomes 3 whatever it was before.
  if (p.transparency >= 0) {
    planes.push_back(std::move(d[size_t(p.transparency)]));
    p.transparency = 3;
  }
  // Samples, mode and profile are replaced together, since later calls interpret the planes by the
  // mode. The profile is recorded as it was given, so an empty target stays empty.
  p.data = std::move(planes);
  p.mode = 3;
  p.icc = targetICC;
}

// Writes one clamped sample at column x of a row in the given depth; depths other than 1, 16 and
// 32 are written as bytes.
void WriteSample(uint8_t* row, int64_t x, int depth, float v) {
  v = std::clamp(v, 0.f, 1.f);
  switch (depth) {
  case 1:
    // Bits are packed from the highest down: column 10 is mask 0x20 of byte 1. Both branches
    // write, because the caller's buffer may hold anything, and clearing just the one bit leaves
    // its neighbours alone.
    if (v >= 0.5f)
      row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    else
      row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    break;
  case 16: {
    // Stored in the machine's own byte order. The copy through memcpy is needed because the caller
    // chooses the row's address and spacing, which may not be aligned for the type.
    const uint16_t s = uint16_t(std::lround(v * 65535.f));
    std::memcpy(row + x * 2, &s, 2);
    break;
  }
  case 32: std::memcpy(row + x * 4, &v, 4); break;
  default: row[x] = uint8_t(std::lround(v * 255.f)); break;
  }
}

// Right and bottom are exclusive, so an area equal to the whole image passes, and so does an empty
// one. A null area is refused. The loops in KSQGetPixels and KSQGetPixelsChunky index the planes
// relying on this check.
void CheckArea(const PixelsObject& p, const KSQBounds* area) {
  if (!area || area->left < 0 || area->top < 0 || area->right > p.width ||
      area->bottom > p.height || area->left > area->right || area->top > area->bottom)
    Fail(kKSQParamError);
}

} // namespace

namespace ksq {

void (*gThumbnailObserver)(int64_t, int32_t) = nullptr;

uint64_t MemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  uint64_t total = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : (8ull << 30);
  int64_t percent = 20;
  // A fifth of physical memory, but at least 256 MiB; a machine with 16 GiB gets about 3.2 GiB.
  // Dividing before multiplying keeps the product from overflowing. When the system does not tell,
  // 8 GiB is assumed.
  return std::max<uint64_t>(total / 100 * uint64_t(percent), 256ull << 20);
}

// The callback answers whether work may go on, so zero means stop. Without a callback, work is
// never halted.
bool Halted() { return gRecord.haltCheck && !gRecord.haltCheck(); }

namespace pool {
namespace {
// Buffers smaller than kSmallest are left to the allocator; the pool holds
// at most kHeld bytes.
constexpr uint64_t kSmallest = 64 << 10;
constexpr uint64_t kHeld = 48 << 20;

struct Held {
  std::mutex lock;
  std::vector<std::vector<float>> planes; // oldest first
  std::vector<std::pair<std::unique_ptr<uint8_t[]>, uint64_t>> blocks;
  uint64_t bytes = 0;

  /// Drops the oldest buffers until `more` bytes fit.
  void MakeRoom(uint64_t more) {
    // Planes go before blocks. The second condition ends the loop once nothing is held; as the
    // Give functions refuse buffers larger than kHeld, the new one then fits. The caller must hold
    // the lock.
    while (bytes + more > kHeld && !(planes.empty() && blocks.empty())) {
      if (!planes.empty()) {
        bytes -= planes.front().capacity() * sizeof(float);
        planes.erase(planes.begin());
      } else {
        bytes -= blocks.front().second;
        blocks.erase(blocks.begin());
      }
    }
  }
};

Held& TheHeld() {
  static Held* held = new Held; // outlives every static destructor's release
  return *held;
}

} // namespace

// Picks the smallest held plane that is large enough, so that a small request does not use up a
// big buffer. Requests below 16384 samples (64 KiB) skip the pool and its lock.
std::vector<float> TakePlane(size_t n) {
  std::vector<float> plane;
  if (uint64_t(n) * sizeof(float) >= kSmallest) {
    Held& h = TheHeld();
    std::lock_guard<std::mutex> hold(h.lock);
    size_t best = h.planes.size();
    for (size_t i = 0; i < h.planes.size(); ++i)
      if (h.planes[i].capacity() >= n &&
          (best == h.planes.size() || h.planes[i].capacity() < h.planes[best].capacity()))
        best = i;
    if (best < h.planes.size()) {
      plane = std::move(h.planes[best]);
      h.planes.erase(h.planes.begin() + std::ptrdiff_t(best));
      h.bytes -= plane.capacity() * sizeof(float);
    }
  }
  // The old samples are dropped but the capacity stays, so reserve allocates nothing for a plane
  // from the pool. Callers append into this capacity instead of zeroing the plane first.
  plane.clear();
  plane.reserve(n);
  return plane;
}

void GivePlane(std::vector<float>&& plane) {
  // The accounting goes by capacity, not by size, as capacity is the memory really held and is
  // what TakePlane and MakeRoom subtract again. A plane that is refused stays with the caller and
  // is freed there.
  const uint64_t bytes = plane.capacity() * sizeof(float);
  if (bytes < kSmallest || bytes > kHeld)
    return;
  Held& h = TheHeld();
  std::lock_guard<std::mutex> hold(h.lock);
  h.MakeRoom(bytes);
  h.planes.push_back(std::move(plane));
  h.bytes += bytes;
}

std::unique_ptr<uint8_t[]> TakeBlock(uint64_t n, uint64_t& capacity) {
  if (n >= kSmallest) {
    Held& h = TheHeld();
    std::lock_guard<std::mutex> hold(h.lock);
    // The first block large enough is taken, which may be larger than asked. Its true size goes
    // back through capacity, and the caller must pass that same number to GiveBlock, or the pool's
    // byte count would drift.
    for (size_t i = 0; i < h.blocks.size(); ++i)
      if (h.blocks[i].second >= n) {
        std::unique_ptr<uint8_t[]> block = std::move(h.blocks[i].first);
        capacity = h.blocks[i].second;
        h.blocks.erase(h.blocks.begin() + std::ptrdiff_t(i));
        h.bytes -= capacity;
        return block;
      }
  }
  capacity = n;
  return std::unique_ptr<uint8_t[]>(new uint8_t[size_t(n)]);
}

void GiveBlock(std::unique_ptr<uint8_t[]>&& block, uint64_t capacity) {
  if (!block || capacity < kSmallest || capacity > kHeld)
    return;
  Held& h = TheHeld();
  std::lock_guard<std::mutex> hold(h.lock);
  h.MakeRoom(capacity);
  h.blocks.emplace_back(std::move(block), capacity);
  h.bytes += capacity;
}

void Clear() {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> hold(h.lock);
  h.planes.clear();
  h.blocks.clear();
  h.bytes = 0;
}
} // namespace pool

// Sample planes go back to the pool, where the next decode of a similar size can pick them up.
PixelsObject::~PixelsObject() {
  for (std::vector<float>& plane : data)
    pool::GivePlane(std::move(plane));
}

// The number is capped by the planes really present, so a mode 3 file with 2 planes gives 2. In
// mode 7 every plane is a colour plane; modes not listed have one.
int ColorPlanesOf(KSQImageMode mode, int planes) {
  switch (mode) {
  case 3:
  case 9: return std::min(3, planes);
  case 4: return std::min(4, planes);
  case 7: return planes;
  default: return std::min(1, planes);
  }
}

// Does nothing for an object already in memory, so callers need not check. The planes are built
// aside and swapped in at the end: if decoding fails or is halted, the exception leaves the object
// lazy and unchanged.
void PixelsObject::Materialize() {
  if (!layout)
    return;
  CheckMemory(uint64_t(width) * uint64_t(height) * planes.size() * sizeof(float));
  std::vector<std::vector<float>> planesData(planes.size());
  for (auto& plane : planesData)
    plane = pool::TakePlane(size_t(width * height));
  // Rows arrive top to bottom, each one appended.
  StreamRows(*this, [&](int64_t, const std::vector<float*>& rows) {
    // TakePlane reserved room for the whole plane, so these appends do not reallocate. Just width
    // samples are copied, without the extra zero that follows them.
    for (size_t c = 0; c < rows.size(); ++c)
      planesData[c].insert(planesData[c].end(), rows[c], rows[c] + width);
  });
  // Once the layout is gone, Channels() counts data instead of planes. Both have the same number
  // of entries in the same order, so the transparency index stays valid.
  data = std::move(planesData);
  layout.reset();
  planes.clear();
}

} // namespace ksq

// --- Library -----------------------------------------------------------------------

KSQStatus KSQInit(void*, const KSQStartupRecord* record) {
  if (record)
    gRecord = *record;
  gStarted = true;
  // Builds a dictionary with two empty inner ones and offers it to the host. The parent holds its
  // own references to the inner ones, which is why they can be released before the callback runs.
  if (gRecord.preferences) {
    KSQDict* prefs = nullptr;
    KSQCreateDict(&prefs, nullptr);
    KSQDict* general = nullptr;
    KSQCreateDict(&general, "preferences");
    KSQDict* own = nullptr;
    KSQCreateDict(&own, "ksqPreferences");
    KSQPutDictDict(prefs, "preferences", general);
    KSQPutDictDict(prefs, "ksqPreferences", own);
    KSQRelease(general);
    KSQRelease(own);
    KSQRetain(prefs); // the callback takes over one reference
    gRecord.preferences(prefs);
    KSQRelease(prefs);
  }
  return kKSQNoError;
}

KSQStatus KSQShutdown() {
  gStarted = false;
  ksq::pool::Clear();
  return kKSQNoError;
}

KSQStatus KSQSetColorSpaceDefaults(void*) {
  // Built before taking the lock, as in Working. Threads still using the former set keep it alive
  // through their own shared_ptr.
  std::shared_ptr<const WorkingSpaces> spaces = CurrentWorkingSpaces();
  std::lock_guard<std::mutex> hold(gWorkingLock);
  gWorking = spaces;
  return kKSQNoError;
}

void KSQIdleVM() {}
void KSQFreeUnusedVM() {}
KSQStatus KSQIgnoreImageXMPRotation(KSQImage*) { return kKSQNoError; }

void KSQRetain(KSQObject* object) {
  if (object)
    object->refs.fetch_add(1);
}

void KSQRelease(KSQObject* object) {
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last
  // reference. The subtraction is atomic, so exactly one thread sees that value and deletes.
  if (object && object->refs.fetch_sub(1) == 1)
    delete object;
}

void* KSQMalloc(uint64_t size) {
  // Sizes above 1 TiB are refused outright. A size of 0 is served as 1 byte, because malloc(0) may
  // return null, which a caller would take for a failure.
  return size > (uint64_t(1) << 40) ? nullptr : std::malloc(size_t(size ? size : 1));
}
void KSQFree(void* block) { std::free(block); }

// --- Strings, arrays, dictionaries ---------------------------------------------------

KSQStatus KSQCreateStringUTF8(KSQString** out, const char* text) {
  return KSQGuard([&] {
    auto* s = new StringObject;
    s->text = text ? text : "";
    *out = s;
  });
}
// Counts bytes of UTF-8, not characters, and without a terminator.
KSQStatus KSQGetStringUTF8Count(KSQString* string, uint64_t* count) {
  return KSQGuard([&] { *count = As<StringObject>(string)->text.size(); });
}
KSQStatus KSQGetStringUTF8(KSQString* string, char* buffer, uint64_t count) {
  return KSQGuard([&] {
    const std::string& t = As<StringObject>(string)->text;
    // Copies at most count bytes and adds no terminating zero; a caller that wants a C string must
    // leave room and end it itself.
    std::memcpy(buffer, t.data(), size_t(std::min<uint64_t>(count, t.size())));
  });
}
KSQStatus KSQCreateArray(KSQArray** out) {
  return KSQGuard([&] { *out = new ArrayObject; });
}
KSQStatus KSQPutArrayString(KSQArray* array, KSQString* string) {
  return KSQGuard([&] { As<ArrayObject>(array)->items.push_back(As<StringObject>(string)->text); });
}
KSQStatus KSQCreateDict(KSQDict** out, const char*) {
  return KSQGuard([&] { *out = new DictObject; });
}
// Storing under an existing key replaces the old value, even one of another type. A null key
// counts as the empty string here and in the getters.
KSQStatus KSQPutDictInt(KSQDict* dict, const char* key, int64_t value) {
  return KSQGuard([&] { As<DictObject>(dict)->values[key ? key : ""] = value; });
}
KSQStatus KSQPutDictBool(KSQDict* dict, const char* key, int8_t value) {
  // The comparison yields a real bool, so the variant holds its bool alternative; KSQGetDictInt
  // would refuse such an entry.
  return KSQGuard([&] { As<DictObject>(dict)->values[key ? key : ""] = value != 0; });
}
KSQStatus KSQPutDictString(KSQDict* dict, const char* key, KSQString* value) {
  return KSQGuard(
      [&] { As<DictObject>(dict)->values[key ? key : ""] = As<StringObject>(value)->text; });
}
KSQStatus KSQPutDictDict(KSQDict* dict, const char* key, KSQDict* value) {
  return KSQGuard([&] {
    DictObject* v = As<DictObject>(value);
    // The parent shares the inner dictionary instead of copying it: later changes through the
    // caller's handle show up in the parent. The shared_ptr owns this one reference, and its
    // deleter gives it back instead of deleting the object. Strings and arrays, by contrast, are
    // copied in.
    KSQRetain(v);
    As<DictObject>(dict)->values[key ? key : ""] =
        std::shared_ptr<DictObject>(v, [](DictObject* d) { KSQRelease(d); });
  });
}
KSQStatus KSQPutDictArray(KSQDict* dict, const char* key, KSQArray* value) {
  return KSQGuard(
      [&] { As<DictObject>(dict)->values[key ? key : ""] = As<ArrayObject>(value)->items; });
}
KSQStatus KSQGetDictDict(KSQDict* dict, const char* key, KSQDict** out) {
  return KSQGuard([&] {
    auto& values = As<DictObject>(dict)->values;
    auto it = values.find(key ? key : "");
    if (it == values.end() || !std::holds_alternative<std::shared_ptr<DictObject>>(it->second)) {
      // A missing dictionary is made empty, so a caller can fill it.
      auto* made = new DictObject;
      *out = made;
      return;
    }
    DictObject* d = std::get<std::shared_ptr<DictObject>>(it->second).get();
    // The caller gets its own reference to the stored dictionary and must release it, just as it
    // must release the empty one made above.
    KSQRetain(d);
    *out = d;
  });
}
KSQStatus KSQGetDictInt(KSQDict* dict, const char* key, int64_t* out) {
  return KSQGuard([&] {
    auto& values = As<DictObject>(dict)->values;
    auto it = values.find(key ? key : "");
    // The type must match exactly; a missing key and a value of another type give the same error,
    // with the output untouched.
    if (it == values.end() || !std::holds_alternative<int64_t>(it->second))
      Fail(kKSQParamError);
    *out = std::get<int64_t>(it->second);
  });
}
KSQStatus KSQGetDictUnitReal(KSQDict* dict, const char* key, const char** unit, double* out) {
  return KSQGuard([&] {
    auto& values = As<DictObject>(dict)->values;
    auto it = values.find(key ? key : "");
    if (it == values.end() || !std::holds_alternative<UnitReal>(it->second))
      Fail(kKSQParamError);
    const UnitReal& u = std::get<UnitReal>(it->second);
    *out = u.value;
    // The unit is lent, not copied: the pointer goes straight into the dictionary's string and
    // ends with that entry or the dictionary. A null unit means the caller does not want it.
    if (unit)
      *unit = u.unit.c_str();
  });
}

// --- Streams -------------------------------------------------------------------------

KSQStatus KSQCreateReadStream(KSQStream** out, const KSQStreamProcs* procs, void* host) {
  return KSQGuard([&] {
    // Reading needs all three procedures, and checking here lets HostSource::Read call them
    // without testing. The table is copied, but the host pointer is merely kept, so it must
    // outlive the stream's use.
    if (!procs || !procs->setPos || !procs->readOrWrite || !procs->sizeOrSetSize)
      Fail(kKSQParamError);
    auto* s = new StreamObject;
    s->procs = *procs;
    s->host = host;
    *out = s;
  });
}

KSQStatus KSQCreateWriteStream(KSQStream** out, const KSQStreamProcs* procs, void* host) {
  return KSQGuard([&] {
    // Writing goes through readOrWrite alone, so the other procedures may be missing. The write
    // flag keeps such a stream from being used as an image source.
    if (!procs || !procs->readOrWrite)
      Fail(kKSQParamError);
    auto* s = new StreamObject;
    s->procs = *procs;
    s->host = host;
    s->write = true;
    *out = s;
  });
}

// --- Images --------------------------------------------------------------------------

KSQStatus KSQImageIsSupported(KSQString* path, bool* answer) {
  return KSQGuard([&] {
    *answer = false;
    const int fd = ::open(As<StringObject>(path)->text.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return;
    uint8_t h[32];
    const bool full = ::pread(fd, h, 32, 0) == 32;
    ::close(fd);
    // A file too short for the header is an unsupported one, not an error, and so is a file that
    // cannot be opened: the answer is false and the status is still success.
    if (!full)
      return;
    const bool document = std::memcmp(h, "8BVQ", 4) == 0 && h[4] == 0 && (h[5] == 1 || h[5] == 2);
    // TIFF stores the number 42 (0x2A) in the byte order its first two letters name, so it sits in
    // the third byte after II and in the fourth after MM. This looks at the header alone; opening
    // the file can still fail.
    const bool tiff = (h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A) ||
                      (h[0] == 'M' && h[1] == 'M' && h[3] == 0x2A);
    *answer = document || tiff;
  });
}

KSQStatus KSQCreateImageFromFile(KSQImage** out, KSQString* path) {
  return KSQGuard([&] {
    const int fd = ::open(As<StringObject>(path)->text.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      Fail(kKSQIOError);
    auto* image = new ImageObject;
    try {
      // FileSource owns the descriptor from here on, so it is closed by the source when opening
      // fails and the exception passes through.
      image->layout = OpenAny(std::make_shared<FileSource>(fd));
    } catch (...) {
      delete image;
      throw;
    }
    *out = image;
  });
}

KSQStatus KSQCreateImageFromStream(KSQImage** out, KSQStream* stream, const char*, KSQString*) {
  return KSQGuard([&] {
    StreamObject* s = As<StreamObject>(stream);
    if (s->write)
      Fail(kKSQParamError);
    auto* image = new ImageObject;
    try {
      image->layout = OpenAny(std::make_shared<HostSource>(s));
    } catch (...) {
      delete image;
      throw;
    }
    *out = image;
  });
}

KSQStatus KSQGetImageComposite(KSQImage* image, KSQPixels** out) {
  return KSQGuard([&] {
    const std::shared_ptr<Layout>& l = As<ImageObject>(image)->layout;
    std::vector<int> planes;
    // Channels are the colour planes in stored order, then the transparency. An RGB file whose
    // transparency is stored plane 3 gives {0, 1, 2, 3}; the object's transparency is the position
    // in this list, which can differ from the stored plane number.
    for (int c = 0; c < l->colorPlanes; ++c)
      planes.push_back(c);
    int transparency = -1;
    if (l->transparency >= 0) {
      transparency = int(planes.size());
      planes.push_back(l->transparency);
    }
    *out = MakePixels(l, planes, l->mode, transparency);
  });
}

KSQStatus KSQGetImageSpotColorComposite(KSQImage* image, KSQPixels** out) {
  // The spot inks are not mixed in: the composite stands for them.
  return KSQGetImageComposite(image, out);
}

KSQStatus KSQGetImageSpotColorCount(KSQImage* image, int64_t* count) {
  return KSQGuard([&] { *count = int64_t(As<ImageObject>(image)->layout->spotPlanes.size()); });
}

KSQStatus KSQGetImageAlphaChannel(KSQImage* image, int64_t index, KSQAlphaChannel** out) {
  return KSQGuard([&] {
    const std::shared_ptr<Layout>& l = As<ImageObject>(image)->layout;
    if (index < 0 || index >= int64_t(l->alphaPlanes.size()))
      Fail(kKSQParamError);
    auto* alpha = new AlphaObject;
    // One stored plane seen as a gray image without transparency. The alpha object owns this
    // reference and releases it in its destructor.
    alpha->pixels = MakePixels(l, {l->alphaPlanes[size_t(index)]}, 1, -1);
    *out = alpha;
  });
}

KSQStatus KSQGetImageXMPStream(KSQImage* image, KSQStream* stream) {
  return KSQGuard([&] {
    const std::string& xmp = As<ImageObject>(image)->layout->xmp;
    StreamObject* s = As<StreamObject>(stream);
    if (!s->write)
      Fail(kKSQParamError);
    // An image without XMP writes nothing and succeeds. The cast is needed because the host's one
    // procedure serves reading and writing; on a write stream it takes the bytes from the buffer.
    if (!xmp.empty() &&
        s->procs.readOrWrite(s->host, const_cast<char*>(xmp.data()), xmp.size()) != 0)
      Fail(kKSQIOError);
  });
}

KSQStatus KSQGetImageCompositeColorSpace(KSQImage* image, KSQColorSpace** out) {
  return KSQGuard([&] {
    const std::shared_ptr<Layout>& l = As<ImageObject>(image)->layout;
    auto* space = new ColorSpaceObject;
    space->mode = l->mode;
    space->icc = l->icc;
    *out = space;
  });
}

KSQStatus KSQGetAlphaChannelPixels(KSQAlphaChannel* channel, KSQPixels** out) {
  // Hands out the alpha object's own pixels with a reference added, not a copy, so converting them
  // changes what later calls for this channel return.
  return KSQGuard([&] { *out = Retained(As<AlphaObject>(channel)->pixels); });
}

// --- Pixels --------------------------------------------------------------------------

KSQStatus KSQGetPixelsBounds(KSQPixels* pixels, KSQBounds* out) {
  return KSQGuard([&] {
    PixelsObject* p = As<PixelsObject>(pixels);
    *out = KSQBounds{0, 0, p->height, p->width};
  });
}
KSQStatus KSQGetPixelsDepth(KSQPixels* pixels, int32_t* out) {
  return KSQGuard([&] { *out = As<PixelsObject>(pixels)->depth; });
}
KSQStatus KSQGetPixelsChannelCount(KSQPixels* pixels, int32_t* out) {
  return KSQGuard([&] { *out = As<PixelsObject>(pixels)->Channels(); });
}
KSQStatus KSQGetPixelsTransparencyIndex(KSQPixels* pixels, int32_t* out) {
  return KSQGuard([&] { *out = As<PixelsObject>(pixels)->transparency; });
}

KSQStatus KSQConvertPixels(KSQPixels* pixels, KSQColorSpace* space, int32_t depth) {
  return KSQGuard([&] {
    PixelsObject* p = As<PixelsObject>(pixels);
    ColorSpaceObject* s = As<ColorSpaceObject>(space);
    if (depth != 8 && depth != 16 && depth != 32)
      Fail(kKSQParamError);
    // Decodes even when just the depth changes. Samples are held as floats whatever the depth, so
    // the new depth is merely a number that KSQGetPixels and KSQGetPixelsChunky use when writing.
    p->Materialize();
    if (s->mode != p->mode) {
      // RGB is the one mode that others can be converted to; when the modes already agree the
      // samples stay as they are.
      if (s->mode != 3)
        Fail(kKSQUnsupported);
      ConvertToRGB(*p, s->icc);
    }
    p->depth = depth;
  });
}

KSQStatus KSQGetPixelsThumbnail(KSQPixels* pixels, KSQPixels** out, int64_t size, int32_t quality) {
  return KSQGuard([&] {
    if (gThumbnailObserver)
      gThumbnailObserver(size, quality);
    PixelsObject* p = As<PixelsObject>(pixels);
    if (size <= 0)
      Fail(kKSQParamError);
    const int64_t longSide = std::max(p->width, p->height);
    int64_t dw = p->width, dh = p->height;
    // Images are reduced, never enlarged. The long side becomes size and the other is rounded to
    // nearest: 1000 × 335 at size 100 gives 100 × 34. The lower bound of 1 matters for thin
    // images, as 5000 × 3 at 100 would round to a height of 0.
    if (longSide > size) {
      dw = std::max<int64_t>(1, (p->width * size + longSide / 2) / longSide);
      dh = std::max<int64_t>(1, (p->height * size + longSide / 2) / longSide);
    }
    // Checks the reduced size, not the source's: a lazy object is streamed row by row, so even an
    // image too large to materialize can have a thumbnail.
    CheckMemory(uint64_t(dw) * uint64_t(dh) * uint64_t(p->Channels()) * sizeof(float) * 2);
    // The fastest quality takes 2 × 2 samples a pixel, the others 4 × 4.
    Reducer reducer(p->width, p->height, dw, dh, p->Channels(), quality == -1 ? 2 : 4);
    if (p->layout) {
      std::unique_ptr<RowReader> reader = p->layout->Open(p->planes);
      if (reader->HasBytes()) {
        // 8-bit planes: summed as bytes, without a float per sample.
        std::vector<std::vector<uint8_t>> buffers(p->planes.size(),
                                                  std::vector<uint8_t>(size_t(p->width) + 1, 0));
        // As in StreamRows, each row buffer has one extra zero at index width for AddPadded, and
        // unwanted rows are skipped but still consumed.
        std::vector<uint8_t*> rows;
        for (auto& b : buffers)
          rows.push_back(b.data());
        for (int64_t y = 0; y < p->height; ++y) {
          if ((y & 63) == 0 && Halted())
            Fail(kKSQHalted);
          if (!reducer.Wanted(y)) {
            if (!reader->SkipRow())
              Fail(kKSQFormatError);
            continue;
          }
          if (!reader->NextBytes(rows))
            Fail(kKSQFormatError);
          // The scale brings whole byte sums to the 0–1 range in a single multiplication per
          // column.
          reducer.AddPadded(y, rows, 1.f / 255.f);
        }
      } else {
        // StreamRows opens a reader of its own, so this one, which has consumed no rows, is let go
        // first.
        reader.reset();
        StreamRows(
            *p,
            [&](int64_t y, const std::vector<float*>& rows) { reducer.AddPadded(y, rows, 1.f); },
            &reducer);
      }
    } else {
      std::vector<float*> rows(p->data.size());
      for (int64_t y = 0; y < p->height; ++y) {
        if (!reducer.Wanted(y))
          continue;
        for (size_t c = 0; c < rows.size(); ++c)
          rows[c] = p->data[c].data() + y * p->width;
        // Add, not AddPadded: these rows lie back to back in the plane, so the sample after a row
        // is the first of the next row, or past the end of the plane, and not a padding zero.
        reducer.Add(y, rows, 1.f);
      }
    }
    auto* t = new PixelsObject;
    t->width = dw;
    t->height = dh;
    t->depth = p->depth;
    t->mode = p->mode;
    t->icc = p->icc;
    // The resolution shrinks with the width, so the copy keeps its printed size: 4000 pixels at
    // 300 per inch reduced to 1000 pixels gives 75.
    t->resolution = p->resolution * double(dw) / double(std::max<int64_t>(1, p->width));
    t->transparency = p->transparency;
    t->palette = p->palette;
    t->data = reducer.Finish();
    *out = t;
  });
}

KSQStatus KSQGetPixelsAttributes(KSQPixels* pixels, KSQDict** out) {
  return KSQGuard([&] {
    auto* d = new DictObject;
    // The unit travels with the number; KSQGetDictUnitReal reads both back.
    d->values["resolution"] = UnitReal{As<PixelsObject>(pixels)->resolution, "pixelsPerInch"};
    *out = d;
  });
}

KSQStatus KSQGetPixelsColorSpace(KSQPixels* pixels, KSQColorSpace** out) {
  return KSQGuard([&] {
    PixelsObject* p = As<PixelsObject>(pixels);
    auto* s = new ColorSpaceObject;
    s->mode = p->mode;
    s->icc = p->icc;
    *out = s;
  });
}

KSQStatus KSQGetPixels(KSQPixels* pixels, const KSQBounds* area, int64_t rowBytes, void** buffers) {
  return KSQGuard([&] {
    PixelsObject* p = As<PixelsObject>(pixels);
    CheckArea(*p, area);
    p->Materialize();
    // There must be a buffer for every channel, the transparency included. The area's left edge
    // lands in column 0 of each output row, so for 1-bit output the bits are packed from the
    // area's edge, not from the image's.
    for (size_t c = 0; c < p->data.size(); ++c) {
      auto* out = static_cast<uint8_t*>(buffers[c]);
      for (int64_t y = area->top; y < area->bottom; ++y) {
        uint8_t* row = out + (y - area->top) * rowBytes;
        const float* in = p->data[c].data() + y * p->width;
        if (p->depth == 8) {
          SamplesToBytes(in + area->left, row, size_t(area->right - area->left));
          continue;
        }
        for (int64_t x = area->left; x < area->right; ++x)
          WriteSample(row, x - area->left, p->depth, in[x]);
      }
    }
  });
}

KSQStatus KSQGetPixelsChunky(KSQPixels* pixels, const KSQBounds* area, int64_t rowBytes,
                             void* buffer, int8_t, int32_t pad) {
  return KSQGuard([&] {
    PixelsObject* p = As<PixelsObject>(pixels);
    CheckArea(*p, area);
    p->Materialize();
    const int channels = p->Channels();
    // Padding applies to three channels only and widens each pixel to four samples; the fourth is
    // skipped, so the caller's buffer keeps what it had there.
    const int stride = (pad && channels == 3) ? 4 : channels;
    // One-bit images come out as a whole byte per sample here, 0 to 255, since interleaved bits
    // would not be addressable; hence the minimum of 1 and the depth of 8 passed to WriteSample.
    const int bytes = std::max(1, p->depth / 8);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t y = area->top; y < area->bottom; ++y) {
      uint8_t* row = out + (y - area->top) * rowBytes;
      for (int64_t x = area->left; x < area->right; ++x)
        for (int c = 0; c < channels; ++c) {
          uint8_t sample[4] = {};
          WriteSample(sample, 0, p->depth == 1 ? 8 : p->depth,
                      p->data[size_t(c)][size_t(y * p->width + x)]);
          // At 16 bits with a stride of 4, channel 1 of the third pixel starts at byte (2 * 4 + 1)
          // * 2 = 18 of its row.
          std::memcpy(row + ((x - area->left) * stride + c) * bytes, sample, size_t(bytes));
        }
    }
  });
}

// --- Colour spaces -----------------------------------------------------------------------

KSQStatus KSQCreateColorSpace(KSQColorSpace** out, KSQImageMode mode, const void* icc,
                              uint64_t size) {
  return KSQGuard([&] {
    auto* s = new ColorSpaceObject;
    s->mode = mode;
    // The profile is copied, so the caller may free its block. Null or zero bytes leave it empty,
    // which KSQColorSpaceHasICCProfile reports as having none.
    if (icc && size)
      s->icc.assign(static_cast<const char*>(icc), size_t(size));
    *out = s;
  });
}
KSQStatus KSQGetColorSpaceImageMode(KSQColorSpace* space, KSQImageMode* out) {
  return KSQGuard([&] { *out = As<ColorSpaceObject>(space)->mode; });
}
KSQStatus KSQGetColorSpaceICCProfileSize(KSQColorSpace* space, uint64_t* out) {
  return KSQGuard([&] { *out = As<ColorSpaceObject>(space)->icc.size(); });
}
KSQStatus KSQGetColorSpaceICCProfile(KSQColorSpace* space, void* buffer, uint64_t size) {
  return KSQGuard([&] {
    const std::string& icc = As<ColorSpaceObject>(space)->icc;
    std::memcpy(buffer, icc.data(), size_t(std::min<uint64_t>(size, icc.size())));
  });
}
KSQStatus KSQColorSpaceHasICCProfile(KSQColorSpace* space, bool* out) {
  return KSQGuard([&] { *out = !As<ColorSpaceObject>(space)->icc.empty(); });
}
KSQStatus KSQColorSpaceIsWorkingSpace(KSQColorSpace* space, bool* out) {
  return KSQGuard([&] {
    ColorSpaceObject* s = As<ColorSpaceObject>(space);
    *out = false;
    // A space without a profile is answered with false, before the working spaces are read.
    if (s->icc.empty())
      return;
    std::shared_ptr<const WorkingSpaces> w = Working();
    // Working spaces exist for modes 3 and 1; any other mode compares with an empty string and is
    // answered with false. Holding w keeps the profiles alive should another thread replace the
    // defaults meanwhile.
    const std::string& working = s->mode == 3 ? w->rgb : s->mode == 1 ? w->gray : std::string();
    *out = !working.empty() && (s->icc == working || Description(s->icc) == Description(working));
  });
}
