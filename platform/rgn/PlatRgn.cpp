//===- platform/rgn/PlatRgn.cpp - Pixel-exact regions of y-bands -----------===//
#include "platform/rgn/PlatRgn.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

namespace plat {

namespace detail {
// One value per thread, so threads working on separate regions do not overwrite each other's
// results.
constinit thread_local int16_t tQDError = 0;
} // namespace detail

namespace {

// Truth tables indexed by (in a) + 2 * (in b).
constexpr int kOpUnion = 0b1110;
constexpr int kOpSect = 0b1000;
// For a pixel in a alone the index is 1 and bit 1 is set, so it stays; in both, the index is 3 and
// bit 3 is clear, so it goes. Bit 0 is clear in all four tables, which lets Op pass over rows that
// neither region covers.
constexpr int kOpDiff = 0b0010;
constexpr int kOpXor = 0b0110;

// Appends bands to a region in canonical form.
class Builder {
public:
  // Clearing keeps the vectors' storage for reuse. The bounds are out of date from here until
  // Finish is called.
  explicit Builder(Rgn& r) : fR(r) {
    fR.fBands.clear();
    fR.fXs.clear();
  }

  // Bands must arrive from top to bottom, and xs must not point into the region being built, since
  // the insert may move that storage. Rows without spans are not stored; they show as a gap
  // between bands. A band that touches the last one and has the same spans lengthens it: rows 0-5
  // and 5-8, both with {1, 4}, become one band 0-8. EqualRgn relies on this single form.
  void AddBand(int32_t top, int32_t bottom, const int32_t* xs, std::size_t n) {
    if (n == 0 || top >= bottom)
      return;
    if (!fR.fBands.empty()) {
      Rgn::Band& last = fR.fBands.back();
      if (last.bottom == top && last.count == n &&
          std::equal(xs, xs + n, fR.fXs.begin() + last.first)) {
        last.bottom = bottom;
        return;
      }
    }
    fR.fBands.push_back(
        {top, bottom, static_cast<uint32_t>(fR.fXs.size()), static_cast<uint32_t>(n)});
    fR.fXs.insert(fR.fXs.end(), xs, xs + n);
  }

  void Finish() { UpdateBounds(fR); }

