// PtAlbumListView.cpp - the album picker's tree.
#include "fetchora/dialog/albums/PtAlbumListView.h"

#include "fetchora/dialog/albums/PtTagInfo.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// Shows a catalogue of album groups and albums as a tree and lets the user add, rename and delete
// albums of their own, which carry id -1. The constructor reads the whole catalogue through the
// ICollection interface and lets go of it; albums kept in a process-wide list are added to their
// groups. Selection changes meet in currentTagSelected, which updates mCurrentSelection and sends
// the signals. Naming runs from startEditing through closeEditor to okRename or cancelRename, with
// mEditing holding selection reports back until it ends. Steps that must wait for Qt to finish an
// event use zero timers.
QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

QString DefaultAlbumName() { return Z("$$$/Fetchora/Album/Default=New Album"); }

constexpr int kNameUnits = kQuixDescriptionUnits;
constexpr int kMaxNameLength = 63;

bool IsJapanese() { return LocaleSettings::mCurrentLocale == 2; }

// A null pointer stays null through the cast, so callers can test the result. The cast relies on
// the tree holding nothing but PtAlbumListViewItem.
PtAlbumListViewItem* AsAlbumItem(QTreeWidgetItem* item) {
  return static_cast<PtAlbumListViewItem*>(item);
}

} // namespace

//===-- PtAlbumListViewItem -------------------------------------------------===//

QMap<QString, int> PtAlbumListViewItem::msAlbumViewPosMap;
// 1 sorts by name, other values by position. It is static, so the picker built last decides for
// the items of every picker.
int PtAlbumListViewItem::msSorting = 1;

PtAlbumListViewItem::PtAlbumListViewItem(QTreeWidget* view, int id, const QString& name,
                                         bool isAlbum)
    : QTreeWidgetItem(view) {
  initAlbumItem(id, name, isAlbum);
  mPosition = 1;
  mChildCounter = 0;
  msAlbumViewPosMap[getCanonicalRepresentation()] = 1;
}

PtAlbumListViewItem::PtAlbumListViewItem(PtAlbumListViewItem* parent, int id, const QString& name,
                                         bool isAlbum)
    : QTreeWidgetItem(parent) {
  initAlbumItem(id, name, isAlbum);
  assignPosition();
}

void PtAlbumListViewItem::initAlbumItem(int id, const QString& name, bool isAlbum) {
  // In Japanese a catalogue name carries its reading after a '%'.
  const QString shown = IsJapanese() ? name.split(QLatin1Char('%')).first() : name;
  mIdName = qMakePair(id, shown);
  mIsAlbum = isAlbum;
  setText(0, shown);
  setChildIndicatorPolicy(isAlbum ? QTreeWidgetItem::DontShowIndicator
                                  : QTreeWidgetItem::ShowIndicator);
  setFlags(flags() & ~Qt::ItemIsEditable);
}

void PtAlbumListViewItem::assignPosition() {
  auto* parentItem = AsAlbumItem(parent());
  if (!parentItem)
    return;
  const QString key = getCanonicalRepresentation();
  // 0 stands for no remembered position, whether the key is missing or was reset to 0, as
  // createNewAlbum does.
  const int remembered = msAlbumViewPosMap.value(key, 0);
  if (remembered != 0)
    mPosition = remembered;
  else
    mPosition = parentItem->mIsAlbum ? 0 : ++parentItem->mChildCounter;
  msAlbumViewPosMap[key] = mPosition;
  // Keeps later numbers clear of remembered ones: with the counter at 2, an item remembered at 5
  // raises it to 5 and the next new one gets 6.
  parentItem->mChildCounter = std::max(parentItem->mChildCounter, mPosition);
}

void PtAlbumListViewItem::setName(const QString& name) {
  mIdName.second = name;
  setText(0, name);
}

QString PtAlbumListViewItem::key(int column) const {
  if (column != 0 || msSorting != 1)
    return QString();
  // The prefix puts albums ahead of groups whatever their names: "AlbumZoo" sorts before
  // "GroupAnts".
  return (mIsAlbum ? QStringLiteral("Album") : QStringLiteral("Group")) + name();
}

int PtAlbumListViewItem::compare(const QTreeWidgetItem* other) const {
  const auto* that = dynamic_cast<const PtAlbumListViewItem*>(other);
  if (!that)
    return -1;
  if (msSorting == 1)
    return QString::localeAwareCompare(key(0), that->key(0));
  if (mIsAlbum == that->mIsAlbum)
    return mPosition - that->mPosition;
  return QString::compare(natureSpecificString(), that->natureSpecificString());
}

