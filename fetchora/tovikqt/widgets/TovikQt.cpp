// TovikQt.cpp - the widget kit's pointer to the application interface.
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include "fetchora/shellbase/IPtApplication.h"

namespace TovikQt {

IPtApplication* gPtApp = nullptr;

void setPtApplication(IPtApplication* app) { gPtApp = app; }

PtPixmaps* pixDepot() { return gPtApp ? gPtApp->getPixDepot() : nullptr; }

} // namespace TovikQt
