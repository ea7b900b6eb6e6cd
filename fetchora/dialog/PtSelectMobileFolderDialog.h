// PtSelectMobileFolderDialog.h - choosing the folders of a mobile device to list, and the stored
// choice per device.
#ifndef FETCHORA_DIALOG_PTSELECTMOBILEFOLDERDIALOG_H
#define FETCHORA_DIALOG_PTSELECTMOBILEFOLDERDIALOG_H

#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/QuixInterfaces.h"

#include <QDialog>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <utility>
#include <vector>

class QLabel;

// The chooser's tree.
class PtListView : public QTreeWidget {
  Q_OBJECT

public:
  PtListView(QWidget* parent, const char* name);

  // Shows items added or opened a moment before: updates the contents,
  // repaints, and updates the scroll bars.
  void updateItems();
};

// One folder of the device in the chooser: a check-box item over a copy of
// the source's folder record. The tree has exactly one top-level item, the
// device's top folder; every other folder is made under its parent and
// takes the parent's check state. Folders are expandable until their
// sub-folders turn out to be none.
class PtMobileFolderListItem : public QTreeWidgetItem, public IPtMobileFolder {
public:
  // The top folder. Takes over the record's reference on its media item.
  PtMobileFolderListItem(QTreeWidget* tree, const QString& name, const CPropMediaItem& record);
  // A sub-folder under parent, in its check state. Takes over the record's
  // reference on its media item.
  PtMobileFolderListItem(PtMobileFolderListItem* parent, const QString& name,
                         const CPropMediaItem& record);
  // Releases the record's reference on its media item.
  ~PtMobileFolderListItem() override;
  PtMobileFolderListItem(const PtMobileFolderListItem&) = delete;
  PtMobileFolderListItem& operator=(const PtMobileFolderListItem&) = delete;

  bool isOn() const { return checkState(0) == Qt::Checked; }
  void setOn(bool on) { setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
  // True once the folder's sub-folders have been asked for.
  bool fetched() const { return mFetched; }
  void setFetched(bool on) { mFetched = on; }
  const CPropMediaItem& record() const { return mRecord; }
  // For the download worker: the top folder stands for the device itself.
  bool isSourceItem() const override { return parent() == nullptr; }
  IMediaItem* mediaItem() const override { return mRecord.mediaItem; }

  // A change of the check state, by the user or by setOn, also reaches
  // every folder below while mbCopyParentStateChangeToChildren is true.
  void setData(int column, int role, const QVariant& value) override;
  void stateChange(bool on);
  // Gives every folder below folder (all depths) the state.
  static void setChildrenState(QTreeWidgetItem* folder, bool on);

  // Whether check-state changes are copied to sub-folders; true except
  // while a change is being copied.
  static bool mbCopyParentStateChangeToChildren;

private:
  void init(const QString& name);

  CPropMediaItem mRecord;
  bool mFetched = false;
};

// The modal chooser of a mobile device's folders; folders are fetched the
// first time the user opens them (signalFolderExpanded). Cancel gives back
// the check states of the moment it was opened; OK needs one checked folder.
class PtSelectMobileFolderDialog : public QDialog {
  Q_OBJECT

public:
  explicit PtSelectMobileFolderDialog(QWidget* parent);

  // Remembers the unchecked folders (top first, then depth first) with their
  // fetched flags, then runs the dialog.
  int exec() override;
  // Closes as accepted when any folder is checked; otherwise warns and stays.
  void accept() override;
  // Restores the check states of the moment exec began, then closes.
  void reject() override;

  // Adds the sub-folders under folder in the given order and opens it, or
  // marks it not expandable when there are none. The records' references
  // pass to the new items: their pointers in subfolders are cleared.
  void addChildrenFolders(PtMobileFolderListItem* folder, std::vector<CPropMediaItem>& subfolders);
  // topOn: the top folder's state; appends the checked folders below it:
  // per sub-folder in order, first (when it is fetched) the checked folders
  // below it, then the sub-folder itself when checked, with its fetched
  // flag. Each record handed out holds its own reference on its media item.
  void getSelectedSubfolders(std::vector<std::pair<CPropMediaItem, bool>>& out, bool& topOn);

  PtListView* getListView() const { return mTree; }
  // The tree's one top-level folder, or null before it is added.
  PtMobileFolderListItem* topFolder() const;

signals:
  void signalFolderExpanded(QTreeWidgetItem* folder);

public slots:
  void slotOnCollapseExpand();

private:
  void rememberUncheckedFolders();

  PtListView* mTree;
  QLabel* mMessage;
  std::vector<std::pair<PtMobileFolderListItem*, bool>> mUncheckedAtOpening;
};

// One folder in the stored text.
struct COneMobileFolderEntry {
  int mDepth = 0;
  bool mChecked = false;
  bool mFetched = false;
  QString mName;
};

// Builds the stored text of a chooser's tree and merges it into the setting
// that keeps every device's choice: records "identifier,tree" joined by
// "?"; a tree is entries "depth^Y|N checked^Y|N fetched^name", depth first,
// joined by "|". Names and identifiers are written as they are, except that
// the four separator characters "?", ",", "|" and "^" become "_", so one
// device's record can never break another's.
class PtSelectMobileFolderPersist {
public:
  explicit PtSelectMobileFolderPersist(PtSelectMobileFolderDialog& chooser);

  // The tree text of the chooser as it stands; empty without a top folder.
  QString getString();

  // The whole setting with the device's record replaced in place, or
  // appended when the device has none.
  static QString setEntryForThisDevice(const QString& treeText, const QString& deviceId,
                                       const QString& setting);
  static QString getEntryString(COneMobileFolderEntry& entry, bool leadingBar);
  // A name or identifier with the separator characters replaced.
  static QString field(const QString& text);

private:
  void buildList(unsigned int depth, PtMobileFolderListItem* first);

  PtListView* mTree;
  PtMobileFolderListItem* mFirst;
  QString mText;
};

#endif