bool PtAlbumListViewItem::operator<(const QTreeWidgetItem& other) const {
  return compare(&other) < 0;
}

// An album "Trip" in group 7 gives "7|Trip"; a top-level item uses -1. Two items of the same name
// in one group share one remembered position.
QString PtAlbumListViewItem::getCanonicalRepresentation() const {
  return QString::number(parentId()) + QLatin1Char('|') + name();
}

int PtAlbumListViewItem::parentId() const {
  const auto* parentItem = AsAlbumItem(parent());
  return parentItem ? parentItem->id() : -1;
}

//===-- The in-place editor -------------------------------------------------===//

// Hands every in-place editor to the tree, whose filter limits its length.
class PtAlbumListView::Delegate : public QStyledItemDelegate {
public:
  explicit Delegate(PtAlbumListView* view) : QStyledItemDelegate(view), mView(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->installEventFilter(mView);
      mView->mEditor = line;
    }
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::setEditorData(editor, index);
    // With everything selected, the first typed character replaces the offered name. The selection
    // is also what makes eventFilter put off the length limit.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      line->selectAll();
  }

private:
  PtAlbumListView* mView;
};

//===-- The creation list ---------------------------------------------------===//

std::vector<CPropTagInfo>& PtAlbumListView::getUserCreations() {
  // One list for all pickers, made at first use and living until the program ends, so the user's
  // albums outlast the picker they were made in.
  static std::vector<CPropTagInfo> msUserCreations;
  return msUserCreations;
}

bool PtAlbumListView::isPresent(const CPropTagInfo& record) {
  const auto& list = getUserCreations();
  return std::any_of(list.begin(), list.end(),
                     [&](const CPropTagInfo& r) { return PtTagInfo::equal(r, record); });
}

void PtAlbumListView::addToCreations(const CPropTagInfo& record) {
  if (PtTagInfo::isUserCreation(record))
    getUserCreations().push_back(PtTagInfo::copy(record));
}

void PtAlbumListView::removeEntryFromCreations(const CPropTagInfo& record) {
  auto& list = getUserCreations();
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const CPropTagInfo& r) { return PtTagInfo::equal(r, record); });
  if (it != list.end())
    list.erase(it);
}

bool PtAlbumListView::predIsUserCreation(const CPropTagInfo& record) const {
  return PtTagInfo::isUserCreation(record);
}

//===-- Construction --------------------------------------------------------===//

PtAlbumListView::PtAlbumListView(const CPropTagInfo& remembered, ICollection* root,
                                 QWidget* parent, const char* name, unsigned /*flags*/)
    : QTreeWidget(parent), mCurrentSelection(PtTagInfo::empty()), mRoot(root),
      mRemembered(PtTagInfo::copy(remembered)) {
  setObjectName(QString::fromLatin1(name ? name : ""));
  initAlbumView();

  // An id other than -1 names an album of the catalogue, found by id while reading. With no id but
  // a name, the album is made anew under the group whose id is value2. The flags must be set
  // before populateAlbumListView runs, which acts on them.
  if (mRemembered.value1 != -1)
    mSelectById = true;
  else if (mRemembered.tagName[0] != 0)
    mRecreateRemembered = true;

  populateAlbumListView();
  sortItems(0, Qt::AscendingOrder);

  if (mItemToSelect)
    QTimer::singleShot(0, this, &PtAlbumListView::setCurrentSelectionItemInitial);

  connect(this, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { currentTagSelected(item); });
  // With an item to select, the expansion slots are connected only after its ancestors have been
  // opened, since onAlbumGroupExpanded would otherwise move the selection to an opened group.
  if (!mItemToSelect)
    connectExpansion();
  connect(this, &QTreeWidget::itemSelectionChanged, this,
          [this] { currentTagSelected(selectedItems().value(0)); });
}

PtAlbumListView::~PtAlbumListView() {
  // The base's clean-up changes the selection; nobody may hear of it.
  blockSignals(true);
  if (mRoot)
    mRoot->Release();
}

