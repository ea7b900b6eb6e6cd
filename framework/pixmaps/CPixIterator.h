//===- framework/pixmaps/CPixIterator.h - Walking pixmaps piece by piece ---===//
//
// Pixel kernels work on plain memory (CPixels). These classes turn any
// basic or virtual pixmap, contiguous or tiled, into such descriptors:
//
//   CPixIterator  walks a request rectangle of one pixmap, one piece per
//                 tile it touches, left to right and top to bottom; for a
//                 virtual pixmap it checks the tile blocks of the current
//                 piece out and in (one per plane).
//   CPixScanner   walks equal-sized rectangles of several pixmaps in step,
//                 cut into pieces that lie inside one tile of every
//                 pixmap, and calls a callback with each set of pieces.
//   CPixWindow    one contiguous descriptor for any rectangle of any
//                 pixmap: straight into the pixmap's memory when the
//                 rectangle lies inside one tile, otherwise a private copy
//                 filled from the pixmap, completed at the edges by an edge
//                 mode and written back when marked changed.
//
// None takes locks: each belongs to the code that made it. Errors of tile
// check-out and allocation leave iterators before their first piece with
// nothing checked out, scanners reset and windows empty.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXITERATOR_H
#define FRAMEWORK_PIXMAPS_CPIXITERATOR_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/pixmaps/CPixmap.h"

namespace Tarvo {

class CVirtualPixmap;
struct CVirtualBlock;

class CPixIterator {
public:
  CPixIterator(CPixmap& pixmap, const CRectL& request, int32_t firstPlane, int32_t planeCount);
  CPixIterator(CPixmap& pixmap, int32_t firstPlane, int32_t planeCount);
  /// Pixmap, planes, request and tile geometry; not the position or any
  /// checked-out block.
  CPixIterator(const CPixIterator& other);
  CPixIterator& operator=(const CPixIterator&) = delete;
  ~CPixIterator();

  void SetupPlanes(int32_t firstPlane, int32_t planeCount);
  void SetRequest(const CRectL& r);
  void SetRequest(int32_t left, int32_t top, int32_t width, int32_t height) {
    SetRequest(CRectL(left, top, left + width, top + height));
  }

  bool NotEmpty() const { return fColumns > 0 && fRows > 0; }
  bool MultiplePass() const { return fColumns > 1 || fRows > 1; }
  void GetReqBounds(CRectL& r) const {
    r = CRectL(fReqLeft, fReqTop, fReqLeft + fReqWidth, fReqTop + fReqHeight);
  }
  CRectL ReqBounds() const {
    CRectL r;
    GetReqBounds(r);
    return r;
  }
  /// Both cut their requests into pieces of the same sizes.
  bool AlignsWith(const CPixIterator& other) const;

  bool SetPosition(int32_t column, int32_t row, bool touch);
  bool Next_LRTB(bool touch);
  /// A part of the current piece (x, y relative to it; a width or height
  /// <= 0 runs to the piece's end).
  CPixels* CalcPixels(int32_t x, int32_t y, int32_t width, int32_t height);

  void Touch();
  void Changed();
  void ReleaseBlocks(bool changed, bool touch);
  void SetNULL();
  void SetEmpty();

  CPixels& Pixels() { return fPixels; }
  const CPixels& Pixels() const { return fPixels; }
  CPixmap* Pixmap() const { return fPixmap; }
  CRectL PieceRect() const {
    return CRectL(fPieceLeft, fPieceTop, fPieceLeft + fPieceWidth, fPieceTop + fPieceHeight);
  }
  int32_t Columns() const { return fColumns; }
  int32_t Rows() const { return fRows; }
  int32_t PlaneCount() const { return fPlaneCount; }
  int32_t FirstPlane() const { return fFirstPlane; }

private:
  void Init(CPixmap& pixmap, int32_t firstPlane, int32_t planeCount);
  void SetupRequest(const CRectL& r);
  void ClearPiece();
  void AcquireBlocks(bool touch);
  bool ValidPosition() const {
    return fColumn >= 0 && fColumn < fColumns && fRow >= 0 && fRow < fRows;
  }

