// PaletteKernels.cpp - exact palettes, and adaptive palettes by population boxes refined with k-means.
#include "formats/kernels/convert/BNPalette.h"
#include "formats/kernels/convert/PaletteBoxes.h"
#include "formats/kernels/convert/RGB2HSV.h"

#include "formats/kernels/core/BNCore.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace BNKernels;

namespace {

// Turns a colour histogram into a palette of at most 256 entries, with the caller's pinned colours
// first and in their own order. CExactPalette copies each used colour and reports failure when
// they don't fit. CAdaptivePalette splits the cube with BoxTree, takes the mean of each box as a
// starting centre, and lets KMeans move the free centres in the same float array before they are
// rounded to bytes. On success both end in OrderByHue, which sorts the entries after the pins and
// blackens the unused tail.
void PaletteKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }
void PaletteKernelsProgress() { BNSlot<int16_t (*)(void)>(BNCore, kBNMoveHandsAbort)(); }

// Half a bucket's width moves an entry from the low corner of its bucket to the middle: shift 3
// gives 4, shift 0 gives 0. Shifts outside 0..30 are answered with 0, because 1 << shift would not
// be usable for them.
inline int32_t HalfBucket(const BNColorHistogram* h) {
  return h->shift >= 31 || h->shift < 0 ? 0 : (1 << h->shift) >> 1;
}
inline int32_t Clamp256(int32_t n) { return n < 0 ? 0 : n > 256 ? 256 : n; }
// A centre's channel as a palette byte, rounded half up.
inline uint8_t ToByte(float x) {
  const float v = floorf(x + 0.5f);
  // Both tests are false for a NaN, which therefore becomes 0.
  return v >= 255.0f ? 255 : v > 0.0f ? uint8_t(v) : 0;
}

// The colour an entry stands for: its key's bytes each plus half a bucket.
struct Colour {
  int32_t r, g, b;
};
inline Colour EntryColour(const BNHistogramEntry& e, int32_t half) {
  return {((e.key >> 16) & 0xFF) + half, ((e.key >> 8) & 0xFF) + half, (e.key & 0xFF) + half};
}

// Entries from..count-1 ordered by descending hue, saturation and value (the
// high byte of each), the entry's own index breaking ties; entries from count
// on become black.
void OrderByHue(BNColorTable* t, int32_t from) {
  const int32_t count = Clamp256(t->count);
  if (count - from >= 2) {
    uint32_t keys[256];
    int32_t n = 0;
    for (int32_t i = from; i < count; ++i) {
      const BNHSV16 hsv = RGB2HSV({uint16_t(t->red[i] * 257), uint16_t(t->green[i] * 257), uint16_t(t->blue[i] * 257)});
      keys[n++] = uint32_t(hsv.hue >> 8) << 24 | uint32_t(hsv.saturation >> 8) << 16 | uint32_t(hsv.value >> 8) << 8 |
                  uint32_t(i & 0xFF);
    }
    // Each key ends in its entry's index, so no two keys are equal and the result doesn't depend
    // on how std::sort treats ties. Of two entries with the same hue, saturation and value bytes,
    // the higher index comes first.
    std::sort(keys, keys + n, std::greater<uint32_t>());
    BNColorTable copy;
    memcpy(&copy, t, sizeof copy);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t i = int32_t(keys[k] & 0xFF);
      t->red[from + k] = copy.red[i];
      t->green[from + k] = copy.green[i];
      t->blue[from + k] = copy.blue[i];
    }
  }
  for (int32_t i = count; i < 256; ++i) t->red[i] = t->green[i] = t->blue[i] = 0;
}

// The box tree of the adaptive palette. Leaves are the current boxes; a
// split parent keeps its place in the depth-first order that choices follow.
struct Node {
  PaletteBox box;
  std::vector<int32_t> children;
  bool leaf = true;
  bool splittable = true;
};

class BoxTree {
 public:
  explicit BoxTree(const BNColorHistogram* h) : fHistogram(h), fHalf(HalfBucket(h)) {
    int64_t total = 0;
    for (int32_t i = 0; i < h->count; ++i) total += h->entries[i].count;
    fNodes.push_back(Node{{0, 255, 0, 255, 0, 255, total}, {}, true, true});
  }

