// PtSelectMobileFolderDialog.cpp - the folder tree of a mobile device, its checks, restore on
// Cancel and stored text.
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"

#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtOkCancelPair.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shows the folders of a device as a tree of check boxes, gives back the earlier checks on Cancel
// and turns the tree into text. Sub-folder records come in through addChildrenFolders, whose items
// take over the records' media references. A check change passes from setData to stateChange and
// on to the folders below, ruled by one static flag that all items share. reject relies on the
// list that exec makes before the dialog opens. PtSelectMobileFolderPersist reads the tree depth
// first and merges its text into the setting.
QString RecordName(const CPropMediaItem& record) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(record.itemName),
                            QuixTextLength(record.itemName));
}

} // namespace

//===-- PtListView -------------------------------------------------------------------===//

PtListView::PtListView(QWidget* parent, const char* name) : QTreeWidget(parent) {
  setObjectName(QString::fromLatin1(name));
}

void PtListView::updateItems() {
  updateGeometries();
  viewport()->update();
  update();
}

//===-- PtMobileFolderListItem ------------------------------------------------------===//

bool PtMobileFolderListItem::mbCopyParentStateChangeToChildren = true;

PtMobileFolderListItem::PtMobileFolderListItem(QTreeWidget* tree, const QString& name,
                                               const CPropMediaItem& record)
    : QTreeWidgetItem(tree), mRecord(record) {
  init(name);
  setCheckState(0, Qt::Unchecked);
}

PtMobileFolderListItem::PtMobileFolderListItem(PtMobileFolderListItem* parent, const QString& name,
                                               const CPropMediaItem& record)
    : QTreeWidgetItem(parent), mRecord(record) {
  init(name);
  setCheckState(0, parent && parent->isOn() ? Qt::Checked : Qt::Unchecked);
}

void PtMobileFolderListItem::init(const QString& name) {
  setText(0, name);
  setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  // The arrow shows while the folder has no child items, so the user can open it and itemExpanded
  // can ask for the sub-folders.
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

PtMobileFolderListItem::~PtMobileFolderListItem() {
  if (mRecord.mediaItem)
    mRecord.mediaItem->Release();
}

void PtMobileFolderListItem::setData(int column, int role, const QVariant& value) {
  const bool checkChange = column == 0 && role == Qt::CheckStateRole;
  // Read before the base call, as the old state is gone afterwards. Only a real change is passed
  // on: setOn(true) on a folder already checked leaves unchecked folders below it alone.
  const Qt::CheckState before = checkState(0);
  QTreeWidgetItem::setData(column, role, value);
  if (checkChange && data(0, Qt::CheckStateRole).isValid() && checkState(0) != before)
    stateChange(checkState(0) == Qt::Checked);
}

void PtMobileFolderListItem::stateChange(bool on) {
  // setChildrenState writes each child through setData, which leads back here. With the flag off
  // that inner call ends at once, and the recursion of setChildrenState alone covers the deeper
  // levels.
  if (!mbCopyParentStateChangeToChildren)
    return;
  mbCopyParentStateChangeToChildren = false;
  setChildrenState(this, on);
  mbCopyParentStateChangeToChildren = true;
}

void PtMobileFolderListItem::setChildrenState(QTreeWidgetItem* folder, bool on) {
  for (int i = 0; i < folder->childCount(); ++i) {
    QTreeWidgetItem* child = folder->child(i);
    child->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // Goes down even when the child already had the wanted state, since folders below it may
    // differ.
    if (child->childCount() > 0)
      setChildrenState(child, on);
  }
}

//===-- PtSelectMobileFolderDialog -------------------------------------------------===//

PtSelectMobileFolderDialog::PtSelectMobileFolderDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("select_folder_dialog"));
  setModal(true);
  setWindowIcon(QIcon());
  setWindowTitle(PtZString::getZString(
      QStringLiteral("$$$/PtSelectMobileFolderDialog/Caption=Select Folders")));

  mTree = new PtListView(this, "selectfolders.listview");
  mTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  mTree->setMinimumSize(300, 250);
  mTree->setColumnCount(1);
  mTree->setHeaderLabels(
      {PtZString::getZString(QStringLiteral("$$$/PtSelectMobileFolderDialog/Name=Name"))});
  mTree->setIndentation(20);
  mTree->setRootIsDecorated(true);
  mTree->setSortingEnabled(false);
  mTree->header()->setSortIndicatorShown(false);
  connect(mTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    emit signalFolderExpanded(item);
    slotOnCollapseExpand();
  });
  connect(mTree, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem*) { slotOnCollapseExpand(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 15, 15);
  layout->setSpacing(6);
  mMessage = new QLabel(
      PtZString::getZString(QStringLiteral(
          "$$$/PtSelectMobileFolderDialog/SelectFoldersMessage=Select Folders to View Media")),
      this);
  mMessage->setObjectName(QStringLiteral("selectfolders.message"));
  layout->addWidget(mMessage);
  layout->addWidget(mTree);
  auto* pair = new PtOkCancelPair(this, layout, true, true, false, "selectfolders.okcancelpair");
  connect(pair->mOkButton, &QPushButton::clicked, this, &PtSelectMobileFolderDialog::accept);
  connect(pair->mCancelButton, &QPushButton::clicked, this, &PtSelectMobileFolderDialog::reject);
}

