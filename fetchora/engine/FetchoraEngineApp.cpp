// FetchoraEngineApp.cpp - the application pointer of the download engine.
#include "fetchora/engine/FetchoraEngineApp.h"

namespace Fetchora {

IPtApplication* gPtApp = nullptr;

void setPtApplication(IPtApplication* app) { gPtApp = app; }

} // namespace Fetchora
