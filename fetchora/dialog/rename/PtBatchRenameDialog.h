// PtBatchRenameDialog.h - the "Advanced Rename" dialog: rule list, compatibility options and a
// preview.
#ifndef FETCHORA_DIALOG_RENAME_PTBATCHRENAMEDIALOG_H
#define FETCHORA_DIALOG_RENAME_PTBATCHRENAMEDIALOG_H

#include "fetchora/dialog/rename/PtBatchRenameData.h"

#include <QDialog>

class IPtModel;
class PtModelMediaIdList;
class PtNewFilenamesGroupBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Edits the rule set in place: every edit is in it at once, after OK and
// after Cancel alike; OK and Cancel only set the download dialog's accepted
// flag. The first of the media ids is the preview item, read from the
// preview model. Deletes itself when closed; run it with exec().
//
// The Mac OS box shows checked and disabled, and the rule set's Mac OS flag
// is set to match it when the dialog opens.
class PtBatchRenameDialog : public QDialog {
  Q_OBJECT

public:
  PtBatchRenameDialog(QWidget* parent, PtBatchRenameData& data, PtModelMediaIdList& mediaIds,
                      int fileCount, IPtModel* previewModel);

  PtNewFilenamesGroupBox* ruleList() const { return mNewFilenamesGB; }
  QLabel* currentFilenameLabel() const { return mCurrentFilenameLabel; }
  QLabel* newFilenameLabel() const { return mNewFilenameLabel; }
  QLabel* fileCountLabel() const { return mFileCountLabel; }
  QCheckBox* windowsBox() const { return mWindowsCB; }
  QCheckBox* macBox() const { return mMacOSCB; }
  QCheckBox* unixBox() const { return mUnixCB; }

  void accept() override;
  void reject() override;

signals:
  void signalOkClicked();
  void signalCancelClicked();

private slots:
  void slotModifyPreviewData(const QString& currentName, const QString& newName);
  void slotCompatibilityCheckboxChanged();

private:
  void createAndLayoutWidgets();
  void fixupDialogSizes();
  QGroupBox* createCompatibilityOptionsGB(QWidget* parent);
  QGroupBox* createPreviewGB(QWidget* parent);
  void setCurrentAndNewFilenames(const QString& current, const QString& next);
  class PtPreviewMediaInfo* previewItem() const;

  PtBatchRenameData* mBatchRenameData;
  PtModelMediaIdList* mMediaIdList;
  IPtModel* mModel;
  PtNewFilenamesGroupBox* mNewFilenamesGB = nullptr;
  QGroupBox* mOptionsGB = nullptr;
  QLabel* mCompatibilityLabel = nullptr;
  QCheckBox* mWindowsCB = nullptr;
  QCheckBox* mMacOSCB = nullptr;
  QCheckBox* mUnixCB = nullptr;
  QGroupBox* mPreviewGB = nullptr;
  QLabel* mCurrentFilenameLabel = nullptr;
  QLabel* mCurrentFilenameCaption = nullptr;
  QLabel* mNewFilenameLabel = nullptr;
  QLabel* mNewFilenameCaption = nullptr;
  QLabel* mFileCountLabel = nullptr;
  QPushButton* mOkButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  int mFileCount;
};

#endif