  // Splits while there are fewer than wanted leaves and one can be split.
  void Split(int32_t wanted) {
    int32_t leaves = 1;
    if (wanted < 2) return;
    while (leaves < wanted) {
      const int32_t n = Largest(true);
      if (n < 0) return;
      // A copy and not a reference: push_back below may move the nodes, which is also why they are
      // addressed by index.
      const PaletteBox b = fNodes[size_t(n)].box;
      const int32_t rs = b.rmax - b.rmin, gs = b.gmax - b.gmin, bs = b.bmax - b.bmin;
      // A box with a side of only one or two values stays a leaf for good. Clearing the flag takes
      // it out of Largest(true), so the loop goes on to another box.
      if (rs <= 1 || gs <= 1 || bs <= 1) {
        fNodes[size_t(n)].splittable = false;
        continue;
      }
      std::vector<PaletteBox> parts;
      const int32_t rm = (b.rmin + b.rmax) / 2, gm = (b.gmin + b.gmax) / 2, bm = (b.bmin + b.bmax) / 2;
      // An octant split adds at most seven leaves and is used only while eight more are wanted.
      // With wanted = 16 the cube gives up to 8 leaves, a second octant split up to 15, and a
      // halving the last one.
      if (wanted - 8 < leaves) {
        PaletteBox lo = b, hi = b;
        // Ties favour blue over green and green over red, so a box with three equal sides is
        // halved in blue.
        if (rs > gs && rs > bs) {
          lo.rmax = rm;
          hi.rmin = rm + 1;
        } else if (gs > bs && gs >= rs) {
          lo.gmax = gm;
          hi.gmin = gm + 1;
        } else {
          lo.bmax = bm;
          hi.bmin = bm + 1;
        }
        parts = {lo, hi};
      } else {
        for (int k = 0; k < 8; ++k) {
          PaletteBox o = b;
          if (k & 1) o.rmin = rm + 1; else o.rmax = rm;
          if (k & 2) o.gmin = gm + 1; else o.gmax = gm;
          if (k & 4) o.bmin = bm + 1; else o.bmax = bm;
          parts.push_back(o);
        }
      }
      fNodes[size_t(n)].leaf = false;
      --leaves;
      for (PaletteBox& part : parts) {
        part.population = Population(part);
        // Empty parts are dropped, so a split may add no leaf at all and only tighten the box.
        if (part.population <= 0) continue;
        fNodes.push_back(Node{part, {}, true, true});
        fNodes[size_t(n)].children.push_back(int32_t(fNodes.size() - 1));
        ++leaves;
      }
    }
  }

  // The leaves in the order the palette takes them: each time the one with
  // the largest positive population, the first in depth-first order on ties.
  std::vector<PaletteBox> Emit() {
    std::vector<PaletteBox> out;
    for (;;) {
      const int32_t n = Largest(false);
      if (n < 0) return out;
      out.push_back(fNodes[size_t(n)].box);
      // Zero marks the box as taken, while the copy in out keeps its population. This uses the
      // tree up: a second Emit would answer nothing, and Split has to run before the first.
      fNodes[size_t(n)].box.population = 0;
    }
  }

  // The weighted mean colour of the histogram entries inside a box (black
  // when they hold no weight).
  void Mean(const PaletteBox& b, float* centre) const {
    double w = 0, r = 0, g = 0, bl = 0;
    for (int32_t i = 0; i < fHistogram->count; ++i) {
      const BNHistogramEntry& e = fHistogram->entries[i];
      const Colour c = EntryColour(e, fHalf);
      if (!Inside(b, c)) continue;
      const double n = double(e.count);
      w += n;
      r += n * c.r;
      g += n * c.g;
      bl += n * c.b;
    }
    if (w == 0) {
      centre[0] = centre[1] = centre[2] = 0;
      return;
    }
    centre[0] = float(r / w);
    centre[1] = float(g / w);
    centre[2] = float(bl / w);
  }

 private:
  static bool Inside(const PaletteBox& b, const Colour& c) {
    return c.r >= b.rmin && c.r <= b.rmax && c.g >= b.gmin && c.g <= b.gmax && c.b >= b.bmin && c.b <= b.bmax;
  }

  int64_t Population(const PaletteBox& b) const {
    int64_t sum = 0;
    for (int32_t i = 0; i < fHistogram->count; ++i) {
      const BNHistogramEntry& e = fHistogram->entries[i];
      if (Inside(b, EntryColour(e, fHalf))) sum += e.count;
    }
    return sum;
  }

  // The leaf with the largest population above 0, strictly larger than any
  // before it in depth-first order; -1 when there is none.
  int32_t Largest(bool splittableOnly) const {
    int32_t best = -1;
    int64_t most = 0;
    std::function<void(int32_t)> walk = [&](int32_t n) {
      const Node& node = fNodes[size_t(n)];
      if (node.leaf) {
        if ((!splittableOnly || node.splittable) && node.box.population > most) {
          most = node.box.population;
          best = n;
        }
        return;
      }
      for (int32_t c : node.children) walk(c);
    };
    walk(0);
    return best;
  }

  const BNColorHistogram* fHistogram;
  int32_t fHalf;
  std::vector<Node> fNodes;
};