  // Spans are sorted within a band, so its first and last x are enough to find the left and right
  // bounds. An empty region has bounds of all zeros.
  static void UpdateBounds(Rgn& r) {
    if (r.fBands.empty()) {
      r.fLeft = r.fTop = r.fRight = r.fBottom = 0;
      return;
    }
    r.fTop = r.fBands.front().top;
    r.fBottom = r.fBands.back().bottom;
    int32_t l = INT32_MAX, rr = INT32_MIN;
    for (const Rgn::Band& b : r.fBands) {
      l = std::min(l, r.fXs[b.first]);
      rr = std::max(rr, r.fXs[b.first + b.count - 1]);
    }
    r.fLeft = l;
    r.fRight = rr;
  }

private:
  Rgn& fR;
};

// Combines two canonical span lists by a truth table; the result is
// canonical (touching spans come out merged).
void CombineSpans(const int32_t* a, std::size_t na, const int32_t* b, std::size_t nb, int op,
                  std::vector<int32_t>& out) {
  out.clear();
  std::size_t i = 0, j = 0;
  int inA = 0, inB = 0;
  int inOut = 0;
  while (i < na || j < nb) {
    // Takes the smaller of the two next edges; a list that has run out no longer takes part.
    int32_t x = (j >= nb || (i < na && a[i] <= b[j])) ? a[i] : b[j];
    // All edges at x are taken in before the result is looked at, so that touching spans merge. In
    // the union of {1, 4} and {4, 9}, a ends and b starts at 4, the state stays "in", and {1, 9}
    // comes out.
    while (i < na && a[i] == x) {
      inA ^= 1;
      ++i;
    }
    while (j < nb && b[j] == x) {
      inB ^= 1;
      ++j;
    }
    int now = (op >> (inA | (inB << 1))) & 1;
    if (now != inOut) {
      out.push_back(x);
      inOut = now;
    }
  }
}

// Builds into a per-thread scratch region and swaps it with out, so that
// out's old storage becomes the next scratch: no allocation once warm.
void Op(const Rgn& a, const Rgn& b, Rgn& out, int op) {
  thread_local Rgn result;
  thread_local std::vector<int32_t> spans;
  // The result grows apart from a and b, so out may be either of them, and running out of memory
  // while building leaves out as it was.
  Builder build(result);
  // Bit 1 of the table says whether rows or pixels of a alone survive, bit 2 the same for b.
  const bool keepA = (op >> 1) & 1, keepB = (op >> 2) & 1;
  std::size_t ia = 0, ib = 0;
  const std::size_t na = a.fBands.size(), nb = b.fBands.size();
  // y is the first row not yet dealt with. Each round handles one slice of rows in which neither
  // region changes its band.
  int32_t y = INT32_MIN;
  while (ia < na || ib < nb) {
    const Rgn::Band* A = ia < na ? &a.fBands[ia] : nullptr;
    const Rgn::Band* B = ib < nb ? &b.fBands[ib] : nullptr;
    if (A != nullptr && A->bottom <= y) {
      ++ia;
      continue;
    }
    if (B != nullptr && B->bottom <= y) {
      ++ib;
      continue;
    }
    // With one region used up, the rest of the other matters only if the table keeps it, so an
    // intersection can stop early.
    if (A == nullptr && !keepB)
      break;
    if (B == nullptr && !keepA)
      break;
    // A region with no band left gets a start no real row can equal, so it never counts as present
    // in the slice.
    int64_t ta = A != nullptr ? std::max(A->top, y) : INT64_MAX;
    int64_t tb = B != nullptr ? std::max(B->top, y) : INT64_MAX;
    int64_t ys = std::min(ta, tb);
    bool aOn = ta == ys, bOn = tb == ys;
    // The slice ends where a present band ends or a waiting one starts. With a in rows 0-10 and b
    // in rows 4-6, the slices are 0-4 (a alone), 4-6 (both) and 6-10 (a alone).
    int64_t ye = INT64_MAX;
    if (A != nullptr)
      ye = std::min<int64_t>(ye, aOn ? A->bottom : ta);
    if (B != nullptr)
      ye = std::min<int64_t>(ye, bOn ? B->bottom : tb);
    const int32_t y0 = static_cast<int32_t>(ys), y1 = static_cast<int32_t>(ye);
    if (aOn && bOn) {
      CombineSpans(a.fXs.data() + A->first, A->count, b.fXs.data() + B->first, B->count, op, spans);
      build.AddBand(y0, y1, spans.data(), spans.size());
    } else if (aOn) {
      if (keepA)
        build.AddBand(y0, y1, a.fXs.data() + A->first, A->count);
    } else if (keepB) {
      build.AddBand(y0, y1, b.fXs.data() + B->first, B->count);
    }
    y = y1;
  }
  build.Finish();
  // Swapping vectors does not allocate, so once the result is complete nothing here can fail
  // halfway.
  std::swap(out.fBands, result.fBands);
  std::swap(out.fXs, result.fXs);
  out.fLeft = result.fLeft;
  out.fTop = result.fTop;
  out.fRight = result.fRight;
  out.fBottom = result.fBottom;
}

bool IsRect(const Rgn& r) { return r.fBands.size() == 1 && r.fBands[0].count == 2; }

// Right and bottom edges are exclusive, so rectangles that only touch do not meet. True means the
// bounds overlap, not that the regions share a pixel.
bool BoundsMeet(const Rgn& a, const Rgn& b) {
  return a.fLeft < b.fRight && b.fLeft < a.fRight && a.fTop < b.fBottom && b.fTop < a.fBottom;
}

// Adds the rectangle rect (a one-span region) to r when it lies below r's
// last band or extends it to the right; false when it cannot.
bool AppendRect(Rgn& r, const Rgn& rect) {
  const Rgn::Band& rb = rect.fBands[0];
  const int32_t l = rect.fXs[0], rt = rect.fXs[1];
  if (r.fBands.empty())
    return false;
  Rgn::Band& last = r.fBands.back();
  if (rb.top >= last.bottom) {
    // A rectangle directly below with the same span must lengthen the band; a second equal band
    // would break the canonical form.
    if (rb.top == last.bottom && last.count == 2 && r.fXs[last.first] == l &&
        r.fXs[last.first + 1] == rt) {
      last.bottom = rb.bottom;
    } else {
      const std::size_t n = r.fXs.size();
      r.fXs.resize(n + 2);
      r.fXs[n] = l;
      r.fXs[n + 1] = rt;
      try {
        r.fBands.push_back({rb.top, rb.bottom, static_cast<uint32_t>(n), 2});
      } catch (...) {
        // Without its band the new pair would belong to nothing, so it is taken off before the
        // exception goes on to Guard.
        r.fXs.resize(n);
        throw;
      }
    }
  } else if (rb.top == last.top && rb.bottom == last.bottom && l >= r.fXs.back()) {
    // A touching span is widened, {0, 4} and {4, 9} giving {0, 9}; a separate one is added as a
    // new pair.
    if (l == r.fXs.back()) {
      r.fXs.back() = rt;
    } else {
      r.fXs.push_back(l);
      try {
        r.fXs.push_back(rt);
      } catch (...) {
        r.fXs.pop_back();
        throw;
      }
      last.count += 2;
    }
    // The wider last band may now equal the one above. With {0, 9} in rows 0-5 and {0, 4} in rows
    // 5-8, adding {4, 9} to the lower one makes both alike, and they become a single band 0-8.
    if (r.fBands.size() >= 2) {
      Rgn::Band& prev = r.fBands[r.fBands.size() - 2];
      if (prev.bottom == last.top && prev.count == last.count &&
          std::equal(r.fXs.begin() + last.first, r.fXs.end(), r.fXs.begin() + prev.first)) {
        prev.bottom = last.bottom;
        // last refers to the band about to be removed, so its first and bottom are read before
        // pop_back.
        r.fXs.resize(last.first);
        r.fBands.pop_back();
      }
    }
  } else {
    return false;
  }
  r.fTop = std::min(r.fTop, rb.top);
  r.fBottom = std::max(r.fBottom, rb.bottom);
  r.fLeft = std::min(r.fLeft, l);
  r.fRight = std::max(r.fRight, rt);
  return true;
}

// The commonest union when a region is built rectangle by rectangle, row by
// row: rect (any region) lies in r's last band's rows, right of and apart from
// its last span, that band does not continue one above it, and r's storage
// has room. Adds the span and answers true; otherwise changes nothing and
// answers false (AppendRect or the full union then runs).
bool ExtendLastBand(Rgn& r, const Rgn& rect) {
  // The check for spare capacity means that the two push_back calls below cannot allocate or
  // throw, which is why UnionRgn may call this outside Guard.
  if (!IsRect(rect) || r.fBands.empty() || r.fXs.capacity() - r.fXs.size() < 2)
    return false;
  Rgn::Band& last = r.fBands.back();
  const Rgn::Band& rb = rect.fBands[0];
  const int32_t l = rect.fXs[0], rt = rect.fXs[1];
  if (rb.top != last.top || rb.bottom != last.bottom || l <= r.fXs.back())
    return false;
  // A band that touches the one above could become equal to it and need merging; that case is left
  // to AppendRect.
  if (r.fBands.size() >= 2 && r.fBands[r.fBands.size() - 2].bottom == last.top)
    return false;
  r.fXs.push_back(l);
  r.fXs.push_back(rt);
  last.count += 2;
  // The span lies in rows already covered and to the right of others, so no other bound can
  // change.
  r.fRight = std::max(r.fRight, rt);
  return true;
}

// Moving every value by the same amount keeps order and gaps, so the region stays canonical and
// nothing is allocated. An empty region returns early to keep its zero bounds.
void ShiftBy(Rgn& r, int32_t dh, int32_t dv) {
  if (r.fBands.empty())
    return;
  for (Rgn::Band& b : r.fBands) {
    b.top += dv;
    b.bottom += dv;
  }
  if (dh != 0)
    for (int32_t& x : r.fXs)
      x += dh;
  r.fLeft += dh;
  r.fRight += dh;
  r.fTop += dv;
  r.fBottom += dv;
}

// Positive dh narrows each span from both sides, negative dh widens it. The bands are built anew,
// since they may become empty or equal to their neighbours.
void InsetH(Rgn& r, int32_t dh) {
  if (dh == 0 || r.fBands.empty())
    return;
  Rgn result;
  Builder build(result);
  std::vector<int32_t> spans;
  for (const Rgn::Band& b : r.fBands) {
    spans.clear();
    for (uint32_t i = 0; i < b.count; i += 2) {
      int32_t x0 = r.fXs[b.first + i] + dh, x1 = r.fXs[b.first + i + 1] - dh;
      // A span no wider than 2 * dh closes up and disappears.
      if (x0 >= x1)
        continue;
      // Widened spans may meet: with dh = -1, {0, 4} and {6, 10} become {-1, 5} and {5, 11},
      // stored as {-1, 11}.
      if (!spans.empty() && x0 <= spans.back())
        spans.back() = std::max(spans.back(), x1);
      else {
        spans.push_back(x0);
        spans.push_back(x1);
      }
    }
    build.AddBand(b.top, b.bottom, spans.data(), spans.size());
  }
  build.Finish();
  r = std::move(result);
}

// Erodes (dv > 0) or dilates (dv < 0) vertically with a window of 2|dv| + 1
// rows, in O(log |dv|) set operations: w(n) holds the rows y whose n rows
// y .. y + n - 1 all (or any) belong.
void InsetV(Rgn& r, int32_t dv) {
  if (dv == 0 || r.fBands.empty())
    return;
  const int op = dv > 0 ? kOpSect : kOpUnion;
  int64_t length = 2 * static_cast<int64_t>(dv > 0 ? dv : -static_cast<int64_t>(dv)) + 1;
  // power is w(powerLen), with powerLen doubling each round; acc is w(accLen), put together from
  // the powers that the binary digits of length call for.
  Rgn power = r, acc, shifted;
  int64_t powerLen = 1, accLen = 0;
  bool haveAcc = false;
  while (length > 0) {
    if (length & 1) {
      if (!haveAcc) {
        acc = power;
        haveAcc = true;
      } else {
        shifted = power;
        // Moving power up by accLen brings row y + accLen to y, so the two windows join end to
        // end. For dv = 1 the length is 3: w(1) joined with w(2) moved up by 1 gives w(3).
        ShiftBy(shifted, 0, static_cast<int32_t>(-accLen));
        Op(acc, shifted, acc, op);
      }
      accLen += powerLen;
    }
    length >>= 1;
    // No doubling after the last digit, as its result would not be used.
    if (length > 0) {
      shifted = power;
      ShiftBy(shifted, 0, static_cast<int32_t>(-powerLen));
      Op(power, shifted, power, op);
      powerLen *= 2;
    }
  }
  // w(n) is recorded at the window's first row. Moving it down by |dv| centres it, so for dv = 1
  // row y depends on rows y - 1 to y + 1.
  ShiftBy(acc, 0, dv > 0 ? dv : -dv);
  r = std::move(acc);
}

// Integer division drops the fraction towards zero, which already rounds a negative quotient up:
// -7 / 2 gives -3. A positive one needs the extra step: 7 / 2 gives 3, then 4.
int64_t CeilDiv(int64_t n, int64_t d) { // d > 0
  int64_t q = n / d;
  if (n % d != 0 && n > 0)
    ++q;
  return q;
}

// Turns a failed allocation inside f into this thread's error code, and clears the code when f
// succeeds.
template <class F> void Guard(F f) {
  try {
    f();
    detail::tQDError = 0;
  } catch (const std::bad_alloc&) {
    detail::tQDError = kQDMemFullErr;
  }
}

} // namespace

RgnHandle NewRgn() {
  RgnHandle r = new (std::nothrow) Rgn;
  detail::tQDError = r == nullptr ? kQDMemFullErr : 0;
  return r;
}

void DisposeRgn(RgnHandle rgn) { delete rgn; }

void CopyRgn(RgnHandle from, RgnHandle to) {
  if (from == to)
    return;
  Guard([&] { *to = *from; });
}

void SetEmptyRgn(RgnHandle rgn) {
  // clear keeps the storage, so a region that is emptied and refilled need not allocate again.
  rgn->fBands.clear();
  rgn->fXs.clear();
  Builder::UpdateBounds(*rgn);
  detail::tQDError = 0;
}

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (left < right && top < bottom && rgn->fBands.size() == 1 && rgn->fXs.size() == 2) {
    // Already one rectangle's size: new values in place, nothing to allocate.
    rgn->fBands[0] = {top, bottom, 0, 2};
    rgn->fXs[0] = left;
    rgn->fXs[1] = right;
    rgn->fLeft = left;
    rgn->fTop = top;
    rgn->fRight = right;
    rgn->fBottom = bottom;
    detail::tQDError = 0;
    return;
  }
  Guard([&] {
    // Reuses the region's storage: no allocation once it has held a band.
    // A resize that fails leaves the vectors (and the region) as they were.
    if (left < right && top < bottom) {
      rgn->fBands.resize(1);
      rgn->fXs.resize(2);
      rgn->fBands[0] = {top, bottom, 0, 2};
      rgn->fXs[0] = left;
      rgn->fXs[1] = right;
      rgn->fLeft = left;
      rgn->fTop = top;
      rgn->fRight = right;
      rgn->fBottom = bottom;
    } else {
      // A rectangle without width or height, or with its edges the wrong way round, gives the
      // empty region.
      rgn->fBands.clear();
      rgn->fXs.clear();
      rgn->fLeft = rgn->fTop = rgn->fRight = rgn->fBottom = 0;
    }
  });
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  bounds->left = static_cast<int16_t>(rgn->fLeft);
  bounds->top = static_cast<int16_t>(rgn->fTop);
  bounds->right = static_cast<int16_t>(rgn->fRight);
  bounds->bottom = static_cast<int16_t>(rgn->fBottom);
  return bounds;
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle out) {
  // Changes the region only if it succeeds without allocating, so Guard is not needed and the
  // error is cleared by hand.
  if (out == a && ExtendLastBand(*a, *b)) {
    detail::tQDError = 0;
    return;
  }
  Guard([&] {
    // Empty operands are settled first, because AppendRect and IsRect look for an existing band.
    // The branches with empty bodies below have done their work in the condition: AppendRect has
    // already changed the region when it answers true, and has left it alone when it answers
    // false.
    if (b->fBands.empty()) {
      if (out != a)
        *out = *a;
    } else if (a->fBands.empty()) {
      if (out != b)
        *out = *b;
    } else if (IsRect(*b) && out == a && AppendRect(*a, *b)) {
    } else if (IsRect(*b) && out != a && out != b) {
      *out = *a;
      // out now holds a copy of a. If the rectangle cannot be appended, Op works from the
      // untouched a and b and replaces that copy. This branch excludes out == b, since copying a
      // there would destroy b.
      if (!AppendRect(*out, *b))
        Op(*a, *b, *out, kOpUnion);
    } else if (IsRect(*a) && out == b && AppendRect(*b, *a)) {
    } else {
      Op(*a, *b, *out, kOpUnion);
    }
  });
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle out) {
  Guard([&] {
    // Regions whose bounds are apart share nothing, so the result is empty without a walk through
    // the bands.
    if (!BoundsMeet(*a, *b)) {
      out->fBands.clear();
      out->fXs.clear();
      Builder::UpdateBounds(*out);
    } else {
      Op(*a, *b, *out, kOpSect);
    }
  });
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out) {
  Guard([&] {
    // Nothing of b can lie in a here, so the result is a itself.
    if (!BoundsMeet(*a, *b)) {
      if (out != a)
        *out = *a;
    } else {
      Op(*a, *b, *out, kOpDiff);
    }
  });
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle out) {
  // Pixels of either region alone survive, so separate bounds offer no shortcut; a region combined
  // with itself comes out empty.
  Guard([&] { Op(*a, *b, *out, kOpXor); });
}

