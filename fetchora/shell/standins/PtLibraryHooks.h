// PtLibraryHooks.h - STAND-IN for the hooks through which the download program's libraries receive the application interface.
//
// STAND-IN until the download engine lands: its hook only keeps the
// interface for the library's later calls. The widget kit keeps its own
// (fetchora/tovikqt/widgets/TovikQt.h), the metadata library and the imaging
// library theirs (fetchora/imagelibrary/imaging/PtComponentLoad.h), which
// are only declared here.
#ifndef FETCHORA_SHELL_STANDINS_PTLIBRARYHOOKS_H
#define FETCHORA_SHELL_STANDINS_PTLIBRARYHOOKS_H

class IPtApplication;

// Defined by the imaging library (PtComponentLoad.h).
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