// Weighted k-means over the histogram: centres 0..pins-1 stay put, the others
// move to the mean of the entries nearest to them; an empty centre is
// re-seeded from the centre whose distances spread most.
class KMeans {
 public:
  // Works directly on the caller's centres, three floats each, so the vector must outlive the
  // object. Run divides by count - pins, so count must be greater than pins.
  KMeans(const BNColorHistogram* h, std::vector<float>& centres, int32_t pins, int32_t count, bool weighted)
      : fHistogram(h), fHalf(HalfBucket(h)), fC(centres), fPins(pins), fCount(count), fWeighted(weighted),
        fStats(size_t(count)) {}

  void Run() {
    for (;;) {
      PaletteKernelsProgress();
      Assign();
      bool reseeded = false;
      float movement = 0;
      fSpreadsReady = false;
      for (int32_t k = fPins; k < fCount; ++k) {
        Stats& s = fStats[size_t(k)];
        if (s.population == 0) {
          reseeded |= Reseed(k);
        } else if (!s.fixed) {
          const float inv = 1.0f / float(s.population);
          const float r = s.sumR * inv, g = s.sumG * inv, b = s.sumB * inv;
          const float dr = r - fC[size_t(3 * k)], dg = g - fC[size_t(3 * k + 1)], db = b - fC[size_t(3 * k + 2)];
          movement += sqrtf(dr * dr + dg * dg + db * db);
          fC[size_t(3 * k)] = r;
          fC[size_t(3 * k + 1)] = g;
          fC[size_t(3 * k + 2)] = b;
        }
      }
      // Stops when the free centres moved by 1/16 of a level or less on average; with 16 of them,
      // that is a summed movement of 1. A reseed forces another round, as the entries have yet to
      // be assigned to the new positions. The negated comparison also ends the loop on a NaN.
      if (!reseeded && !(movement / float(fCount - fPins) > 0.0625f)) return;
    }
  }

 private:
  struct Stats {
    int64_t population = 0;
    float sumD2 = 0, sumD = 0, sumR = 0, sumG = 0, sumB = 0;
    int64_t largest = 0, second = 0;
    Colour largestColour{-1, -1, -1}, secondColour{-1, -1, -1};
    bool fixed = false;
    float spread = 0;
  };

  // The result is squared, not rooted. In the weighted form a difference of 10 counts 600 in
  // green, 300 in red and 200 in blue.
  float Distance(float r, float g, float b, int32_t k) const {
    const float dr = r - fC[size_t(3 * k)], dg = g - fC[size_t(3 * k + 1)], db = b - fC[size_t(3 * k + 2)];
    return fWeighted ? 3 * dr * dr + 6 * dg * dg + 2 * db * db : dr * dr + dg * dg + db * db;
  }

  void Assign() {
    for (Stats& s : fStats) s = Stats{};
    for (int32_t i = 0; i < fHistogram->count; ++i) {
      const BNHistogramEntry& e = fHistogram->entries[i];
      if (e.count == 0) continue;
      const Colour c = EntryColour(e, fHalf);
      const float w = float(e.count);
      float best = 1e8f;
      int32_t nearest = -1;
      for (int32_t k = 0; k < fCount; ++k) {
        const float d = Distance(float(c.r), float(c.g), float(c.b), k);
        // The strict test gives a tie to the lowest index, so a pinned centre wins over a free
        // one.
        if (d < best) {
          best = d;
          nearest = k;
        }
      }
      if (nearest < 0) continue;
      Stats& s = fStats[size_t(nearest)];
      s.population += e.count;
      s.sumD2 += w * best;
      s.sumD += w * sqrtf(best);
      s.sumR += w * float(c.r);
      s.sumG += w * float(c.g);
      s.sumB += w * float(c.b);
      // Keeps the two most populous colours of the centre, which Reseed uses as new positions. A
      // second colour still at -1 means that only one entry was assigned.
      if (e.count > s.largest) {
        s.second = s.largest;
        s.secondColour = s.largestColour;
        s.largest = e.count;
        s.largestColour = c;
      } else if (e.count > s.second) {
        s.second = e.count;
        s.secondColour = c;
      }
    }
  }

  // Moves the empty centre k next to the centre whose distances spread most;
  // false when no centre spreads.
  bool Reseed(int32_t k) {
    // Spreads are computed once per round, at the first empty centre. Reseed clears the spread of
    // a donor, and computing it again would offer the same donor twice.
    if (!fSpreadsReady) {
      fSpreadsReady = true;
      for (Stats& s : fStats) {
        const float p = float(s.population);
        // A centre holding a single colour has no spread, whatever the rounding says.
        s.spread = s.population <= 1 || s.secondColour.r < 0 ? 0 : (s.sumD2 - s.sumD * s.sumD / p) / (p - 1);
      }
    }
    int32_t donor = -1;
    float most = 0;
    for (int32_t o = 0; o < fCount; ++o)
      if (fStats[size_t(o)].spread > most) {
        most = fStats[size_t(o)].spread;
        donor = o;
      }
    if (donor < 0) return false;
    Stats& o = fStats[size_t(donor)];
    const Colour a = o.largestColour, b = o.secondColour;
    // A pin can't move, so only k is placed, on whichever of the two colours lies farther from the
    // pin. A free donor is split instead: it takes the most populous colour and k the second.
    if (donor < fPins) {
      const bool farther = Distance(float(b.r), float(b.g), float(b.b), donor) >
                           Distance(float(a.r), float(a.g), float(a.b), donor);
      Place(k, farther ? b : a);
    } else {
      Place(donor, a);
      Place(k, b);
    }
    // A donor serves once per round, and fixed stops Run from moving it back to its old mean if
    // its turn comes after k.
    o.spread = 0;
    o.fixed = true;
    return true;
  }

