// PtBatchRenameWidget.h - one row of the Advanced Rename rule list: the editor of one rename rule.
#ifndef FETCHORA_DIALOG_RENAME_PTBATCHRENAMEWIDGET_H
#define FETCHORA_DIALOG_RENAME_PTBATCHRENAMEWIDGET_H

#include "fetchora/dialog/rename/PtBatchRenameData.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;

// A type combo box, then a value field, a value combo box and a format combo
// box as the type asks. Every edit is reported at once with the row's whole
// state; the row computes no names. A state whose id is not 0 to 9 or whose
// type is not 0 to 7 leaves the row without contents and is refused later.
class PtBatchRenameWidget : public QWidget {
  Q_OBJECT

public:
  PtBatchRenameWidget(QWidget* parent, const PtBatchRenameWidgetState& state);

  void setBatchRenameWidgetState(const PtBatchRenameWidgetState& state);
  const PtBatchRenameWidgetState& state() const { return mState; }

  QComboBox* masterCombo() const { return mMasterCombo; }
  QLineEdit* valueLineEdit() const { return mValueLineEdit; }
  QComboBox* secondCombo() const { return mSecondCombo; }
  QComboBox* thirdCombo() const { return mThirdCombo; }

  // The class-wide texts: types, values (with a closing "Sentinel"), formats
  // (with a closing "Sentinel"), filled once per process.
  static const QStringList& primaryComboZStrings();
  static const QStringList& secondaryComboZStrings();
  static const QStringList& thirdComboZStrings();

signals:
  void signalBatchRenameWidgetStateChanged(PtBatchRenameWidgetState* state);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private slots:
  void slotMasterCBActivated(int index);
  void slotSecondCBActivated(int index);
  void slotThirdCBActivated(int index);
  void slotValueLineEditChanged(const QString& text);

private:
  static void initZStrings();
  // Construction: true when all four children exist.
  bool createWidgets();
  bool initializeMemFunArray();
  bool childrenExist() const;
  bool stateUsable() const;
  void setValidWidths();
  void addContentsMasterCombo();
  void layoutChildWidgets();
  void setValidHeight();
  void populateCombos(int type);
  // value empty, not entered, no value or format chosen; type and id kept.
  void initializeBatchRenameWidgetState();
  // The row's controls for its type, through mMemFunArray.
  void showHideFor(int type);
  void showHideForText();
  void showHideForNewExtension();
  void showHideForCurrentFilename();
  void showHideForPreservedFilename();
  void showHideForSequenceNumber();
  void showHideForSequenceLetter();
  void showHideForDateTime();
  void showHideForMetadata();
  void showHideForTextOrExtension(const QString& placeholder);
  void showHideForTwoCombos();
  void showHideForOneCombo();
  void showHideForDateTimeOthers();
  void showHideForDateTimeYesterday();
  // Up and Down step a Sequence Number field; true when the key was used.
  bool stepSequence(int key);

  QComboBox* mMasterCombo = nullptr;
  QLineEdit* mValueLineEdit = nullptr;
  QComboBox* mSecondCombo = nullptr;
  QComboBox* mThirdCombo = nullptr;
  PtBatchRenameWidgetState mState;
  // The show/hide operations indexed by rule type.
  void (PtBatchRenameWidget::*mMemFunArray[8])() = {};
};

#endif
