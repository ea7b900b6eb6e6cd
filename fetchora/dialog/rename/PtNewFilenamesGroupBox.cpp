// PtNewFilenamesGroupBox.cpp - the Advanced Rename rule list: ten rows with "-" and "+", kept equal
// to the rule data.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/dialog/rename/PtBatchRenameWidget.h"
#include "fetchora/dialog/rename/PtNewFileName.h"
#include "fetchora/ptplatform/gui/PtZString.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Keeps three things in step: the ten rows on screen, the states in mWidgetStates and the caller's
// rule data. An edit in a row arrives in slotBatchRenameWidgetStateChanged and is stored in both
// lists. A click on "+" or "-" shifts the states, pushes the changed ones into their rows and
// rewrites the data from the visible states. Both paths end in updatePreview, which takes an item
// from the current host and emits its new name. Row widgets stay in place and are only shown or
// hidden; a state's id says which row it belongs to.
PtBatchRenameHost* gHost = nullptr;
// The slots below write 9 for the last index, so they have to change together with this limit.
constexpr int kRows = PtBatchRenameData::kMaxRules;
} // namespace

PtBatchRenameHost* PtBatchRenameHost::current() { return gHost; }
// The pointer is only stored, not owned: a host must be replaced or set to null here before it
// goes away. Without a host no preview is emitted, and OK and Cancel set no flag.
void PtBatchRenameHost::setCurrent(PtBatchRenameHost* host) { gHost = host; }

PtIndexedPushButton::PtIndexedPushButton(int index, const QString& text, QWidget* parent)
    : QPushButton(text, parent), mIndex(index) {
  connect(this, &QPushButton::clicked, this, &PtIndexedPushButton::slotPBClicked);
}

void PtIndexedPushButton::slotPBClicked() { emit signalPBClicked(mIndex); }

PtBatchRenameWidgetState PtNewFilenamesGroupBox::defaultTextRule(int id) {
  PtBatchRenameWidgetState s;
  s.type = Text;
  s.id = id;
  return s;
}

PtNewFilenamesGroupBox::PtNewFilenamesGroupBox(PtBatchRenameData& data, QWidget* parent,
                                               QObject* dialog)
    : QGroupBox(PtZString::getZString(
                    QStringLiteral("$$$/PtBatchRenameDialog/NewFilenamesGBTitle=New Filenames")),
                parent),
      mData(&data), mDialog(dialog) {
  // The functions that build a row write into these lists by index, so all places must exist
  // first.
  mRenameWidgets.assign(kRows, nullptr);
  mPlusButtons.assign(kRows, nullptr);
  mMinusButtons.assign(kRows, nullptr);
  mWidgetStates.assign(kRows, PtBatchRenameWidgetState());

  loadFromDataObject();
  // A damaged stored rule string may hold more than ten rules: the rows
  // show the first ten, and the data keeps what the rows show.
  const int loaded = std::min<int>(static_cast<int>(data.rules.size()), kRows);
  // No rules, or a first rule of type -1, counts as nothing stored: the box then starts with four
  // default Text rules and all three compatibility flags off.
  const bool anyLoaded = loaded > 0 && mWidgetStates[0].type != -1;
  const int n = anyLoaded ? loaded : 4;
  createDefaultBatchRenameWidgetStates(anyLoaded ? loaded : 0);
  if (!anyLoaded) {
    mData->rules.assign(mWidgetStates.begin(), mWidgetStates.begin() + 4);
    mData->windowsCompatible = mData->macCompatible = mData->unixCompatible = false;
  } else if (static_cast<int>(mData->rules.size()) > kRows) {
    mData->rules.resize(kRows);
  }
  // The rows take their first state from mWidgetStates, so the states must be complete by now. The
  // buttons disabled below exist only after this call.
  createAndLayoutWidgets(n);
  if (n == 1)
    enableDisableButtonArray(mMinusButtons, true);
  if (n == kRows)
    enableDisableButtonArray(mPlusButtons, true);
  setSizes();
}

void PtNewFilenamesGroupBox::loadFromDataObject() {
  const int loaded = std::min<int>(static_cast<int>(mData->rules.size()), kRows);
  for (int i = 0; i < loaded; ++i)
    mWidgetStates[static_cast<std::size_t>(i)] = mData->rules[static_cast<std::size_t>(i)];
}

// With k = 10 it adds no rule but still renumbers: ids that came with the data are replaced by row
// positions, which later edits use to find their place.
void PtNewFilenamesGroupBox::createDefaultBatchRenameWidgetStates(int k) {
  for (int i = k; i < kRows; ++i)
    mWidgetStates[static_cast<std::size_t>(i)] = defaultTextRule(i);
  fixUpWidgetIDs();
}

