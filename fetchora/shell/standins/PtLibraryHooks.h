// PtLibraryHooks.h - STAND-IN for the hooks through which the download program's libraries receive the application interface.
//
// STAND-IN until the libraries land ("Fetchora metadata and imaging",
// "Download engine"): each hook only keeps the interface for its library's
// later calls. The widget kit keeps its own (fetchora/tovikqt/widgets/TovikQt.h),
// and the metadata library its real one.
#ifndef FETCHORA_SHELL_STANDINS_PTLIBRARYHOOKS_H
#define FETCHORA_SHELL_STANDINS_PTLIBRARYHOOKS_H

class IPtApplication;

namespace ImageLibrary {
void setPtApplication(IPtApplication* app);
IPtApplication* getPtApplication();
} // namespace ImageLibrary

namespace ThumbnailCache {
void setPtApplication(IPtApplication* app);
IPtApplication* getPtApplication();
} // namespace ThumbnailCache

// Defined by the metadata library (MDEntry.h), which the shell links.
namespace VandelithMetaLib {
void setPtApplication(IPtApplication* app);
} // namespace VandelithMetaLib

#endif