PtMobileFolderListItem* PtSelectMobileFolderDialog::topFolder() const {
  return mTree->topLevelItemCount() > 0
             ? static_cast<PtMobileFolderListItem*>(mTree->topLevelItem(0))
             : nullptr;
}

void PtSelectMobileFolderDialog::rememberUncheckedFolders() {
  // The list holds bare item pointers, so entries of an earlier run are dropped, and no listed
  // item may be deleted before reject has used it.
  mUncheckedAtOpening.clear();
  PtMobileFolderListItem* top = topFolder();
  if (!top)
    return;
  // Depth first, each folder before the folders below it.
  std::vector<PtMobileFolderListItem*> pending{top};
  while (!pending.empty()) {
    PtMobileFolderListItem* folder = pending.back();
    pending.pop_back();
    if (!folder->isOn())
      mUncheckedAtOpening.emplace_back(folder, folder->fetched());
    // Pushed last to first because the stack hands out the newest entry: for children A and B the
    // pushes are B, A, and A is visited first.
    for (int i = folder->childCount() - 1; i >= 0; --i)
      pending.push_back(static_cast<PtMobileFolderListItem*>(folder->child(i)));
  }
}

int PtSelectMobileFolderDialog::exec() {
  // Only exec takes this snapshot. If the dialog were first shown by show or open, reject would
  // find an empty list and leave every folder checked.
  rememberUncheckedFolders();
  return QDialog::exec();
}

void PtSelectMobileFolderDialog::accept() {
  bool any = false;
  if (PtMobileFolderListItem* top = topFolder()) {
    std::vector<QTreeWidgetItem*> pending{top};
    // Stops at the first checked folder at any depth, so one checked sub-folder under an unchecked
    // top is enough. Without a top folder nothing counts as checked and the warning appears.
    while (!pending.empty() && !any) {
      QTreeWidgetItem* folder = pending.back();
      pending.pop_back();
      any = folder->checkState(0) == Qt::Checked;
      for (int i = 0; i < folder->childCount(); ++i)
        pending.push_back(folder->child(i));
    }
  }
  if (any) {
    QDialog::accept();
    return;
  }
  PtMessageBox::warning(
      this,
      PtZString::getZString(
          QStringLiteral("$$$/PtSelectMobileFolderDialog/SelectFolderCaption=Select a Folder")),
      PtZString::getZString(QStringLiteral(
          "$$$/PtSelectMobileFolderDialog/SelectFolderMessg=Atleast one folder "
          "selection is required to get files from device. Please select a folder.")),
      PtZString::getOKString(), QString(), QString(), 0, 0);
}

void PtSelectMobileFolderDialog::reject() {
  if (PtMobileFolderListItem* top = topFolder()) {
    // Copying downwards needs a change of state. With the top already checked, setOn(true) alone
    // would do nothing and a sub-folder unchecked by the user would stay so; switching off first
    // makes the next call a change in every case.
    top->setOn(false);
    top->setOn(true); // checks every folder of the tree
    for (const auto& [folder, fetchedThen] : mUncheckedAtOpening) {
      if (fetchedThen) {
        // Its sub-folders were there at opening and are restored one by one.
        PtMobileFolderListItem::mbCopyParentStateChangeToChildren = false;
        // Only this folder is switched off. If A was unchecked and its child B checked at opening,
        // the list holds A but not B; copying A's state down would uncheck B as well.
        folder->setOn(false);
        PtMobileFolderListItem::mbCopyParentStateChangeToChildren = true;
      } else {
        // Sub-folders fetched since take their parent's state.
        folder->setOn(false);
      }
    }
  }
  QDialog::reject();
}

void PtSelectMobileFolderDialog::addChildrenFolders(PtMobileFolderListItem* folder,
                                                    std::vector<CPropMediaItem>& subfolders) {
  if (!folder)
    return;
  if (subfolders.empty()) {
    folder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    mTree->viewport()->update();
    return;
  }
  for (CPropMediaItem& record : subfolders) {
    new PtMobileFolderListItem(folder, RecordName(record), record);
    // The item holds a plain copy of the record and its destructor releases the media item, so the
    // single reference must leave the vector or it could be released twice.
    record.mediaItem = nullptr;
  }
  folder->setExpanded(true);
  QTimer::singleShot(0, this, &PtSelectMobileFolderDialog::slotOnCollapseExpand);
}

