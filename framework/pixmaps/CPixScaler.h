//===- framework/pixmaps/CPixScaler.h - Incremental pixel scaling ----------===//
//
// CPixScaler sets up resampling between a destination and a source
// rectangle: per axis copy (same size), shrink (area-averaging hints) or
// grow (interpolation hints), and scales any part of the destination with
// the kernels of ScaleKernels.h through pixel windows. CPixmapScaler binds
// it to two pixmaps and works in 128 x 128 destination cells, each done in
// one or more steps (a shrinking axis takes the smallest power of two not
// below the ratio, at most 128, steps), so a large job can be spread over
// idle time with progress. ScalePixels runs one to the end.
//
// Buffers are sized in 64 bits; memory that cannot be had throws the
// memory-full error before anything is written.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXSCALER_H
#define FRAMEWORK_PIXMAPS_CPIXSCALER_H

#include <cstdint>

#include "framework/pixmaps/CPixProcess.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/pixmaps/ScaleKernels.h"

namespace Tarvo {

enum EPixSample : int32_t {
  kPixSample_U8 = 0,
  kPixSample_U16 = 1,
  kPixSample_F32 = 2,
};

class CPixScaler : public CPixProcess {
public:
  enum EMode : int32_t { kModeCopy = 0, kModeShrink = 1, kModeGrow = 2 };

  explicit CPixScaler(EPixSample sample) : fSample(sample) {}

  void DoSetEmpty() override;
  virtual void SetBounds(const CRectL& dst, const CRectL& src);
  /// The source area a destination part needs.
  virtual void SourceRect(const CRectL& dst, CRectL& src) const;
  virtual void Scale(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                     int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst, int32_t srcPlanes);
  virtual void Scale_U8(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                        const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                        int32_t srcFirst, int32_t srcPlanes);
  virtual void Scale_U16(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                         const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                         int32_t srcFirst, int32_t srcPlanes);
  virtual void Scale_F32(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                         const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                         int32_t srcFirst, int32_t srcPlanes);

  EMode XMode() const { return fXMode; }
  EMode YMode() const { return fYMode; }
  const CRectL& DstBounds() const { return fDstBounds; }
  const CRectL& SrcBounds() const { return fSrcBounds; }
  const FScaleHints& XHints() const { return fXHints; }
  const FScaleHints& YHints() const { return fYHints; }

private:
  template <class T>
  void ScaleT(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
              int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst, int32_t srcPlanes);

  EPixSample fSample;
  CRectL fDstBounds;
  CRectL fSrcBounds;
  FScaleHints fXHints;
  FScaleHints fYHints;
  float fXFactor = 1.0f;
  float fYFactor = 1.0f;
  EMode fXMode = kModeCopy;
  EMode fYMode = kModeCopy;
};

class CPixmapScaler : public CPixScaler {
public:
  CPixmapScaler(CPixmap& dst, CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                EPixSample sample, int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst,
                int32_t srcPlanes);

  void DoSetEmpty() override;
  bool ComputeCell(int32_t column, int32_t row, uint32_t& steps, bool flag, Progress progress,
                   void* data) override;
  /// A fresh cell is scaled in one pass (the same pixels as step by step:
  /// every destination pixel depends only on its own hints).
  uint32_t FinishCell(int32_t column, int32_t row) override;
  /// Only when both pixmaps are set and each rectangle lies in its pixmap;
  /// otherwise the scaler is emptied.
  void SetBounds(const CRectL& dst, const CRectL& src) override;
  virtual void ClearPixmaps();
  virtual void SetPixmaps(CPixmap& dst, CPixmap& src, int32_t dstFirst, int32_t dstPlanes,
                          int32_t srcFirst, int32_t srcPlanes);
  virtual void SetPixmaps(CPixmap& dst, CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                          int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst, int32_t srcPlanes);

  int32_t XSteps() const { return fXSteps; }
  int32_t YSteps() const { return fYSteps; }

  static constexpr int32_t kCellSize = 128;

private:
  CPixmap* fDst = nullptr;
  CPixmap* fSrc = nullptr;
  int32_t fDstFirst = 0, fDstPlanes = -1, fSrcFirst = 0, fSrcPlanes = -1;
  int32_t fXSteps = 0, fYSteps = 0;
};

/// Scales srcRect of src into dstRect of dst to the end.
void ScalePixels(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                 EPixSample sample, int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst,
                 int32_t srcPlanes);

} // namespace Tarvo

#endif
