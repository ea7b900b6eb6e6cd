// PtProgressDialog.h - the weighted multi-step progress dialog that a plug-in's long work shows.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTPROGRESSDIALOG_H
#define FETCHORA_TOVIKQT_WIDGETS_PTPROGRESSDIALOG_H

#include <QProgressDialog>
#include <QPushButton>

#include <memory>
#include <vector>

// One step of the work: its units, the units done and the weight of one of
// its units in the whole.
class PtProgressStep {
public:
  virtual ~PtProgressStep() = default;

  int mTotalSteps = 1;
  int mProgress = 0;
  float mCoefficient = 1.0f;
};

// A cancel button that disables itself when clicked.
class PtSelfDisablingCancelButton : public QPushButton {
  Q_OBJECT

public:
  explicit PtSelfDisablingCancelButton(QWidget* parent);

public slots:
  virtual void slotClicked();
};

// A modal progress dialog whose bar always runs from 0 to 500; the caller
// counts in its own units, which one weighted step maps onto the bar. The
// caption reads "Deleting - N% Completed". A total below one unit counts
// as one. setProgress(int) lets the event loop run once, so the cancel
// button answers while the caller works on the GUI thread. Main thread
// only.
class PtProgressDialog : public QProgressDialog {
  Q_OBJECT

public:
  PtProgressDialog(QWidget* parent, const QString& labelText, const QString& cancelText,
                   int totalSteps);
  ~PtProgressDialog() override;

  // The weight of one unit of a step of totalSteps units nested in the
  // current step.
  float getNewCoefficient(int totalSteps) const;
  // floor(500 × the sum of progress × coefficient over the steps); 500
  // without steps.
  int calculateMasterProgress() const;
  bool wasCancelled() const { return wasCanceled(); }

public slots:
  // These two change nothing: progress comes only through setProgress(int).
  virtual void setProgress(int progress, int totalSteps);
  virtual void setTotalSteps(int totalSteps);
  virtual void setProgress(int progress);

signals:
  void signalProgressChanged(int masterProgress);

private:
  std::vector<std::unique_ptr<PtProgressStep>> mSteps;
  PtProgressStep* mCurrentStep = nullptr;
};

#endif
