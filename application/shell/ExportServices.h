//===- application/shell/ExportServices.h - The export jobs ---------------===//
//
// The web panels' export (application/webpanels/PublishViews.h
// implements it): the Export panel's first load, whether export jobs run,
// that the program quits and its progress window's end.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_EXPORTSERVICES_H
#define APPLICATION_SHELL_EXPORTSERVICES_H

#include <vector>

#include "application/shell/ShellDocument.h"

namespace KelvraUI {

class ExportServices {
public:
  virtual ~ExportServices() = default;

  /// Loads the export services of the browser document's window (its
  /// Export pane made and its movie loaded), once per user.
  virtual void LoadExportServices(ShellDocument* browserDocument) = 0;
  /// Closes and deletes the export progress window (the application
  /// closes).
  virtual void DeleteExportProgressWindow() = 0;

  /// Whether export jobs are queued or running: in the export progress
  /// window or in the Export pane of a window of these documents.
  virtual bool ExportJobsRunning(const std::vector<ShellDocument*>& documents) = 0;
  /// Tells the export progress window that the program quits.
  virtual void ExportQuitting() = 0;
};

} // namespace KelvraUI

#endif
