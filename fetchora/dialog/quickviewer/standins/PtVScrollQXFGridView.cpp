// PtVScrollQXFGridView.cpp - STAND-IN download grid: an icon list with check boxes over the preview
// model.
#include "fetchora/dialog/quickviewer/standins/PtVScrollQXFGridView.h"

#include "fetchora/dialog/PtPreviewMediaInfo.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/shell/IPtController.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

// Shows the preview model's media as an icon list whose check boxes mark items for download, apart
// from the highlighted selection. An item stores its media id under kIdRole, and its name,
// thumbnail and check mark are read from the model through that id on every fill or refresh. A
// changed check box reaches the outside through onItemChanged, while bulk fills raise mFilling so
// that they send no check signals.
inline namespace PtQuickViewerStandIns {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}

PtVScrollQXFGridView::PtVScrollQXFGridView(QWidget* parent, IPtModel* model)
    : QListWidget(parent), mModel(model) {
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(true);
  setSpacing(6);
  setThumbnailSize(mThumbSize);
  connect(this, &QListWidget::itemChanged, this, &PtVScrollQXFGridView::onItemChanged);
  connect(this, &QListWidget::itemSelectionChanged, this,
          [this] { emit signalSelectionChanged(!selectedItems().isEmpty()); });
}

// Sizes below 16 are raised to 16, and icons keep a 4:3 shape inside a larger cell that leaves
// room for the name. The default of 160 gives icons of 160 x 120 in cells of 184 x 164.
void PtVScrollQXFGridView::setThumbnailSize(int pixels) {
  mThumbSize = pixels < 16 ? 16 : pixels;
  setIconSize(QSize(mThumbSize, mThumbSize * 3 / 4));
  setGridSize(QSize(mThumbSize + 24, mThumbSize * 3 / 4 + 44));
}

// Callers raise mFilling first, because each setter here can fire itemChanged. An id the model
// does not know leaves the item as it was.
void PtVScrollQXFGridView::fillItem(QListWidgetItem* item) {
  const unsigned long id = item->data(kIdRole).toULongLong();
  auto* info =
      mModel ? static_cast<PtPreviewMediaInfo*>(mModel->getModelMediaInfoPtr(id)) : nullptr;
  if (!info)
    return;
  item->setText(info->currentFileName());
  PtPixmap thumb;
  if (info->getThumbnailPixmap(thumb) && !thumb.convertToQPixmap().isNull())
    item->setIcon(QIcon(thumb.convertToQPixmap()));
  item->setCheckState(info->getIsCheckedForImport() ? Qt::Checked : Qt::Unchecked);
  // Gives back the reference that came with the pointer; the early return above has none to give
  // back.
  info->DecrRefCount();
}

void PtVScrollQXFGridView::reloadGrid(const PtModelMediaIdList& list,
                                      const std::vector<unsigned int>& groupEnds, bool) {
  // Mutes itemChanged only. The selection signal does not look at this flag, so clearing a
  // highlighted grid can still report an empty selection.
  mFilling = true;
  clear();
  mGroupEnds = groupEnds;
  for (unsigned int i = 0; i < list.size(); ++i) {
    auto* item = new QListWidgetItem(this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(kIdRole, QVariant::fromValue<qulonglong>(list[i]));
    // An item without a check state draws no box, and fillItem sets none when the model has no
    // entry for the id.
    item->setCheckState(Qt::Unchecked);
    fillItem(item);
  }
  mFilling = false;
  viewport()->update();
}

void PtVScrollQXFGridView::clearView() {
  mFilling = true;
  clear();
  mGroupEnds.clear();
  mFilling = false;
  viewport()->update();
}

// Positions {1, 3} check rows 0 and 2; a position of 0 or past the end is skipped. No check
// signals go out, so the caller has to update whatever depends on them.
void PtVScrollQXFGridView::setAlternateSelection(const std::vector<unsigned int>& positions) {
  mFilling = true;
  for (int i = 0; i < count(); ++i)
    item(i)->setCheckState(Qt::Unchecked);
  for (unsigned int p : positions)
    if (p >= 1 && p <= static_cast<unsigned int>(count()))
      item(static_cast<int>(p - 1))->setCheckState(Qt::Checked);
  mFilling = false;
}

void PtVScrollQXFGridView::getAlternateSelection(PtModelMediaIdList& out) const {
  out.clear();
  for (int i = 0; i < count(); ++i)
    if (item(i)->checkState() == Qt::Checked)
      out.push_back(static_cast<unsigned long>(item(i)->data(kIdRole).toULongLong()));
}

void PtVScrollQXFGridView::getSelection(PtModelMediaIdList& out) const {
  out.clear();
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected())
      out.push_back(static_cast<unsigned long>(item(i)->data(kIdRole).toULongLong()));
}

void PtVScrollQXFGridView::getMediaList(PtModelMediaIdList& out) const {
  out.clear();
  for (int i = 0; i < count(); ++i)
    out.push_back(static_cast<unsigned long>(item(i)->data(kIdRole).toULongLong()));
}

// mFilling stays down here, so each item whose check really changes sends its signals: with 2 of 5
// already checked, three items report.
void PtVScrollQXFGridView::selectAllAndCheck() {
  selectAll();
  for (int i = 0; i < count(); ++i)
    item(i)->setCheckState(Qt::Checked);
}

void PtVScrollQXFGridView::clearAllAndUncheck() {
  clearSelection();
  for (int i = 0; i < count(); ++i)
    item(i)->setCheckState(Qt::Unchecked);
}

void PtVScrollQXFGridView::checkSelected(bool on) {
  for (QListWidgetItem* it : selectedItems())
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The model's check marks replace those on screen, so a check that was not passed on to the model
// is lost here.
void PtVScrollQXFGridView::refreshAll() {
  mFilling = true;
  for (int i = 0; i < count(); ++i)
    fillItem(item(i));
  mFilling = false;
  viewport()->update();
}

void PtVScrollQXFGridView::onItemChanged(QListWidgetItem* item) {
  if (mFilling)
    return;
  const unsigned long id = static_cast<unsigned long>(item->data(kIdRole).toULongLong());
  // The signal with the id goes first, so directly connected listeners have handled the single
  // item before the general one arrives.
  emit signalDualCheckBoxSelectionChangedForMediaId(id, item->checkState() == Qt::Checked);
  emit signalDualCheckBoxSelectionChanged();
}

void PtVScrollQXFGridView::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (count() == 0 && !mWatermark.isEmpty()) {
    // The base class has painted by now, so the text lies on top. Item views draw on their
    // viewport, so the painter must open on it and not on the widget.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
               mWatermark);
  }
}

void PtVScrollQXFGridView::contextMenuEvent(QContextMenuEvent* event) {
  if (!mMenuBuilder)
    return;
  QMenu menu(this);
  mMenuBuilder(&menu);
  // An empty menu is not opened. exec() returns once the menu is closed, so the menu can live on
  // the stack.
  if (!menu.isEmpty())
    menu.exec(event->globalPos());
}

} // namespace PtQuickViewerStandIns