void PtAlbumListView::initAlbumView() {
  setColumnCount(1);
  setHeaderLabels({Z("$$$/Fetchora/AlbumView/ColumnLabel=Album Name")});
  setSelectionMode(QAbstractItemView::SingleSelection);
  bool byName = true;
  if (mRoot)
    mRoot->getSortByName(byName);
  PtAlbumListViewItem::msSorting = byName ? 1 : 0;
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  setRootIsDecorated(true);
  setIndentation(20);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(300, 250);
  setColumnWidth(0, 298);
  header()->setSectionsClickable(false);
  header()->setSortIndicatorShown(false);
  // Clicks and keys open no editor by themselves; naming starts only where the code calls
  // editItem.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new Delegate(this));
}

void PtAlbumListView::connectExpansion() {
  connect(this, &QTreeWidget::itemExpanded, this, &PtAlbumListView::onAlbumGroupExpanded,
          Qt::UniqueConnection);
  connect(this, &QTreeWidget::itemCollapsed, this, &PtAlbumListView::onAlbumGroupCollapsed,
          Qt::UniqueConnection);
}

//===-- Reading the catalogue -----------------------------------------------===//

void PtAlbumListView::populateAlbumListView() {
  if (!mRoot)
    return;
  // mRoot goes in by reference. When the root cannot be read or has nothing below it, it is
  // released and set to null there, and the queue part is skipped.
  PtAlbumListViewItem* rootItem = createItemFromInterface(mRoot, nullptr);
  if (rootItem) {
    mRootItem = rootItem;
    mHasRootItem = true;
    if (!mItemToSelect)
      mItemToSelect = rootItem;
  }
  if (mRoot) {
    Queue queue;
    // Breadth first, so a node's item exists before its children are made. Each queued node
    // carries one reference, apart from mRoot, whose reference belongs to the member and is given
    // up at the end.
    queue.emplace_back(mRoot, rootItem);
    while (!queue.empty()) {
      ICollection* node = queue.front().first;
      PtAlbumListViewItem* item = queue.front().second;
      ICollectionIterator* iterator = nullptr;
      bool failed = node->getChildIterator(&iterator) != 0;
      if (!failed)
        failed = !populateParentCollection(iterator, queue, item);
      // One failing node ends the reading. The queued nodes, this one included, are released
      // except for the root; items made so far stay in the tree.
      if (failed) {
        for (const auto& entry : queue)
          if (entry.first != mRoot)
            entry.first->Release();
        if (iterator)
          iterator->Release();
        queue.clear();
        break;
      }
      // The user's albums come after the catalogue's own children. Groups without children do not
      // reach the queue and get theirs in createItemFromInterface, so no group is served twice.
      addChildrenToParent(item);
      iterator->Release();
      queue.pop_front();
      if (node != mRoot)
        node->Release();
    }
  }
  if (mRoot) {
    mRoot->Release();
    mRoot = nullptr;
  }
}

bool PtAlbumListView::populateParentCollection(ICollectionIterator* iterator, Queue& queue,
                                               PtAlbumListViewItem* parent) {
  if (!iterator)
    return false;
  iterator->reset();
  ICollection* child = nullptr;
  while (iterator->next(&child) == 0 && child) {
    PtAlbumListViewItem* item = createItemFromInterface(child, parent);
    // A child pointer still set means a group with children, and its reference passes to the
    // queue. Otherwise createItemFromInterface has released it and set it to null.
    if (item && child)
      queue.emplace_back(child, item);
    else if (child)
      child->Release();
    child = nullptr;
  }
  return true;
}

PtAlbumListViewItem* PtAlbumListView::createItemFromInterface(ICollection*& node,
                                                              PtAlbumListViewItem* parent) {
  uint16_t buffer[kNameUnits] = {};
  int32_t id = -1;
  // The size is passed in bytes, two per unit. If the name or id cannot be read, or the name is
  // empty, the node is dropped and nothing below it is read.
  if (node->getName(buffer, int32_t(sizeof buffer)) != 0 || node->getId(id) != 0 ||
      buffer[0] == 0) {
    node->Release();
    node = nullptr;
    return nullptr;
  }
  // A name that fills the buffer without its terminator is cut, not overrun.
  buffer[kNameUnits - 1] = 0;
  const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
  bool isGroup = false;
  node->isGroup(isGroup);

  auto* item = parent ? new PtAlbumListViewItem(parent, id, name, !isGroup)
                      : new PtAlbumListViewItem(this, id, name, !isGroup);
  bool hasChildren = false;
  if (isGroup) {
    node->hasChildren(hasChildren);
    if (mRecreateRemembered && id == mRemembered.value2) {
      auto* album = new PtAlbumListViewItem(item, -1, PtTagInfo::name(mRemembered), true);
      mItemToSelect = album;
    }
    if (!hasChildren)
      addChildrenToParent(item);
  } else if (mSelectById && id == mRemembered.value1) {
    mItemToSelect = item;
  }
  // Only a group with children is still needed for the queue; the null pointer tells the callers
  // that the reference is gone.
  if (!(isGroup && hasChildren)) {
    node->Release();
    node = nullptr;
  }
  return item;
}

