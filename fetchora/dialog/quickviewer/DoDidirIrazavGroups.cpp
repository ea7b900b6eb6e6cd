// DoDidirIrazavGroups.cpp - the download dialog's automatic time groups: the group slider, the
// groups shown in the filtered grid, the count of group subfolders and the sink's options box.
#include "fetchora/dialog/AutoGroupMedia.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Steps the group slider, carries group boundaries over from the full media list to the filtered
// one, and counts the groups that need a subfolder. Group ends are cumulative positions, one past
// a group's last item, so each group starts where the one before it ended. The stepping slots and
// the counts for the current level need mAutoGroupState to be 1. Apart from the groups, the sink's
// custom options are shown either as their widget or as a text summary.
void DoDidirIrazav::slotIncrementGroups() {
  if (mAutoGroupState != 1)
    return;
  if (mAutoGroupSlider->value() < mAutoGroupSlider->maxValue())
    mAutoGroupSlider->setValue(mAutoGroupSlider->value() + 1);
}

void DoDidirIrazav::slotDecrementGroups() {
  if (mAutoGroupState != 1)
    return;
  if (mAutoGroupSlider->value() > mAutoGroupSlider->minValue())
    mAutoGroupSlider->setValue(mAutoGroupSlider->value() - 1);
}

void DoDidirIrazav::slotShowMaxClusters() { mAutoGroupSlider->setValue(mAutoGroupSlider->maxValue()); }

void DoDidirIrazav::slotShowMinClusters() { mAutoGroupSlider->setValue(mAutoGroupSlider->minValue()); }

void DoDidirIrazav::updateAutoGroupsDisplay(int n) {
  mAutoGroupBox->setEnabled(true);
  QFont bold = mGroupCountField->font();
  bold.setWeight(QFont::Bold);
  mGroupCountField->setFont(bold);
  mGroupCountField->setText(QString::number(n));
  mGroupCount = n;
}

std::vector<unsigned int> DoDidirIrazav::getGroupCountsforCurrentAutoGroupLevel() const {
  if (mAutoGroupState != 1 || !mAutoGroups)
    return {};
  const int value = mAutoGroupSlider->value();
  // The lowest slider position means one group holding the whole list; from 2 upwards, position n
  // asks for level n - 1.
  if (value <= 1)
    return {static_cast<unsigned int>(mAutoGroups->mMediaIdList.size())};
  return mAutoGroups->getGroupCounts(value - 1);
}

std::vector<unsigned int>
DoDidirIrazav::calculateCountsBasedOnMediaList(const PtModelMediaIdList& shown) const {
  // With all = A B C D E F, boundaries 3 and 6, and B filtered out, the result is {2, 5}: A and C
  // are counted one by one, then D to F match as a whole. A group with nothing shown adds no
  // entry.
  std::vector<unsigned int> ends;
  if (!mAutoGroups || shown.empty())
    return ends;
  const PtModelMediaIdList& all = mAutoGroups->mMediaIdList;
  const unsigned int last = shown.size() - 1;
  unsigned int start = 0;
  for (unsigned int boundary : mGroupBoundaries) {
    if (boundary <= start || boundary > all.size()) {
      start = std::max(start, boundary);
      continue;
    }
    const unsigned int end = boundary - 1, size = end - start + 1;
    const unsigned int before = ends.empty() ? 0 : ends.back();
    const unsigned int lo = std::min(before, last);
    const unsigned int hi = std::min(before + (end - start), last);
    // Matching both ends at full length stands for the whole group, which holds because shown
    // keeps the order of the full list.
    if (shown[lo] == all[start] && shown[hi] == all[end] && hi - lo == end - start) {
      ends.push_back(before + size);
    } else {
      unsigned int k = 0;
      for (unsigned int g = start; g <= end; ++g)
        for (unsigned int s = lo; s <= hi; ++s)
          if (shown[s] == all[g]) {
            ++k;
            break;
          }
      if (k > 0)
        ends.push_back(before + k);
    }
    start = boundary;
  }
  return ends;
}

void DoDidirIrazav::updateAutoGroupNumberOfSubfolders(const PtModelMediaIdList& list) {
  mCustomGroupSubfolders = 0;
  unsigned int start = 0;
  // The values of mGroupSizes are used as end positions: {2, 5} means items 0 to 1 and 2 to 4. One
  // checked item is enough to count a group.
  for (unsigned int end : mGroupSizes) {
    bool checked = false;
    for (unsigned int i = start; i < end && i < list.size() && !checked; ++i)
      if (PtPreviewMediaInfo* item = itemFor(list[i])) {
        checked = item->getIsCheckedForImport();
        item->DecrRefCount();
      }
    if (checked)
      ++mCustomGroupSubfolders;
    start = end;
  }
}

void DoDidirIrazav::calculateAutoGroups() {
  if (mGrid)
    mGrid->clearBanners();
  if (mAutoGroups)
    mAutoGroups->calculateAutoGroups(mLoadedMedia);
}

void DoDidirIrazav::slotNeedToUpdateCustomGroupBox() {
  if (!mCustomWidget || !mSink.ui || !mCustomSummary)
    return;
  if (mCustomGroup->isOn()) {
    mCustomSummary->hide();
    mCustomWidget->show();
    return;
  }
  // One unit more than the sink is told of, since fromUtf16 without a length reads up to a zero.
  uint16_t summary[1025] = {};
  try {
    if (mSink.ui->GetCustomOptionsSummary(summary, 1024) != kQuixOk)
      summary[0] = 0;
  } catch (...) {
    summary[0] = 0;
  }
  QuixTerminate(summary);
  mCustomSummary->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(summary)));
  mCustomSummary->show();
  mCustomWidget->hide();
}