  CPixmap* fPixmap = nullptr;
  CBasicPixmap* fBasic = nullptr;
  CVirtualPixmap* fVirtual = nullptr;
  std::vector<CVirtualBlock*> fBlocks;
  std::vector<uint8_t*> fPlaneBases;
  CPixels fPixels;
  int64_t fPlaneBytes = 0;
  int32_t fFirstPlane = 0, fPlaneCount = 0;
  int32_t fReqLeft = 0, fReqTop = 0, fReqWidth = 0, fReqHeight = 0;
  int32_t fPieceLeft = 0, fPieceTop = 0, fPieceWidth = 0, fPieceHeight = 0;
  int32_t fPieceXOffset = 0, fPieceYOffset = 0;
  int32_t fTileWidth = 0, fTileHeight = 0;
  int32_t fFirstColumn = 0, fFirstRow = 0;
  int32_t fColumns = 0, fRows = 0;
  int32_t fColumn = -1, fRow = 0;
  int32_t fFirstXOffset = 0, fFirstWidth = 0, fLastWidth = 0;
  int32_t fFirstYOffset = 0, fFirstHeight = 0, fLastHeight = 0;
};

class CPixScanner {
public:
  using Callback = bool (*)(const CPixScanner&, void*);

  CPixScanner() = default;
  CPixScanner(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane, int32_t planeCount);
  CPixScanner(CPixmap& a, CPixmap& b, const CRectL& ra, const CRectL& rb, int32_t firstA,
              int32_t countA, int32_t firstB, int32_t countB);
  CPixScanner(const CPixScanner&) = delete;
  CPixScanner& operator=(const CPixScanner&) = delete;
  ~CPixScanner() { Dispose(); }

  /// Adds a pixmap; answers whether it was accepted (its rectangle meets
  /// it and has the first one's size, and its pieces can be walked in step).
  bool Append(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane, int32_t planeCount);
  void Scan(Callback callback, void* data);
  void Dispose();

  /// Accepted pixmaps, in order of appending.
  std::size_t Count() const { return fPresent.size(); }
  CPixIterator& Iterator(std::size_t i) const { return *fPresent[i]; }
  CPixels& Pixels(std::size_t i) const { return fPresent[i]->Pixels(); }

private:
  bool DoAppend(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane, int32_t planeCount);
  void ScanPieces(Callback callback, void* data);
  bool PositionSingles();

  std::vector<std::unique_ptr<CPixIterator>> fAll;
  std::vector<CPixIterator*> fPresent;
  std::vector<CPixIterator*> fSingles;
  std::vector<CPixIterator*> fLeaders;
  std::vector<CPixIterator*> fFollowers;
  std::vector<std::unique_ptr<CPixIterator>> fFollowerCopies;
};

/// How pixels of a window outside its pixmap are made.
enum EEdgeFill : int32_t {
  kEdgeNone = 0,   ///< whatever the copy's memory holds
  kEdgeFill = 1,   ///< each plane's edge value
  kEdgeRepeat = 2, ///< the nearest pixel of the pixmap
  kEdgeMirror = 3, ///< the same as kEdgeRepeat
};

class CPixWindow {
public:
  enum : uint32_t { kWindowSet = 1, kCopyMode = 2, kCopyChanged = 4, kAlwaysCopy = 8 };

  CPixWindow(CPixmap& pixmap, const CRectL& window, int32_t firstPlane, int32_t planeCount,
             EEdgeFill edge, bool alwaysCopy);
  CPixWindow(const CPixWindow&) = delete;
  CPixWindow& operator=(const CPixWindow&) = delete;
  ~CPixWindow();

  void SetWindow(const CRectL& r, bool force);
  void Changed();
  void Flush();
  void SetEmpty();

  bool InCopyMode() const { return (fFlags & kCopyMode) != 0; }
  const CRectL& Window() const { return fWindow; }

  /// What the window gives out; kernels read and write it directly.
  CPixels fPixels;

private:
  void DoSetWindow(const CRectL& r);

  CPixIterator fIterator;
  CMemoryPixmap fCopy;
  std::vector<uint8_t> fEdgeValues; // 8 bytes per plane
  CRectL fWindow;
  CRectL fSourcePart;
  uint32_t fFlags = 0;
  EEdgeFill fEdge;
};

} // namespace Tarvo

#endif
