// InverseTableKernels.cpp - inverse colour tables: an octree of candidate lists over the RGB cube.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/core/BNCore.h"

#include <string.h>

#include <algorithm>

using namespace BNKernels;

namespace {

// Builds a lookup table for the palette entry nearest to an RGB colour, and answers such queries.
// CInvertColorTable cuts the cube into equal base cells, FillCell lists the candidates of each,
// and Builder splits crowded cells into eight children taken from the end of the same cell array
// while room lasts. NearestColor walks down from a base cell by the bits of the colour and
// compares only the listed candidates. Where there is no table or no list it falls back to
// FullSearch over the whole palette.
void InverseTableKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }
void InverseTableKernelsProgress() { BNSlot<int16_t (*)(void)>(BNCore, kBNMoveHandsAbort)(); }

inline int32_t Count(const BNColorTable* p) { return p->count < 0 ? 0 : p->count > 256 ? 256 : p->count; }

inline uint32_t Distance(const BNColorTable* p, int32_t k, int32_t r, int32_t g, int32_t b) {
  const int32_t dr = p->red[k] - r, dg = p->green[k] - g, db = p->blue[k] - b;
  return uint32_t(dr * dr) + uint32_t(dg * dg) + uint32_t(db * db);
}

// The strict comparison over ascending indices gives ties to the lowest index, a rule FillCell and
// NearestColor keep too. With no usable entry the answer is 0.
int32_t FullSearch(const BNColorTable* p, int32_t r, int32_t g, int32_t b) {
  const int32_t n = Count(p);
  int32_t best = 0;
  uint32_t nearest = UINT32_MAX;
  for (int32_t k = 0; k < n; ++k) {
    if (k == p->transparentIndex) continue;
    const uint32_t d = Distance(p, k, r, g, b);
    if (d < nearest) {
      nearest = d;
      best = k;
    }
  }
  return best;
}

// A first word of -1 marks a branch. A candidate list can't look like that, since it would need
// entry 255 four times and FillCell lists an entry once.
inline bool IsBranch(const uint8_t* cell) {
  int32_t w;
  memcpy(&w, cell, 4);
  return w == -1;
}
inline int32_t Child(const uint8_t* cell) {
  int32_t w;
  memcpy(&w, cell + 4, 4);
  return w;
}

// Fills a cell with the palette entries that can be nearest to some colour of
// the cube at (r0, g0, b0) with extent d: the nearest entries of its corners,
// then, round by round, the entry nearest to the cube that beats every listed
// entry at its own nearest point of the cube. More than eight makes an
// overflow cell.
void FillCell(const BNColorTable* p, uint8_t* cell, int32_t r0, int32_t g0, int32_t b0, int32_t d) {
  memset(cell, 0, 8);
  if (d == 0) {
    cell[0] = uint8_t(FullSearch(p, r0, g0, b0));
    return;
  }
  int32_t list[8];
  int32_t size = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t k = FullSearch(p, r0 + (i & 4 ? d : 0), g0 + (i & 2 ? d : 0), b0 + (i & 1 ? d : 0));
    if (std::find(list, list + size, k) == list + size) list[size++] = k;
  }
  // At extent 1 the eight corners are all the colours of the cube, so the corner search is already
  // complete.
  if (d > 1) {
    const int32_t n = Count(p);
    for (;;) {
      int32_t winner = -1;
      uint32_t closest = UINT32_MAX;
      for (int32_t k = 0; k < n; ++k) {
        if (k == p->transparentIndex) continue;
        const int32_t qr = std::clamp<int32_t>(p->red[k], r0, r0 + d);
        const int32_t qg = std::clamp<int32_t>(p->green[k], g0, g0 + d);
        const int32_t qb = std::clamp<int32_t>(p->blue[k], b0, b0 + d);
        const uint32_t delta = Distance(p, k, qr, qg, qb);
        if (delta >= closest) continue;
        bool beats = true;
        for (int32_t i = 0; i < size && beats; ++i) {
          const int32_t m = list[i];
          const uint32_t dm = Distance(p, m, qr, qg, qb);
          beats = delta < dm || (delta == dm && k < m);
        }
        if (!beats) continue;
        closest = delta;
        winner = k;
      }
      if (winner < 0) break;
      if (size == 8) {
        memset(cell, 0xFF, 8);
        return;
      }
      list[size++] = winner;
    }
  }
  // Ascending order puts entry 0, if listed, in byte 0, so a zero in a later byte can only mean
  // the end of the list. Entries 7, 0, 12 are stored as 0 7 12 0 0 0 0 0.
  std::sort(list, list + size);
  for (int32_t i = 0; i < size; ++i) cell[i] = uint8_t(list[i]);
}

class Builder {
 public:
  Builder(const BNColorTable* p, BNInverseTable* t) : fPalette(p), fTable(t) {}

