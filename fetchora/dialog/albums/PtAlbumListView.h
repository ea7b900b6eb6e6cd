// PtAlbumListView.h - the album picker's tree of a catalogue's albums and album groups, with the
// albums the user created in the picker during this run.
#ifndef FETCHORA_DIALOG_ALBUMS_PTALBUMLISTVIEW_H
#define FETCHORA_DIALOG_ALBUMS_PTALBUMLISTVIEW_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QLineEdit>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <deque>
#include <utility>
#include <vector>

// What the tool bar is told of the selection.
enum _t_CurrentSelection : int {
  eSelectionNone = 0,     // nothing, or the root group
  eSelectionNewAlbum = 1, // an album made in the picker (id -1)
  eSelectionAlbum = 2,    // a catalogue album
  eSelectionGroup = 3,    // an album group other than the root
};

// The selected item's name (empty for state 0) and state.
using selectionNameGroupPair = QPair<QString, _t_CurrentSelection>;

// One album or album group of the tree. Siblings sort by name (albums
// first) or, in catalogue order, by the position each item was given the
// first time it was shown in this run.
class PtAlbumListViewItem : public QTreeWidgetItem {
public:
  // A top-level item: position 1.
  PtAlbumListViewItem(QTreeWidget* view, int id, const QString& name, bool isAlbum);
  // A child whose position comes from the memo or its parent's counter.
  PtAlbumListViewItem(PtAlbumListViewItem* parent, int id, const QString& name, bool isAlbum);

  int id() const { return mIdName.first; }
  const QString& name() const { return mIdName.second; }
  void setName(const QString& name);
  bool isAlbum() const { return mIsAlbum; }
  int position() const { return mPosition; }
  // "A" for an album, "G" for a group.
  QString natureSpecificString() const { return mIsAlbum ? QStringLiteral("A") : QStringLiteral("G"); }
  // The sort key of column 0 when sorting by name; empty otherwise.
  QString key(int column) const;
  // Negative, zero or positive as this item sorts before, with or after other.
  int compare(const QTreeWidgetItem* other) const;
  bool operator<(const QTreeWidgetItem& other) const override;

  // The parent item's id (-1 without one), "|", the name: 12|Summer.
  QString getCanonicalRepresentation() const;
  // The parent tree item's id, or -1.
  int parentId() const;

  // Process-wide for the run: canonical representation -> position (0: none
  // remembered), and the sort mode (1 by name, else catalogue order).
  static QMap<QString, int> msAlbumViewPosMap;
  static int msSorting;

private:
  void initAlbumItem(int id, const QString& name, bool isAlbum);
  void assignPosition();

  QPair<int, QString> mIdName;
  bool mIsAlbum = true;
  int mChildCounter = 0;
  int mPosition = 0;
};

// The tree of the album picker. It reads the catalogue once, while it is
// built, and takes over (and gives back before its constructor returns) the
// one reference of the root it is given. Selections, creation, renaming and
// deletion of new albums are reported through signals; catalogue albums and
// groups are never changed. Nothing is written to disk: the creation list and
// the position memo live for the run. Main thread only.
class PtAlbumListView : public QTreeWidget {
  Q_OBJECT

public:
  PtAlbumListView(const CPropTagInfo& remembered, ICollection* root, QWidget* parent,
                  const char* name, unsigned flags);
  ~PtAlbumListView() override;

  //===-- The creation list -----------------------------------------------===//

  static std::vector<CPropTagInfo>& getUserCreations();
  static bool isPresent(const CPropTagInfo& record);
  // Appends a copy of a user creation; does not look for duplicates.
  static void addToCreations(const CPropTagInfo& record);
  // Erases the first equal record, if any.
  static void removeEntryFromCreations(const CPropTagInfo& record);
  bool predIsUserCreation(const CPropTagInfo& record) const;

  //===-- State -------------------------------------------------------------===//

  const CPropTagInfo& currentSelection() const { return mCurrentSelection; }
  PtAlbumListViewItem* rootItem() const { return mRootItem; }
  bool isEditing() const { return mEditing; }
  // The in-place editor while a name is edited.
  QLineEdit* inPlaceEditor() const { return mEditor; }

signals:
  void AlbumGroupSelected();
  void AlbumSelected();
  void neitherClicked();
  void currentSelectionChanged(const CPropTagInfo& record);
  void currentToolBarState(const selectionNameGroupPair& state);
  void signalRenamed(const CPropTagInfo& record);
  void signalDeleted(const CPropTagInfo& record);

protected slots:
  void currentTagSelected(QTreeWidgetItem* item);
  void onAlbumGroupExpanded(QTreeWidgetItem* item);
  void onAlbumGroupCollapsed(QTreeWidgetItem* item);

public slots:
  void newAlbumButtonClicked();
  void renameCanceled();
  void renameNewCreation();
  void deleteNewCreation();

private slots:
  void openCurrentTagSelected();
  void createNewAlbum();
  void setCurrentSelectionItem();
  void updateItems();
  void setCurrentSelectionItemInitial();
  void hackySetMaxLength(const QString& atext);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // An in-place edit ends here: Escape cancels, everything else accepts.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // The edited text is taken when the edit ends, not written by the delegate.
  void commitData(QWidget* editor) override;

private:
  class Delegate;
  friend class Delegate;
  using Queue = std::deque<std::pair<ICollection*, PtAlbumListViewItem*>>;

  void initAlbumView();
  void populateAlbumListView();
  bool populateParentCollection(ICollectionIterator* iterator, Queue& queue,
                                PtAlbumListViewItem* parent);
  PtAlbumListViewItem* createItemFromInterface(ICollection*& node, PtAlbumListViewItem* parent);
  void addChildrenToParent(PtAlbumListViewItem* group);
  void connectExpansion();
  void startEditing(PtAlbumListViewItem* item);
  void okRename(PtAlbumListViewItem* item, const QString& text);
  void cancelRename(PtAlbumListViewItem* item);
  void newAlbumRenamed(PtAlbumListViewItem* item, int column, const QString& text);
  void keepCurrentIfUserCreation();
  PtAlbumListViewItem* selectedAlbumItem() const;

  PtAlbumListViewItem* mItemToSelect = nullptr;
  PtAlbumListViewItem* mGroupToSelect = nullptr;
  PtAlbumListViewItem* mRootItem = nullptr;
  bool mHasRootItem = false;
  CPropTagInfo mCurrentSelection;
  ICollection* mRoot = nullptr;
  CPropTagInfo mRemembered;
  bool mRecreateRemembered = false;
  bool mSelectById = false;
  bool mSwallowNeither = false;
  bool mNavigationKey = false;
  bool mEditing = false;
  bool mDeleting = false;
  bool mLimitApplied = false;
  QPointer<QLineEdit> mWatchedEditor;
  QString mNameBeforeRename;

  PtAlbumListViewItem* mEditItem = nullptr;
  QPointer<QLineEdit> mEditor;
};

#endif
