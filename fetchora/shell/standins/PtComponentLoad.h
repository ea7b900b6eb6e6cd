// PtComponentLoad.h - STAND-IN for the imaging components' start-up and shut-down.
//
// STAND-IN until "Fetchora metadata and imaging IV" lands: only the started
// mark; no image-block host, component set, plug-in host or support layer is
// started yet.
#ifndef FETCHORA_SHELL_STANDINS_PTCOMPONENTLOAD_H
#define FETCHORA_SHELL_STANDINS_PTCOMPONENTLOAD_H

class PtComponentLoad {
public:
  static void InitializeComponents();
  // Does nothing unless the components were started.
  static void TerminateComponents();
  static bool IsStarted();
};

#endif