void PtAlbumListView::addChildrenToParent(PtAlbumListViewItem* group) {
  if (!group || group->isAlbum())
    return;
  // A copy: the list does not change here, but items are made while reading.
  const std::vector<CPropTagInfo> list = getUserCreations();
  for (const CPropTagInfo& record : list)
    if (record.value2 == group->id())
      new PtAlbumListViewItem(group, record.value1, PtTagInfo::name(record), true);
}

//===-- Selection -----------------------------------------------------------===//

void PtAlbumListView::setCurrentSelectionItemInitial() {
  PtAlbumListViewItem* item = mItemToSelect;
  if (!item)
    return;
  std::vector<QTreeWidgetItem*> ancestors;
  for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
    ancestors.push_back(up);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    (*it)->setExpanded(true);
  setCurrentItem(item);
  if (item->isAlbum())
    mCurrentSelection = PtTagInfo::make(item->id(), item->name(), item->parentId());
  mItemToSelect = nullptr;
  connectExpansion();
}

PtAlbumListViewItem* PtAlbumListView::selectedAlbumItem() const {
  return AsAlbumItem(selectedItems().value(0));
}

// Puts an album of the user into the list when the selection leaves it, not when it is named. The
// checks keep out albums already listed and a selection bearing the root's name.
void PtAlbumListView::keepCurrentIfUserCreation() {
  if (predIsUserCreation(mCurrentSelection) && !isPresent(mCurrentSelection) &&
      (!mRootItem || PtTagInfo::name(mCurrentSelection) != mRootItem->name()))
    addToCreations(mCurrentSelection);
}

void PtAlbumListView::currentTagSelected(QTreeWidgetItem* listItem) {
  if (mEditing)
    return;
  if (!listItem) {
    if (!selectedItems().isEmpty())
      return;
    if (!mSwallowNeither)
      emit neitherClicked();
    mSwallowNeither = false;
    emit currentToolBarState(qMakePair(QString(), eSelectionNone));
    return;
  }
  mSwallowNeither = false;
  auto* item = AsAlbumItem(listItem);
  const CPropTagInfo next = PtTagInfo::make(item->id(), item->name(), item->parentId());
  // Must run before mCurrentSelection is overwritten, as it stores the old selection.
  if (item->name() != PtTagInfo::name(mCurrentSelection))
    keepCurrentIfUserCreation();
  mCurrentSelection = next;

  _t_CurrentSelection state;
  QString name = item->name();
  // Tested first because new albums are albums too. Id -1 gives eSelectionNewAlbum, an album with
  // id 12 eSelectionAlbum, a group below the root eSelectionGroup, and the root group
  // eSelectionNone with an empty name.
  if (item->id() == -1 && item != mRootItem)
    state = eSelectionNewAlbum;
  else if (item->isAlbum())
    state = eSelectionAlbum;
  else if (item != mRootItem)
    state = eSelectionGroup;
  else {
    state = eSelectionNone;
    name.clear();
  }

  if (item->isAlbum()) {
    emit AlbumSelected();
    emit currentSelectionChanged(mCurrentSelection);
  } else {
    emit AlbumGroupSelected();
  }
  // The navigation keys only move the selection onto a group and leave it closed; a selection made
  // by a click opens it.
  if (!mNavigationKey)
    QTimer::singleShot(0, this, &PtAlbumListView::openCurrentTagSelected);
  mNavigationKey = false;
  emit currentToolBarState(qMakePair(name, state));
}

void PtAlbumListView::openCurrentTagSelected() {
  if (QTreeWidgetItem* item = selectedItems().value(0))
    item->setExpanded(true);
}