// True as soon as one pixel of the rectangle belongs to the region; it need not lie wholly inside.
bool RectInRgn(const Rect* r, RgnHandle rgn) {
  detail::tQDError = 0;
  const Rgn& g = *rgn;
  if (r->left >= r->right || r->top >= r->bottom || g.fBands.empty())
    return false;
  if (r->left >= g.fRight || r->right <= g.fLeft || r->top >= g.fBottom || r->bottom <= g.fTop)
    return false;
  // Bands are sorted and do not overlap, so a binary search finds the first one that ends below
  // the rectangle's top.
  auto it = std::upper_bound(g.fBands.begin(), g.fBands.end(), static_cast<int32_t>(r->top),
                             [](int32_t y, const Rgn::Band& b) { return y < b.bottom; });
  for (; it != g.fBands.end() && it->top < r->bottom; ++it) {
    const int32_t* xs = g.fXs.data() + it->first;
    // k counts the edges at or left of r->left. Odd means that column is inside a span; otherwise
    // the next span must start before r->right. With {2, 5, 9, 12} and left = 5, k is 2: right = 9
    // misses, right = 10 hits.
    std::size_t k = std::upper_bound(xs, xs + it->count, static_cast<int32_t>(r->left)) - xs;
    if ((k & 1) != 0 || (k < it->count && xs[k] < r->right))
      return true;
  }
  return false;
}