void PtNewFilenamesGroupBox::createAndLayoutWidgets(int n) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(5);
  column->setContentsMargins(10, 10, 10, 10);
  if (mDialog) {
    // The dialog is known only as a QObject, so its signals are looked up by name; a missing one
    // is skipped without a failed connect.
    if (mDialog->metaObject()->indexOfSignal("signalOkClicked()") >= 0)
      connect(mDialog, SIGNAL(signalOkClicked()), this, SLOT(slotOkClicked()));
    if (mDialog->metaObject()->indexOfSignal("signalCancelClicked()") >= 0)
      connect(mDialog, SIGNAL(signalCancelClicked()), this, SLOT(slotCancelClicked()));
  }
  for (int i = 0; i < kRows; ++i) {
    QWidget* row = createGroupBoxWidget(i);
    mGroupBoxWidgets.push_back(row);
    column->addWidget(row);
  }
  showHideGroupBoxWidgets(n);
}

// The 20 is the column's left and right margin, 10 each. Needs the first row to exist.
void PtNewFilenamesGroupBox::setSizes() { setFixedWidth(mGroupBoxWidgets[0]->width() + 20); }

QWidget* PtNewFilenamesGroupBox::createGroupBoxWidget(int i) {
  auto* container = new QWidget(this);
  auto* line = new QHBoxLayout(container);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  auto* row = new PtBatchRenameWidget(container, mWidgetStates[static_cast<std::size_t>(i)]);
  mRenameWidgets[static_cast<std::size_t>(i)] = row;
  connect(row, &PtBatchRenameWidget::signalBatchRenameWidgetStateChanged, this,
          &PtNewFilenamesGroupBox::slotBatchRenameWidgetStateChanged);
  QWidget* pair = createOnePushButtonPair(container, i);
  line->addWidget(row);
  line->addWidget(pair);
  line->addStretch(1);
  // No layout has run yet, so the width is added up by hand; the 10 is the spacing between the row
  // and its button pair.
  container->setFixedWidth(pair->sizeHint().width() + row->width() + 10);
  container->setFixedHeight(row->height());
  return container;
}

QWidget* PtNewFilenamesGroupBox::createOnePushButtonPair(QWidget* parent, int i) {
  auto* pair = new QWidget(parent);
  auto* buttons = new QHBoxLayout(pair);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(5);
  auto* minus = new PtIndexedPushButton(i, QStringLiteral("-"), pair);
  auto* plus = new PtIndexedPushButton(i, QStringLiteral("+"), pair);
  mMinusButtons[static_cast<std::size_t>(i)] = minus;
  mPlusButtons[static_cast<std::size_t>(i)] = plus;
  connect(minus, &PtIndexedPushButton::signalPBClicked, this,
          &PtNewFilenamesGroupBox::slotHandleMinusClicked);
  connect(plus, &PtIndexedPushButton::signalPBClicked, this,
          &PtNewFilenamesGroupBox::slotHandlePlusClicked);
  buttons->addWidget(minus);
  buttons->addWidget(plus);
  buttons->addStretch(1);
  return pair;
}

QPushButton* PtNewFilenamesGroupBox::plusButton(int i) const {
  return mPlusButtons[static_cast<std::size_t>(i)];
}
QPushButton* PtNewFilenamesGroupBox::minusButton(int i) const {
  return mMinusButtons[static_cast<std::size_t>(i)];
}

void PtNewFilenamesGroupBox::showHideGroupBoxWidgets(int n) {
  for (int i = 0; i < kRows; ++i)
    mGroupBoxWidgets[static_cast<std::size_t>(i)]->setVisible(i < n);
  mVisibleCount = n;
}

// Acts on the buttons of hidden rows as well, so a row shown later already has the right state.
void PtNewFilenamesGroupBox::enableDisableButtonArray(std::vector<PtIndexedPushButton*>& buttons,
                                                      bool disable) {
  for (PtIndexedPushButton* b : buttons)
    b->setDisabled(disable);
}

void PtNewFilenamesGroupBox::fixUpWidgetIDs() {
  for (int i = 0; i < kRows; ++i)
    mWidgetStates[static_cast<std::size_t>(i)].id = i;
}

// Finds the row by state.id, not by the place in mWidgetStates. After a shift fixUpWidgetIDs must
// therefore run first, or a rule would land in its old row.
void PtNewFilenamesGroupBox::functModifyBatchRenameWidget(const PtBatchRenameWidgetState& state) {
  if (state.id >= 0 && state.id < kRows)
    mRenameWidgets[static_cast<std::size_t>(state.id)]->setBatchRenameWidgetState(state);
}

void PtNewFilenamesGroupBox::adjustDialog() {
  if (auto* w = qobject_cast<QWidget*>(mDialog))
    w->adjustSize();
}

void PtNewFilenamesGroupBox::showOneWidget() {
  const int c = mVisibleCount;
  if (c == kRows)
    return;
  mWidgetStates[static_cast<std::size_t>(c)] = defaultTextRule(c);
  // Fills the row before it is shown: a hidden row can still display a rule that has since moved
  // up the list.
  functModifyBatchRenameWidget(mWidgetStates[static_cast<std::size_t>(c)]);
  mGroupBoxWidgets[static_cast<std::size_t>(c)]->show();
  mData->insertNewComponentAtEnd(mWidgetStates[static_cast<std::size_t>(c)]);
  mVisibleCount = c + 1;
  if (mVisibleCount == kRows)
    enableDisableButtonArray(mPlusButtons, true);
}

