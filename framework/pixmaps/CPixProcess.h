//===- framework/pixmaps/CPixProcess.h - Cell grids and cell processes -----===//
//
// Long pixel jobs run cell by cell so they can go a little at a time,
// report progress and be finished on demand for one area.
//
//   CPixGrid     a rectangle cut into cells of a fixed size on a grid whose
//                lines need not meet the rectangle's edges: the first and
//                last column (row) may be narrower.
//   CPixState    a grid with one 32-bit count per cell (column + row x
//                columns) and, when asked, one invalid rectangle per cell.
//   CPixProcess  every cell needs a number of steps (the cell total, 0
//                until a subclass sets it); the count of a cell is its
//                steps done. Continue (with a progress callback that may
//                stop the job), process one step, or finish, for a cell, a
//                range of cells or all of them. Subclasses do a step's work
//                in ComputeCell.
//
// Progress callbacks are called once per step with a count of 1; the
// process and finish operations never report progress.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXPROCESS_H
#define FRAMEWORK_PIXMAPS_CPIXPROCESS_H

#include <cstdint>
#include <vector>

#include "framework/runtime/CRect.h"

namespace Tarvo {

class CPixGrid {
public:
  CPixGrid() = default;
  virtual ~CPixGrid() = default;

  /// Cells of cellWidth x cellHeight with grid lines from bounds' top-left.
  void SetGrid(const CRectL& bounds, int32_t cellWidth, int32_t cellHeight) {
    DoSetGrid(bounds,
              CRectL(bounds.left, bounds.top, bounds.left + cellWidth, bounds.top + cellHeight));
  }
  virtual void DoSetEmpty();
  virtual void DoSetOrigin(int32_t x, int32_t y) {
    fOriginX = x;
    fOriginY = y;
  }
  /// Grid lines through the cell rectangle's corners, cells of its size.
  virtual void DoSetGrid(const CRectL& bounds, const CRectL& cell);

  void GetCellRect(int32_t column, int32_t row, CRectL& r) const;
  CRectL CellRect(int32_t column, int32_t row) const {
    CRectL r;
    GetCellRect(column, row, r);
    return r;
  }

  int32_t Columns() const { return fColumns; }
  int32_t Rows() const { return fRows; }
  int32_t FirstWidth() const { return fFirstWidth; }
  int32_t LastWidth() const { return fLastWidth; }
  int32_t FirstHeight() const { return fFirstHeight; }
  int32_t LastHeight() const { return fLastHeight; }
  int32_t CellWidth() const { return fCellWidth; }
  int32_t CellHeight() const { return fCellHeight; }

protected:
  int32_t fOriginX = 0, fOriginY = 0;
  int32_t fWidth = 0, fHeight = 0;
  int32_t fColumns = 0, fRows = 0;
  int32_t fCellWidth = 0, fCellHeight = 0;
  int32_t fFirstWidth = 0, fFirstHeight = 0;
  int32_t fLastWidth = 0, fLastHeight = 0;
};

class CPixState : public CPixGrid {
public:
  explicit CPixState(bool useInvalid);

  void DoSetGrid(const CRectL& bounds, const CRectL& cell) override;
  void DoSetEmpty() override;

  uint32_t GetState(int32_t column, int32_t row) const {
    return fStates[static_cast<std::size_t>(column + row * fColumns)];
  }
  void SetState(int32_t column, int32_t row, uint32_t value) {
    fStates[static_cast<std::size_t>(column + row * fColumns)] = value;
  }
  void UseInvalid(bool on);
  /// Empties the cell's invalid rectangle (when they are kept).
  void NoneInvalid(int32_t column, int32_t row);
  const CRectL* Invalid(int32_t column, int32_t row) const {
    return fInvalid.empty() ? nullptr
                            : &fInvalid[static_cast<std::size_t>(column + row * fColumns)];
  }

private:
  std::vector<uint32_t> fStates;
  std::vector<CRectL> fInvalid;
  bool fUseInvalid = false;
};

class CPixProcess : public CPixState {
public:
  using Progress = bool (*)(uint32_t steps, void* data);

  CPixProcess() : CPixState(false) {}

  virtual bool DoProgress(uint32_t steps, Progress progress, void* data) {
    return progress != nullptr ? progress(steps, data) : true;
  }
  /// One step of the cell; false tells the caller to stop.
  virtual bool ComputeCell(int32_t column, int32_t row, uint32_t& steps, bool flag,
                           Progress progress, void* data);
  virtual bool ContinueCell(int32_t column, int32_t row, uint32_t& steps, Progress progress,
                            void* data);
  virtual uint32_t ProcessCell(int32_t column, int32_t row, bool flag);
  virtual uint32_t FinishCell(int32_t column, int32_t row);
  virtual uint32_t CellDone(int32_t column, int32_t row) { return GetState(column, row); }
  virtual uint32_t CellToDo(int32_t column, int32_t row) {
    const uint32_t done = CellDone(column, row), total = CellTotal(column, row);
    return total > done ? total - done : 0;
  }
  virtual uint32_t CellTotal(int32_t, int32_t) { return fCellTotal; }
  virtual bool ContinueRange(int32_t column, int32_t row, int32_t columns, int32_t rows,
                             uint32_t& steps, Progress progress, void* data);
  virtual uint32_t ProcessRange(int32_t column, int32_t row, int32_t columns, int32_t rows);
  virtual uint32_t FinishRange(int32_t column, int32_t row, int32_t columns, int32_t rows);
  virtual uint32_t RangeDone(int32_t column, int32_t row, int32_t columns, int32_t rows);
  virtual uint32_t RangeToDo(int32_t column, int32_t row, int32_t columns, int32_t rows);
  virtual uint32_t RangeTotal(int32_t column, int32_t row, int32_t columns, int32_t rows);
  virtual bool ContinueAll(uint32_t& steps, Progress progress, void* data);
  virtual uint32_t ProcessAll();
  virtual uint32_t FinishAll();
  virtual uint32_t AllDone();
  virtual uint32_t AllToDo();
  virtual uint32_t AllTotal();
  virtual bool ContinueOther(uint32_t&, Progress, void*) { return true; }
  virtual uint32_t ProcessOther() { return 0; }
  virtual uint32_t FinishOther() { return 0; }
  virtual uint32_t OtherDone() { return 0; }
  virtual uint32_t OtherToDo() { return 0; }
  virtual uint32_t OtherTotal() { return 0; }

  void SetCellTotal(uint32_t total) { fCellTotal = total; }
  uint32_t GetCellTotal() const { return fCellTotal; }

private:
  template <class F>
  uint32_t SumRange(int32_t column, int32_t row, int32_t columns, int32_t rows, F f);

  uint32_t fCellTotal = 0;
};

} // namespace Tarvo

#endif