bool PtInRgn(Point pt, RgnHandle rgn) {
  detail::tQDError = 0;
  const Rgn& g = *rgn;
  if (g.fBands.empty() || pt.h < g.fLeft || pt.h >= g.fRight || pt.v < g.fTop || pt.v >= g.fBottom)
    return false;
  auto it = std::upper_bound(g.fBands.begin(), g.fBands.end(), static_cast<int32_t>(pt.v),
                             [](int32_t y, const Rgn::Band& b) { return y < b.bottom; });
  // The band found may start below the point, which then lies in a gap between bands.
  if (it == g.fBands.end() || it->top > pt.v)
    return false;
  const int32_t* xs = g.fXs.data() + it->first;
  std::size_t k = std::upper_bound(xs, xs + it->count, static_cast<int32_t>(pt.h)) - xs;
  // An odd count of edges at or left of the point means inside: for {2, 5}, h = 2 gives 1 (in) and
  // h = 5 gives 2 (out).
  return (k & 1) != 0;
}

// Comparing the stored form is enough because equal pixels have one canonical form. first is left
// out, as it follows from the counts of the bands before.
bool EqualRgn(RgnHandle a, RgnHandle b) {
  if (a->fBands.size() != b->fBands.size() || a->fXs != b->fXs)
    return false;
  for (std::size_t i = 0; i < a->fBands.size(); ++i)
    if (a->fBands[i].top != b->fBands[i].top || a->fBands[i].bottom != b->fBands[i].bottom ||
        a->fBands[i].count != b->fBands[i].count)
      return false;
  return true;
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  ShiftBy(*rgn, dh, dv);
  detail::tQDError = 0;
}