void PtSelectMobileFolderDialog::getSelectedSubfolders(
    std::vector<std::pair<CPropMediaItem, bool>>& out, bool& topOn) {
  PtMobileFolderListItem* top = topFolder();
  // The top folder is reported through topOn alone and is not appended to out, which is not
  // cleared here either.
  topOn = top && top->isOn();
  if (!top || top->childCount() == 0)
    return;
  // A lambda cannot name itself, so it is handed to itself as self. Sub-folders come before their
  // parent: a checked, fetched DCIM with a checked child Camera gives Camera, then DCIM.
  const auto collect = [&out](auto& self, PtMobileFolderListItem* folder) -> void {
    for (int i = 0; i < folder->childCount(); ++i) {
      auto* sub = static_cast<PtMobileFolderListItem*>(folder->child(i));
      if (sub->fetched() && sub->childCount() > 0)
        self(self, sub);
      if (sub->isOn()) {
        CPropMediaItem copy = sub->record();
        // The copy shares the item's pointer; the added reference keeps the media item alive after
        // the tree is gone, and the receiver has to release it.
        if (copy.mediaItem)
          copy.mediaItem->AddRef();
        out.emplace_back(copy, sub->fetched());
      }
    }
  };
  collect(collect, top);
}

void PtSelectMobileFolderDialog::slotOnCollapseExpand() { mTree->updateItems(); }

//===-- PtSelectMobileFolderPersist ------------------------------------------------===//

PtSelectMobileFolderPersist::PtSelectMobileFolderPersist(PtSelectMobileFolderDialog& chooser)
    : mTree(chooser.getListView()), mFirst(chooser.topFolder()) {}

QString PtSelectMobileFolderPersist::field(const QString& text) {
  QString out = text;
  for (QChar c : {QLatin1Char('?'), QLatin1Char(','), QLatin1Char('|'), QLatin1Char('^')})
    out.replace(c, QLatin1Char('_'));
  return out;
}

// Depth 1, checked, not fetched and the name "DCIM" with a leading bar give "|1^Y^N^DCIM".
QString PtSelectMobileFolderPersist::getEntryString(COneMobileFolderEntry& entry, bool leadingBar) {
  QString text = leadingBar ? QStringLiteral("|") : QString();
  text += QString::number(entry.mDepth);
  text += entry.mChecked ? QStringLiteral("^Y") : QStringLiteral("^N");
  text += entry.mFetched ? QStringLiteral("^Y^") : QStringLiteral("^N^");
  text += field(entry.mName);
  return text;
}

// Writes first and the siblings after it, each followed at once by its own sub-tree. A checked,
// fetched top "Phone" with one unchecked, unfetched child "DCIM" gives "0^Y^Y^Phone|1^N^N^DCIM".
void PtSelectMobileFolderPersist::buildList(unsigned int depth, PtMobileFolderListItem* first) {
  QTreeWidgetItem* parent = first->parent();
  const int count = parent ? parent->childCount() : mTree->topLevelItemCount();
  const int start = parent ? parent->indexOfChild(first) : mTree->indexOfTopLevelItem(first);
  for (int i = start; i < count; ++i) {
    auto* folder =
        static_cast<PtMobileFolderListItem*>(parent ? parent->child(i) : mTree->topLevelItem(i));
    COneMobileFolderEntry entry;
    entry.mDepth = static_cast<int>(depth);
    entry.mChecked = folder->isOn();
    entry.mFetched = folder->fetched();
    entry.mName = folder->text(0);
    mText += getEntryString(entry, !mText.isEmpty() || depth > 0);
    if (folder->childCount() > 0)
      buildList(depth + 1, static_cast<PtMobileFolderListItem*>(folder->child(0)));
  }
}

QString PtSelectMobileFolderPersist::getString() {
  mText.clear();
  if (mFirst)
    buildList(0, mFirst);
  return mText;
}

QString PtSelectMobileFolderPersist::setEntryForThisDevice(const QString& treeText,
                                                           const QString& deviceId,
                                                           const QString& setting) {
  qDebug().noquote() << QStringLiteral("%1\n%2\n").arg(setting, treeText);
  // Stored identifiers have been through field, so the comparison needs the same form: "A?1" is
  // looked up as "A_1". treeText is not passed through it, because its "|" and "^" are structure;
  // the names inside must already be replaced.
  const QString id = field(deviceId);
  const QString record = id + QLatin1Char(',') + treeText;
  QStringList records = setting.split(QLatin1Char('?'), Qt::SkipEmptyParts);
  for (QString& existing : records) {
    const QStringList parts = existing.split(QLatin1Char(','));
    // For device B and tree text z, "A,x?B,y" becomes "A,x?B,z", so the order is kept. A part
    // without a comma is not matched and stays as it is.
    if (parts.size() >= 2 && parts.at(0) == id) {
      existing = record;
      return records.join(QLatin1Char('?'));
    }
  }
  records.append(record);
  return records.join(QLatin1Char('?'));
}