void PtAlbumListView::onAlbumGroupExpanded(QTreeWidgetItem* item) {
  if (item == mRootItem)
    return;
  // If several groups open before the timer runs, the last one wins: the first call selects it and
  // clears the pointer, and the others do nothing.
  mGroupToSelect = AsAlbumItem(item);
  QTimer::singleShot(0, this, &PtAlbumListView::setCurrentSelectionItem);
}

// Makes the next report of an empty selection leave out neitherClicked once; selecting an item
// drops the mark.
void PtAlbumListView::onAlbumGroupCollapsed(QTreeWidgetItem*) { mSwallowNeither = true; }

void PtAlbumListView::setCurrentSelectionItem() {
  if (mGroupToSelect)
    setCurrentItem(mGroupToSelect);
  mGroupToSelect = nullptr;
}

void PtAlbumListView::updateItems() {
  updateGeometries();
  viewport()->update();
}

//===-- Keys and clicks -----------------------------------------------------===//

void PtAlbumListView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Home:
  case Qt::Key_End:
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    // Set before the base class handles the key, because that moves the selection and runs
    // currentTagSelected at once.
    mNavigationKey = true;
    break;
  default:
    break;
  }
  QTreeWidget::keyPressEvent(event);
}

void PtAlbumListView::mouseDoubleClickEvent(QMouseEvent* event) {
  auto* item = AsAlbumItem(itemAt(event->position().toPoint()));
  // An empty group has nothing to show, so the double click is not passed on and cannot toggle it.
  if (item && !item->isAlbum() && item->childCount() == 0)
    return;
  QTreeWidget::mouseDoubleClickEvent(event);
}

void PtAlbumListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  // A click on empty space reports no item.
  if (!itemAt(event->position().toPoint()))
    currentTagSelected(nullptr);
}

//===-- New albums ----------------------------------------------------------===//

void PtAlbumListView::newAlbumButtonClicked() {
  QTimer::singleShot(0, this, &PtAlbumListView::createNewAlbum);
}

void PtAlbumListView::createNewAlbum() {
  if (mEditing)
    return;
  PtAlbumListViewItem* parent = selectedAlbumItem();
  if (!parent)
    parent = mRootItem;
  if (!parent)
    return;
  auto* item = new PtAlbumListViewItem(parent, -1, DefaultAlbumName(), true);
  // The item's constructor stored its position under the default name. Resetting that entry lets
  // the next new album get its own number, while this item keeps its position, say 4, which
  // okRename stores under the final name.
  PtAlbumListViewItem::msAlbumViewPosMap[item->getCanonicalRepresentation()] = 0;
  startEditing(item);
}

void PtAlbumListView::startEditing(PtAlbumListViewItem* item) {
  mEditing = true;
  mEditItem = item;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  // Opening the group must not select it, which would end the edit.
  for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
    if (!up->isExpanded()) {
      const QSignalBlocker quiet(this);
      up->setExpanded(true);
    }
  scrollToItem(item);
  editItem(item, 0);
}

// Left empty so that Qt does not write the editor's text into the item; closeEditor reads the text
// itself and decides what becomes of it.
void PtAlbumListView::commitData(QWidget*) {}

void PtAlbumListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  auto* line = qobject_cast<QLineEdit*>(editor);
  // Read before the base call, which gives the editor up.
  const QString text = line ? line->text() : QString();
  if (mWatchedEditor == line)
    mWatchedEditor = nullptr;
  QTreeWidget::closeEditor(editor, hint);
  PtAlbumListViewItem* item = mEditItem;
  if (!mEditing || !item)
    return;
  // Escape arrives as RevertModelCache. Enter and loss of focus bring other hints, so both keep
  // the typed text.
  if (hint == QAbstractItemDelegate::RevertModelCache)
    cancelRename(item);
  else
    okRename(item, text);
}

void PtAlbumListView::okRename(PtAlbumListViewItem* item, const QString& text) {
  item->setText(0, text);
  // An empty text leaves the stored name and the remembered position alone; newAlbumRenamed then
  // asks again.
  if (!text.isEmpty()) {
    item->setName(text);
    PtAlbumListViewItem::msAlbumViewPosMap[item->getCanonicalRepresentation()] = item->position();
  }
  newAlbumRenamed(item, 0, text);
}

