// PtNewFileName.h - the "New Filenames" group box of Advanced Rename: its rule rows and the new
// file names.
#ifndef FETCHORA_DIALOG_RENAME_PTNEWFILENAME_H
#define FETCHORA_DIALOG_RENAME_PTNEWFILENAME_H

#include "fetchora/dialog/rename/PtBatchRenameData.h"

#include <QGroupBox>
#include <QPushButton>
#include <QString>

#include <vector>

class PtPreviewMediaInfo;

class PtBatchRenameWidget;
class PtIndexedPushButton;

// The "New Filenames" group box of the Advanced Rename dialog: ten rule rows,
// each with a "-" and a "+" button, of which as many show as the rules
// number (1 to 10). Every edit goes straight into the rule data, which the
// caller owns; after each the preview item's new name is emitted. OK and
// Cancel of the dialog set the download dialog's accepted flag.
//
// Invariant after every operation: the data holds exactly the visible rows'
// rules, in row order, with ids 0 to count - 1.
class PtNewFilenamesGroupBox : public QGroupBox {
  Q_OBJECT

public:
  // dialog: the Advanced Rename dialog; its signalOkClicked() and
  // signalCancelClicked(), when it has them, reach slotOkClicked and
  // slotCancelClicked.
  PtNewFilenamesGroupBox(PtBatchRenameData& data, QWidget* parent, QObject* dialog);

  int visibleCount() const { return mVisibleCount; }
  PtBatchRenameWidget* row(int i) const { return mRenameWidgets[static_cast<std::size_t>(i)]; }
  QPushButton* plusButton(int i) const;
  QPushButton* minusButton(int i) const;

  // The new name of item under a copy of the data's rules at position 0.
  QString getNewFileName(PtPreviewMediaInfo* item) const;

  // The bare file name of item from the rules; index is the item's position
  // in the batch from 0 (previews pass 0). Never fails: a rule whose data the
  // item lacks adds nothing. The result never holds '/' or NUL, never starts
  // with a dot, and fits 255 UTF-16 units and 255 bytes of UTF-8. The
  // files that take one name with item (a RAW+JPEG pair) are its partners:
  // a metadata value that item lacks comes from the first of them that has
  // it.
  static QString getNewFileName(PtBatchRenameData rules, PtPreviewMediaInfo* item, int index,
                                const std::vector<PtPreviewMediaInfo*>& partners = {});
  // Rewrites name for the chosen file systems, then makes it a safe leaf
  // name of this system (see getNewFileName).
  static void getCompatibleName(const PtBatchRenameData& rules, QString& name);

  static void userClickedOnOk();
  static void userClickedOnCancel();

signals:
  void signalPreviewData(const QString& currentName, const QString& newName);

private slots:
  void slotHandlePlusClicked(int index);
  void slotHandleMinusClicked(int index);
  void slotBatchRenameWidgetStateChanged(PtBatchRenameWidgetState* state);
  void slotOkClicked() { userClickedOnOk(); }
  void slotCancelClicked() { userClickedOnCancel(); }

private:
  static PtBatchRenameWidgetState defaultTextRule(int id);
  // Construction: the data's first ten rules, default Text rules from
  // index k on, the ten rows with n shown, the box's width.
  void loadFromDataObject();
  void createDefaultBatchRenameWidgetStates(int k);
  void createAndLayoutWidgets(int n);
  void setSizes();
  QWidget* createGroupBoxWidget(int i);
  QWidget* createOnePushButtonPair(QWidget* parent, int i);
  void showHideGroupBoxWidgets(int n);
  static void enableDisableButtonArray(std::vector<PtIndexedPushButton*>& buttons, bool disable);
  // Every state's id becomes its index.
  void fixUpWidgetIDs();
  // Gives a state to the row of its id.
  void functModifyBatchRenameWidget(const PtBatchRenameWidgetState& state);
  // Adds a default Text rule at the end; drops the last row.
  void showOneWidget();
  void hideLastWidget();
  void adjustDialog();
  void syncUpRenameComponentsAndUpdatePreview();
  void updatePreview();

  int mVisibleCount = 0;
  std::vector<PtBatchRenameWidget*> mRenameWidgets;
  std::vector<PtIndexedPushButton*> mPlusButtons;
  std::vector<PtIndexedPushButton*> mMinusButtons;
  std::vector<PtBatchRenameWidgetState> mWidgetStates;
  std::vector<QWidget*> mGroupBoxWidgets;
  PtBatchRenameData* mData;
  QObject* mDialog;
};

// The "-" or "+" of one row: reports its row when clicked.
class PtIndexedPushButton : public QPushButton {
  Q_OBJECT

public:
  PtIndexedPushButton(int index, const QString& text, QWidget* parent);

signals:
  void signalPBClicked(int index);

private slots:
  void slotPBClicked();

private:
  int mIndex;
};

bool IsNewTextPresent(const PtBatchRenameWidgetState& rule);
bool IsExtensionFieldPresent(const PtBatchRenameWidgetState& rule);

#endif
