//===- application/shell/DialogServices.h - Start and stop of the dialogs -===//
//
// The dialogs' part of the application's start and stop
// (application/dialogs/OperationDialogs.h implements it): loading the
// file-type associations, and the wait callback that goes with the core's
// start and stop.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_DIALOGSERVICES_H
#define APPLICATION_SHELL_DIALOGSERVICES_H

namespace KelvraUI {

class DialogServices {
public:
  virtual ~DialogServices() = default;

  /// Loads and applies the file-type associations.
  virtual void LoadFileAssociations() = 0;
  /// The core started: the dialogs' wait callback runs while it waits.
  virtual void CoreStarted() = 0;
  /// The core stopped: the wait callback goes.
  virtual void CoreStopped() = 0;
};

} // namespace KelvraUI

#endif