  // Refines a cell of extent d at (r0, g0, b0) with a limit of n candidates;
  // false when the cells ran out.
  bool Refine(int32_t index, int32_t r0, int32_t g0, int32_t b0, int32_t d, int32_t n) {
    uint8_t* cell = fTable->cells[index];
    if (IsBranch(cell) && Child(cell) != -1) {
      const int32_t first = Child(cell), e = (d + 1) / 2 - 1;
      for (int32_t c = 0; c < 8; ++c)
        if (!Refine(first + c, r0 + (c & 4 ? e + 1 : 0), g0 + (c & 2 ? e + 1 : 0), b0 + (c & 1 ? e + 1 : 0), e, n))
          return false;
      return true;
    }
    const bool overflow = IsBranch(cell);
    // With n = 6 a list of seven or eight entries is split, since byte 6 is then in use; with n =
    // 8 only overflow cells are, and the n < 8 test keeps cell[8] from being read.
    if (!overflow && !(n < 8 && cell[n] != 0)) return true;
    InverseTableKernelsProgress();
    if (fTable->capacity - 8 < fTable->used) return false;
    const int32_t first = fTable->used;
    fTable->used += 8;
    const int32_t branch[2] = {-1, first};
    memcpy(cell, branch, 8);
    const int32_t e = (d + 1) / 2 - 1;
    bool ok = true;
    for (int32_t c = 0; c < 8; ++c) {
      const int32_t r = r0 + (c & 4 ? e + 1 : 0), g = g0 + (c & 2 ? e + 1 : 0), b = b0 + (c & 1 ? e + 1 : 0);
      FillCell(fPalette, fTable->cells[first + c], r, g, b, e);
      // After a failure the remaining children are still filled, because the branch already points
      // to all eight and NearestColor may enter them.
      if (ok) ok = Refine(first + c, r, g, b, e, n);
    }
    return ok;
  }

 private:
  const BNColorTable* fPalette;
  BNInverseTable* fTable;
};

}  // namespace

namespace BNKernels {

int32_t NearestColor(int32_t r, int32_t g, int32_t b, const BNColorTable* palette, const BNInverseTable* table) {
  if (!table || table->used < 1) return FullSearch(palette, r, g, b);
  const int32_t s = table->shift, side = 8 - s;
  // With shift 5, colour (200, 100, 50) lands in base cell 6 * 64 + 3 * 8 + 1 = 409. The first
  // step down then tests bit 16, which only the 50 has set, and takes child 1.
  const uint8_t* cell = table->cells[((r >> s) << (2 * side)) + ((g >> s) << side) + (b >> s)];
  for (int32_t m = 1 << s >> 1; IsBranch(cell); m >>= 1) {
    const int32_t first = Child(cell);
    if (first == -1) return FullSearch(palette, r, g, b);
    cell = table->cells[first + ((r & m) ? 4 : 0) + ((g & m) ? 2 : 0) + ((b & m) ? 1 : 0)];
  }
  if (cell[1] == 0) return cell[0];
  int32_t best = cell[0];
  uint32_t nearest = Distance(palette, best, r, g, b);
  for (int32_t i = 1; i < 8 && cell[i] != 0; ++i) {
    const uint32_t d = Distance(palette, cell[i], r, g, b);
    if (d < nearest) {
      nearest = d;
      best = cell[i];
    }
  }
  return best;
}

}  // namespace BNKernels

extern "C" {

void CInvertColorTable(const BNColorTable* palette, BNInverseTable* table) {
  InverseTableKernelsWait();
  int32_t s = 5, used = 512;
  // Too little room makes the base grid coarser: 512 cells, then 64, 8 and 1. With no room even
  // for one cell, used becomes 0 and NearestColor searches the whole palette.
  while (table->capacity < used && s < 8) {
    ++s;
    used = (256 >> s) * (256 >> s) * (256 >> s);
  }
  table->shift = s;
  if (table->capacity < used) {
    table->used = 0;
    return;
  }
  table->used = used;
  const int32_t side = 256 >> s, d = (1 << s) - 1;
  for (int32_t i = 0; i < used; ++i) {
    if (i % 8 == 0) InverseTableKernelsProgress();
    const int32_t r = i / (side * side), g = i / side % side, b = i % side;
    FillCell(palette, table->cells[i], r << s, g << s, b << s, d);
  }
  Builder builder(palette, table);
  // Overflow cells are split first, then lists of eight, then of seven, so limited room goes to
  // the most crowded cells.
  for (int32_t n = 8; n >= 6; --n)
    for (int32_t i = 0; i < used; ++i) {
      const int32_t r = i / (side * side), g = i / side % side, b = i % side;
      if (!builder.Refine(i, r << s, g << s, b << s, d, n)) return;
    }
}

}  // extern "C"