void PtNewFilenamesGroupBox::hideLastWidget() {
  if (mVisibleCount == 0)
    return;
  mGroupBoxWidgets[static_cast<std::size_t>(mVisibleCount - 1)]->hide();
  adjustDialog();
  --mVisibleCount;
  // One rule must remain, so "-" is switched off at a single row; slotHandleMinusClicked refuses
  // that case too.
  if (mVisibleCount == 1)
    enableDisableButtonArray(mMinusButtons, true);
}

void PtNewFilenamesGroupBox::slotHandlePlusClicked(int index) {
  const int a = index + 1, c = mVisibleCount;
  if (a > 9 || c > 9 || c < a)
    return;
  if (c == 1)
    enableDisableButtonArray(mMinusButtons, false);
  if (a == c) {
    showOneWidget();
  } else {
    // Brings the unused state at c to place a, just below the clicked row, and moves a to c - 1
    // down by one. With 4 rows and "+" on row 1, a is 2: states 0 1 2 3 4 become 0 1 4 2 3, and
    // place 2 then gets a default rule. c is at most 9 here, so c + 1 stays within the ten states.
    std::rotate(mWidgetStates.begin() + a, mWidgetStates.begin() + c,
                mWidgetStates.begin() + c + 1);
    mWidgetStates[static_cast<std::size_t>(a)] = defaultTextRule(a);
    fixUpWidgetIDs();
    mVisibleCount = c + 1;
    if (mVisibleCount == kRows)
      enableDisableButtonArray(mPlusButtons, true);
    for (int i = a; i <= c; ++i)
      functModifyBatchRenameWidget(mWidgetStates[static_cast<std::size_t>(i)]);
    mData->insertNewComponentBefore(a, defaultTextRule(a));
    mGroupBoxWidgets[static_cast<std::size_t>(c)]->show();
  }
  syncUpRenameComponentsAndUpdatePreview();
}

void PtNewFilenamesGroupBox::slotHandleMinusClicked(int index) {
  const int c = mVisibleCount;
  if (index < 0 || index > 9 || c == 1 || index >= c)
    return;
  if (c == kRows)
    enableDisableButtonArray(mPlusButtons, false);
  mWidgetStates[static_cast<std::size_t>(index)] = defaultTextRule(index);
  functModifyBatchRenameWidget(mWidgetStates[static_cast<std::size_t>(index)]);
  mData->deleteRenameComponentAt(index);
  if (index == c - 1) {
    hideLastWidget();
  } else {
    // The reverse shift: with 4 rows and "-" on row 1, states 0 1 2 3 become 0 2 3 1. The removed
    // one ends at place 3, which is reset and its row hidden; rows 1 and 2 are then refilled from
    // their new states.
    std::rotate(mWidgetStates.begin() + index, mWidgetStates.begin() + index + 1,
                mWidgetStates.begin() + c);
    mWidgetStates[static_cast<std::size_t>(c - 1)] = defaultTextRule(c - 1);
    fixUpWidgetIDs();
    hideLastWidget();
    for (int i = index; i <= c - 2; ++i)
      functModifyBatchRenameWidget(mWidgetStates[static_cast<std::size_t>(i)]);
  }
  syncUpRenameComponentsAndUpdatePreview();
}

void PtNewFilenamesGroupBox::slotBatchRenameWidgetStateChanged(PtBatchRenameWidgetState* state) {
  if (!state || state->id < 0 || state->id > 9)
    return;
  mWidgetStates[static_cast<std::size_t>(state->id)] = *state;
  // An edit moves no rule, so one entry is changed in place and the full rewrite is not needed.
  mData->modifyRenameComponentAt(state->id, *state);
  updatePreview();
}

// Copies the visible states over the data whatever the insert or delete before it left there, so
// mVisibleCount must already hold the new count.
void PtNewFilenamesGroupBox::syncUpRenameComponentsAndUpdatePreview() {
  mData->rules.assign(mWidgetStates.begin(), mWidgetStates.begin() + mVisibleCount);
  updatePreview();
}

void PtNewFilenamesGroupBox::updatePreview() {
  PtBatchRenameHost* host = PtBatchRenameHost::current();
  PtPreviewMediaInfo* item = host ? host->batchRenamePreviewItem() : nullptr;
  if (!item)
    return;
  emit signalPreviewData(item->getCurrentFileName(), getNewFileName(item));
  // Gives back the reference obtained from the host. It comes after the emit, whose arguments
  // still read the item; the early return above has nothing to release.
  item->DecrRefCount();
}

QString PtNewFilenamesGroupBox::getNewFileName(PtPreviewMediaInfo* item) const {
  return getNewFileName(*mData, item, 0);
}

void PtNewFilenamesGroupBox::userClickedOnOk() {
  if (PtBatchRenameHost* host = PtBatchRenameHost::current())
    host->setBatchRenameAccepted(true);
}

// Only the flag marks the cancel: edits went into the rule data as they were made and are not
// taken back here.
void PtNewFilenamesGroupBox::userClickedOnCancel() {
  if (PtBatchRenameHost* host = PtBatchRenameHost::current())
    host->setBatchRenameAccepted(false);
}