void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  Guard([&] {
    // The work is done on a copy, so running out of memory leaves the caller's region unchanged.
    Rgn r = *rgn;
    InsetH(r, dh);
    InsetV(r, dv);
    *rgn = std::move(r);
  });
}

int16_t PolyRgn(RgnHandle rgn, const Point* points, std::size_t count) {
  Guard([&] {
    // (row, crossing) pairs: each edge inverts, in each row it spans, the
    // pixels at or right of its larger x within the row.
    std::vector<std::pair<int32_t, int32_t>> cross;
    for (std::size_t i = 0; i < count; ++i) {
      const Point& p = points[i];
      // The modulo joins the last point to the first, closing the polygon.
      const Point& q = points[(i + 1) % count];
      if (p.v == q.v)
        continue;
      int64_t x0 = p.h, y0 = p.v, x1 = q.h, y1 = q.v;
      // Edges are turned to run downwards; their direction does not matter, because crossings are
      // simply paired.
      if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
      }
      // The edge's larger x over the row: at the row's bottom when the
      // edge runs right going down, at its top otherwise.
      const int64_t below = x1 >= x0 ? 1 : 0;
      // The bottom row is left out, so a corner shared by two edges that go on downwards is not
      // counted twice.
      for (int64_t y = y0; y < y1; ++y) {
        // For an edge from x 0 to 4 over rows 0 and 1, the crossings are 2 and 4; for one from 4
        // to 0 they are 4 and 2.
        int64_t x = x0 + CeilDiv((y + below - y0) * (x1 - x0), y1 - y0);
        cross.emplace_back(static_cast<int32_t>(y), static_cast<int32_t>(x));
      }
    }
    // Sorting pairs brings each row's crossings together, from left to right, which the loop below
    // needs.
    std::sort(cross.begin(), cross.end());
    Rgn result;
    Builder build(result);
    std::vector<int32_t> spans;
    std::size_t i = 0;
    while (i < cross.size()) {
      const int32_t y = cross[i].first;
      spans.clear();
      std::size_t j = i;
      while (j < cross.size() && cross[j].first == y)
        ++j;
      // Pixels between the first and second crossing are in, those between the second and third
      // out, and so on: the even-odd rule, so parts covered twice become holes.
      for (std::size_t k = i; k + 1 < j; k += 2) {
        int32_t x0 = cross[k].second, x1 = cross[k + 1].second;
        if (x0 == x1)
          continue;
        if (!spans.empty() && spans.back() == x0)
          spans.back() = x1;
        else {
          spans.push_back(x0);
          spans.push_back(x1);
        }
      }
      // Each row goes in as a band one row high; the builder joins equal neighbours, so a
      // rectangle ends as a single band.
      build.AddBand(y, y + 1, spans.data(), spans.size());
      i = j;
    }
    build.Finish();
    *rgn = std::move(result);
  });
  return detail::tQDError;
}

} // namespace plat
