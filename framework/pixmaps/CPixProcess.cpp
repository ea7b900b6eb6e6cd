//===- framework/pixmaps/CPixProcess.cpp - Cell grids and cell processes ---===//
#include "framework/pixmaps/CPixProcess.h"

#include <algorithm>

namespace Tarvo {
namespace {

// Cells across one direction: count, first and last extent.
void Axis(int32_t start, int32_t extent, int32_t cellStart, int32_t cell, int32_t& count,
          int32_t& first, int32_t& last) {
  // No extent means no cells at all; this also keeps the modulo steps below to non-empty ranges.
  if (extent < 1) {
    count = first = last = 0;
    return;
  }
  int32_t phase = static_cast<int32_t>((static_cast<int64_t>(cellStart) - start) % cell);
  if (phase < 1)
    phase += cell;
  // With phase 54, cell 64 and extent 200, 146 remain after the first cell: r is 18, so last is 18
  // and count is 2 + 1 + 1 = 4, and 54 + 64 + 64 + 18 = 200. A remainder of 0 makes the last cell
  // a full one.
  if (phase < extent) {
    first = phase;
    const int32_t r = (extent - phase) % cell;
    last = r >= 1 ? r : cell;
    count = (extent - phase) / cell + 1 + (r >= 1 ? 1 : 0);
  } else {
    // The first grid line falls at or past the end, so one cell takes the whole extent.
    // GetCellRect does not read last for a single cell, because it tests index 0 first.
    count = 1;
    first = extent;
    last = 0;
  }
}

} // namespace

void CPixGrid::DoSetEmpty() {
  fOriginX = fOriginY = fWidth = fHeight = fColumns = fRows = 0;
  fCellWidth = fCellHeight = fFirstWidth = fFirstHeight = fLastWidth = fLastHeight = 0;
}

void CPixGrid::DoSetGrid(const CRectL& bounds, const CRectL& cell) {
  fOriginX = bounds.left;
  fOriginY = bounds.top;
  fWidth = std::max(bounds.Width(), 0);
  fHeight = std::max(bounds.Height(), 0);
  // At least 1, since Axis divides by the cell size.
  fCellWidth = std::max(cell.Width(), 1);
  fCellHeight = std::max(cell.Height(), 1);
  Axis(bounds.left, fWidth, cell.left, fCellWidth, fColumns, fFirstWidth, fLastWidth);
  Axis(bounds.top, fHeight, cell.top, fCellHeight, fRows, fFirstHeight, fLastHeight);
}

void CPixGrid::GetCellRect(int32_t column, int32_t row, CRectL& r) const {
  // Indexes are not range-checked. Column 0 has to be tested before the last column: a single
  // column is both, and its last width is 0.
  if (column == 0) {
    r.left = fOriginX;
    r.right = fOriginX + fFirstWidth;
  } else {
    // Origin 10, first width 54 and cell width 64 put column 3 at 10 + 54 + 2 x 64 = 192; as the
    // last of four columns, 18 wide, it ends at 210.
    r.left = fOriginX + fFirstWidth + (column - 1) * fCellWidth;
    r.right = r.left + (column == fColumns - 1 ? fLastWidth : fCellWidth);
  }
  if (row == 0) {
    r.top = fOriginY;
    r.bottom = fOriginY + fFirstHeight;
  } else if (row == fRows - 1) {
    r.top = fOriginY + fFirstHeight + (fRows - 2) * fCellHeight;
    r.bottom = r.top + fLastHeight;
  } else {
    r.top = fOriginY + fFirstHeight + (row - 1) * fCellHeight;
    r.bottom = r.top + fCellHeight;
  }
}

// Cell states -----------------------------------------------------------------

CPixState::CPixState(bool useInvalid) {
  if (useInvalid)
    UseInvalid(true);
}

void CPixState::DoSetGrid(const CRectL& bounds, const CRectL& cell) {
  CPixGrid::DoSetGrid(bounds, cell);
  const std::size_t cells = static_cast<std::size_t>(fColumns) * static_cast<std::size_t>(fRows);
  // Swapping with a temporary gives the memory back, which clear() need not do. fUseInvalid stays
  // as it was, so the next non-empty grid gets its rectangles again.
  if (cells == 0) {
    std::vector<uint32_t>().swap(fStates);
    std::vector<CRectL>().swap(fInvalid);
    return;
  }
  // Every count restarts at 0 here, even when the new grid equals the old one.
  fStates.assign(cells, 0);
  if (fUseInvalid)
    fInvalid.assign(cells, CRectL());
}

void CPixState::DoSetEmpty() {
  std::vector<uint32_t>().swap(fStates);
  std::vector<CRectL>().swap(fInvalid);
  CPixGrid::DoSetEmpty();
}

void CPixState::UseInvalid(bool on) {
  if (on == fUseInvalid)
    return;
  // Rectangles switched on later start empty, one for each existing cell; switching off frees
  // them, after which Invalid() answers null.
  fUseInvalid = on;
  if (on)
    fInvalid.assign(fStates.size(), CRectL());
  else
    std::vector<CRectL>().swap(fInvalid);
}

void CPixState::NoneInvalid(int32_t column, int32_t row) {
  if (!fInvalid.empty())
    fInvalid[static_cast<std::size_t>(column + row * fColumns)] = CRectL();
}

// Processes -------------------------------------------------------------------

bool CPixProcess::ComputeCell(int32_t column, int32_t row, uint32_t& steps, bool, Progress progress,
                              void* data) {
  const uint32_t state = GetState(column, row);
  // A finished cell returns true without adding to steps or reporting progress; callers see that
  // nothing was done from the unchanged steps.
  if (state >= CellTotal(column, row))
    return true;
  // Stored before the callback runs, so a job stopped by the callback resumes with the next step
  // instead of repeating this one.
  SetState(column, row, state + 1);
  ++steps;
  return DoProgress(1, progress, data);
}

bool CPixProcess::ContinueCell(int32_t column, int32_t row, uint32_t& steps, Progress progress,
                               void* data) {
  // The loop relies on ComputeCell raising the cell's count: an override that returns true without
  // doing so would never let it end.
  while (CellDone(column, row) < CellTotal(column, row))
    if (!ComputeCell(column, row, steps, true, progress, data))
      return false;
  return true;
}

uint32_t CPixProcess::ProcessCell(int32_t column, int32_t row, bool flag) {
  uint32_t count = 0;
  // Without a callback DoProgress answers true, so the result is ignored and the step count tells
  // the outcome: 0 means the cell had nothing left.
  ComputeCell(column, row, count, flag, nullptr, nullptr);
  return count;
}

uint32_t CPixProcess::FinishCell(int32_t column, int32_t row) {
  uint32_t sum = 0;
  while (CellDone(column, row) < CellTotal(column, row))
    sum += ProcessCell(column, row, true);
  return sum;
}

template <class F>
uint32_t CPixProcess::SumRange(int32_t column, int32_t row, int32_t columns, int32_t rows, F f) {
  uint32_t sum = 0;
  for (int32_t r = row; r < row + rows; ++r)
    for (int32_t c = column; c < column + columns; ++c)
      sum += f(c, r);
  return sum;
}

bool CPixProcess::ContinueRange(int32_t column, int32_t row, int32_t columns, int32_t rows,
                                uint32_t& steps, Progress progress, void* data) {
  for (int32_t r = row; r < row + rows; ++r)
    for (int32_t c = column; c < column + columns; ++c)
      if (!ContinueCell(c, r, steps, progress, data))
        return false;
  return true;
}

uint32_t CPixProcess::ProcessRange(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  // Returns after the first cell that did some work. Each call searches again from the start of
  // the range, and 0 means that the whole range is finished.
  for (int32_t r = row; r < row + rows; ++r)
    for (int32_t c = column; c < column + columns; ++c)
      if (uint32_t n = ProcessCell(c, r, false); n != 0)
        return n;
  return 0;
}

uint32_t CPixProcess::FinishRange(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  // Goes through the virtual FinishCell, so a subclass with a quicker way to finish a cell has it
  // used here and in FinishAll.
  return SumRange(column, row, columns, rows,
                  [this](int32_t c, int32_t r) { return FinishCell(c, r); });
}
uint32_t CPixProcess::RangeDone(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  return SumRange(column, row, columns, rows,
                  [this](int32_t c, int32_t r) { return CellDone(c, r); });
}
uint32_t CPixProcess::RangeToDo(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  return SumRange(column, row, columns, rows,
                  [this](int32_t c, int32_t r) { return CellToDo(c, r); });
}
uint32_t CPixProcess::RangeTotal(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  return SumRange(column, row, columns, rows,
                  [this](int32_t c, int32_t r) { return CellTotal(c, r); });
}

bool CPixProcess::ContinueAll(uint32_t& steps, Progress progress, void* data) {
  // Work outside the cells starts only once every cell is complete, and not at all if the callback
  // stopped the job.
  if (!ContinueRange(0, 0, fColumns, fRows, steps, progress, data))
    return false;
  return ContinueOther(steps, progress, data);
}
uint32_t CPixProcess::ProcessAll() {
  const uint32_t n = ProcessRange(0, 0, fColumns, fRows);
  return n != 0 ? n : ProcessOther();
}
uint32_t CPixProcess::FinishAll() { return FinishRange(0, 0, fColumns, fRows) + FinishOther(); }
uint32_t CPixProcess::AllDone() { return RangeDone(0, 0, fColumns, fRows) + OtherDone(); }
uint32_t CPixProcess::AllToDo() { return RangeToDo(0, 0, fColumns, fRows) + OtherToDo(); }
uint32_t CPixProcess::AllTotal() { return RangeTotal(0, 0, fColumns, fRows) + OtherTotal(); }

} // namespace Tarvo