  void Place(int32_t k, const Colour& c) {
    fC[size_t(3 * k)] = float(c.r);
    fC[size_t(3 * k + 1)] = float(c.g);
    fC[size_t(3 * k + 2)] = float(c.b);
  }

  const BNColorHistogram* fHistogram;
  int32_t fHalf;
  std::vector<float>& fC;
  int32_t fPins, fCount;
  bool fWeighted;
  std::vector<Stats> fStats;
  bool fSpreadsReady = false;
};

}  // namespace

namespace BNKernels {

std::vector<PaletteBox> SplitPaletteBoxes(const BNColorHistogram* histogram, int32_t wanted) {
  BoxTree tree(histogram);
  tree.Split(wanted);
  return tree.Emit();
}

}  // namespace BNKernels

extern "C" {

void CExactPalette(const BNColorHistogram* histogram, const BNColorTable* pinned, BNColorTable* palette) {
  PaletteKernelsWait();
  // A count of -1 is the failure answer and stands on each early return. It is written before
  // pinned->count is read, so palette and pinned must be different tables.
  palette->count = -1;
  palette->transparentIndex = -1;
  if (histogram->shift != 0 || histogram->count > 258) return;
  const int32_t pins = Clamp256(pinned->count);
  for (int32_t i = 0; i < pins; ++i) {
    palette->red[i] = pinned->red[i];
    palette->green[i] = pinned->green[i];
    palette->blue[i] = pinned->blue[i];
  }
  int32_t count = pins;
  for (int32_t i = 0; i < histogram->count; ++i) {
    const BNHistogramEntry& e = histogram->entries[i];
    if (e.count <= 0) continue;
    const uint8_t r = uint8_t(e.key >> 16), g = uint8_t(e.key >> 8), b = uint8_t(e.key);
    bool pin = false;
    for (int32_t k = 0; k < pins && !pin; ++k)
      pin = palette->red[k] == r && palette->green[k] == g && palette->blue[k] == b;
    if (pin) continue;
    // Room has run out with a colour still to place: with 10 pins, the 247th unpinned colour ends
    // here.
    if (count == 256) return;
    palette->red[count] = r;
    palette->green[count] = g;
    palette->blue[count] = b;
    ++count;
  }
  palette->count = count;
  OrderByHue(palette, pins);
}

void CAdaptivePalette(const BNColorHistogram* histogram, const BNColorTable* pinned, BNColorTable* palette,
                      int32_t colours, uint8_t weightedDistance) {
  PaletteKernelsWait();
  const int32_t pins = Clamp256(pinned->count);
  // Pins are kept even when fewer colours are asked for: 16 colours with 4 pins leave 12 boxes, 2
  // colours with 4 pins leave none.
  const int32_t total = std::max(Clamp256(colours), pins);
  const int32_t boxes = total - pins;
  std::vector<float> centres(size_t(3 * total), 0.0f);
  for (int32_t i = 0; i < pins; ++i) {
    centres[size_t(3 * i)] = pinned->red[i];
    centres[size_t(3 * i + 1)] = pinned->green[i];
    centres[size_t(3 * i + 2)] = pinned->blue[i];
  }
  int32_t count = pins;
  if (boxes > 0) {
    {
      BoxTree tree(histogram);
      tree.Split(boxes);
      for (const PaletteBox& b : tree.Emit()) {
        if (count == total) break;
        tree.Mean(b, &centres[size_t(3 * count)]);
        ++count;
      }
    }
    // An empty histogram gives no boxes, so only the pins remain and k-means is skipped.
    if (count > pins) KMeans(histogram, centres, pins, count, weightedDistance != 0).Run();
  }
  palette->count = count;
  for (int32_t i = 0; i < count; ++i) {
    palette->red[i] = ToByte(centres[size_t(3 * i)]);
    palette->green[i] = ToByte(centres[size_t(3 * i + 1)]);
    palette->blue[i] = ToByte(centres[size_t(3 * i + 2)]);
  }
  palette->transparentIndex = -1;
  OrderByHue(palette, pins);
}

}  // extern "C"