void PtAlbumListView::newAlbumRenamed(PtAlbumListViewItem* item, int column, const QString& text) {
  // Clearing "Trip" and pressing Enter shows "Trip" again and reopens the editor, with mEditing
  // still on. An album not named before gets the default name back. The limit flag is reset
  // because a new editor starts without the limit.
  if (text.isEmpty()) {
    item->setText(column, mNameBeforeRename.isEmpty() ? DefaultAlbumName() : mNameBeforeRename);
    mLimitApplied = false;
    editItem(item, column);
    return;
  }
  updateItems();
  mNameBeforeRename.clear();
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  mEditing = false;
  mEditItem = nullptr;
  mLimitApplied = false;
  // Works on the previous selection, so it must come before the next line. The album just named
  // enters the list only when the selection leaves it.
  keepCurrentIfUserCreation();
  mCurrentSelection = PtTagInfo::make(-1, text, item->parentId());
  emit currentToolBarState(qMakePair(text, eSelectionNewAlbum));
  emit AlbumSelected();
  emit currentSelectionChanged(mCurrentSelection);
}

void PtAlbumListView::cancelRename(PtAlbumListViewItem* item) {
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  item->setHidden(true);
  // mEditing is still on, so this selection change is not reported; renameCanceled ends the edit
  // from the event loop and emits AlbumGroupSelected itself.
  if (QTreeWidgetItem* parent = item->parent())
    setCurrentItem(parent);
  PtAlbumListViewItem::msAlbumViewPosMap[item->getCanonicalRepresentation()] = 0;
  QTimer::singleShot(0, this, &PtAlbumListView::renameCanceled);
}

void PtAlbumListView::renameCanceled() {
  mEditing = false;
  mEditItem = nullptr;
  mLimitApplied = false;
  emit AlbumGroupSelected();
}

void PtAlbumListView::renameNewCreation() {
  if (mEditing || mDeleting)
    return;
  PtAlbumListViewItem* item = selectedAlbumItem();
  if (!item || !item->isAlbum() || item->id() != -1)
    return;
  mNameBeforeRename = item->name();
  // Removed and announced under the old name, while mCurrentSelection still holds it; the new name
  // is not typed yet.
  removeEntryFromCreations(mCurrentSelection);
  emit signalRenamed(mCurrentSelection);
  // Emptied so that newAlbumRenamed does not hand the old name to keepCurrentIfUserCreation, which
  // could list it again.
  mCurrentSelection = PtTagInfo::empty();
  PtAlbumListViewItem::msAlbumViewPosMap[item->getCanonicalRepresentation()] = 0;
  startEditing(item);
}

void PtAlbumListView::deleteNewCreation() {
  if (mDeleting || mEditing)
    return;
  PtAlbumListViewItem* item = selectedAlbumItem();
  if (!item || !item->isAlbum() || item->id() != -1)
    return;
  mDeleting = true;
  removeEntryFromCreations(mCurrentSelection);
  emit signalDeleted(mCurrentSelection);
  // Emptied before the parent is selected below; otherwise currentTagSelected could put the
  // deleted album back into the list.
  mCurrentSelection = PtTagInfo::empty();
  PtAlbumListViewItem::msAlbumViewPosMap[item->getCanonicalRepresentation()] = 0;
  item->setHidden(true);
  mDeleting = false;
  if (QTreeWidgetItem* parent = item->parent())
    setCurrentItem(parent);
}

//===-- The name-length limit -----------------------------------------------===//

// Setting a maximum length re-sets the editor's text, which drops its
// selection; so the limit waits until nothing is selected, or until the text
// grows long enough to need it.
bool PtAlbumListView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == mEditor && mEditor && !mLimitApplied) {
    if (!mEditor->hasSelectedText()) {
      mEditor->setMaxLength(kMaxNameLength);
      mLimitApplied = true;
      if (mWatchedEditor)
        disconnect(mWatchedEditor, &QLineEdit::textChanged, this, &PtAlbumListView::hackySetMaxLength);
      mWatchedEditor = nullptr;
    } else {
      mWatchedEditor = mEditor;
      // Each key press made while text is selected comes through here; the unique connection keeps
      // textChanged from being tied to the slot more than once.
      connect(mEditor, &QLineEdit::textChanged, this, &PtAlbumListView::hackySetMaxLength,
              Qt::UniqueConnection);
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

void PtAlbumListView::hackySetMaxLength(const QString& atext) {
  // Acts from 63 characters on: a text of 62 is left alone, and a pasted text of 80 is cut to 63.
  if (atext.size() > kMaxNameLength - 1 && mWatchedEditor)
    mWatchedEditor->setMaxLength(kMaxNameLength);
}
