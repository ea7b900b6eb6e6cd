// PtLibraryHooks.cpp - STAND-IN application-interface hooks of the libraries.
#include "fetchora/shell/standins/PtLibraryHooks.h"

#include <atomic>

// Set once on the main thread before any worker starts, read by workers.
#define PT_LIBRARY_HOOK(ns)                                                                                           \
  namespace ns {                                                                                                      \
  namespace {                                                                                                         \
  std::atomic<IPtApplication*> gApplication{nullptr};                                                                 \
  }                                                                                                                   \
  void setPtApplication(IPtApplication* app) { gApplication.store(app); }                                             \
  IPtApplication* getPtApplication() { return gApplication.load(); }                                                  \
  }

PT_LIBRARY_HOOK(ThumbnailCache)
