// PtProgressDialog.cpp - the weighted multi-step progress dialog that a plug-in's long work shows.
#include "fetchora/tovikqt/widgets/PtProgressDialog.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

// Maps a caller's own unit count onto a bar with a fixed length of 500. The constructor creates a
// single step whose coefficient is the share of the whole that one unit stands for. Each
// setProgress(int) stores the count in the current step, adds up all steps weighted by their
// coefficients, and passes the result to the bar and to signalProgressChanged(). It then handles
// pending events, so other slots can run before it returns.
constexpr int kBarTotal = 500;

} // namespace

PtSelfDisablingCancelButton::PtSelfDisablingCancelButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("cancel button"));
  connect(this, &QPushButton::clicked, this, &PtSelfDisablingCancelButton::slotClicked);
}

// Nothing in this class enables the button again, so one dialog takes one click on it.
void PtSelfDisablingCancelButton::slotClicked() { setEnabled(false); }

PtProgressDialog::PtProgressDialog(QWidget* parent, const QString& labelText,
                                   const QString& cancelText, int totalSteps)
    : QProgressDialog(labelText, cancelText, 0, kBarTotal, parent,
                      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("pt progress dialog"));
  setModal(true);
  // The dialog takes ownership of the new button. The button starts without a caption, so the text
  // must be set again after this call.
  setCancelButton(new PtSelfDisablingCancelButton(this));
  setCancelButtonText(cancelText);
  setWindowTitle(QString());

  auto step = std::make_unique<PtProgressStep>();
  step->mTotalSteps = std::max(totalSteps, 1);
  step->mProgress = 0;
  // mCurrentStep is still null here, so the weight is simply 1 / total: 200 units give 0.005 each.
  step->mCoefficient = getNewCoefficient(step->mTotalSteps);
  // A plain pointer to an object that mSteps owns. It stays valid if the vector grows, since only
  // the owning pointers are moved.
  mCurrentStep = step.get();
  mSteps.push_back(std::move(step));
}

PtProgressDialog::~PtProgressDialog() = default;

float PtProgressDialog::getNewCoefficient(int totalSteps) const {
  float coefficient = 1.0f / static_cast<float>(std::max(totalSteps, 1));
  // A nested step shares out one unit of its parent: 5 units inside a step whose coefficient is
  // 0.25 weigh 0.05 each.
  if (mCurrentStep)
    coefficient *= mCurrentStep->mCoefficient;
  return coefficient;
}

int PtProgressDialog::calculateMasterProgress() const {
  if (mSteps.empty())
    return kBarTotal;
  float sum = 0.0f;
  for (const auto& step : mSteps)
    sum += static_cast<float>(step->mProgress) * step->mCoefficient;
  // With 50 of 200 units done the sum is 0.25 and the bar value is 125.
  return static_cast<int>(std::floor(static_cast<float>(kBarTotal) * sum));
}

void PtProgressDialog::setProgress(int, int) {}

void PtProgressDialog::setTotalSteps(int) {}

void PtProgressDialog::setProgress(int progress) {
  if (mCurrentStep) {
    const QString title = PtZString::getZString(
        QStringLiteral("$$$/PtDeleteProgress/WindowsTitle=Deleting - %1% Completed"));
    const int total = std::max(mCurrentStep->mTotalSteps, 1);
    // A count past the total is treated as the total, so the caption stops at 100%.
    progress = std::min(progress, total);
    // Integer division rounds down, so 2 of 3 units show 66%. Only %1 is replaced; the percent
    // sign after it stays in the caption.
    setWindowTitle(title.arg(progress * 100 / total));
    mCurrentStep->mProgress = progress;
    const int value = calculateMasterProgress();
    setValue(value);
    emit signalProgressChanged(value);
  }
  // Runs even without a current step. A click on the cancel button can be handled here, so a
  // caller learns of it from wasCancelled() after this returns.
  QApplication::processEvents();
}
