// FetchoraAppHook.cpp - STAND-IN application hook of the dialog library.
#include "fetchora/engine/standins/FetchoraAppHook.h"

namespace Fetchora {
IPtApplication* gPtApp = nullptr;
void setPtApplication(IPtApplication* app) { gPtApp = app; }
} // namespace Fetchora
