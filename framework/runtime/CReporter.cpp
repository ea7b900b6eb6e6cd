//===- framework/runtime/CReporter.cpp - The error reporter and boundary --===//
#include "framework/runtime/CReporter.h"

#include <exception>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "framework/text/CString.h"

namespace Tarvo {

CReporter* CReporter::Get(bool create) {
  static CServiceT<CReporter> holder;
  return holder.Get(create);
}

void CReporter::ReportError(const CException& e) {
  if (e.IsSilent())
    return;
  if (!e.ShowAlert()) {
    Beep();
    return;
  }
  CString task;
  CString error;
  e.GetTask(task);
  e.GetError(error);
  if (task.IsEmpty()) {
    task = error;
    error.Clear();
  }
  if (task.IsEmpty())
    task = "$$$/Tarvo/Reporter/Default=The operation could not be completed.";
  CSystemAlert::Run(kAlertStyle_OK, kAlertIcon_Stop, kAlertMode_App, task, error,
                    CString("$$$/Tarvo/Reporter/Title=Error"), kAlert_OK, nullptr);
}

void CReporter::ReportUnknown() { ReportError(CException()); }

void ReportCaughtException() noexcept {
  try {
    try {
      throw;
    } catch (const CException& e) {
      CReporter::Get(true)->ReportError(e);
    } catch (const std::exception& e) {
      CError wrapped(e);
      CReporter::Get(true)->ReportError(wrapped);
    } catch (...) {
      CException plain;
      CReporter::Get(true)->ReportError(plain);
    }
  } catch (const CException&) {
    // The report itself failed (no memory for the texts, say): there is
    // nowhere further to report to.
  } catch (...) {
    try {
      CReporter::Get(true)->ReportUnknown();
    } catch (...) {
    }
  }
}

} // namespace Tarvo
