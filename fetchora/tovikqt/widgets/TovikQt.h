// TovikQt.h - the widget kit's pointer to the application interface.
#ifndef FETCHORA_TOVIKQT_WIDGETS_TOVIKQT_H
#define FETCHORA_TOVIKQT_WIDGETS_TOVIKQT_H

class IPtApplication;
class PtPixmaps;

namespace TovikQt {

// Null until start-up stores the application with setPtApplication, before
// any widget of the kit is built. Read on the main thread only.
extern IPtApplication* gPtApp;

void setPtApplication(IPtApplication* app);

// The application's bitmap table, or null while no application is set.
PtPixmaps* pixDepot();

} // namespace TovikQt

#endif
