// PtThumbnailCacheLink.h - the picture service's entry points in plain types, for the layers below the engine.
//
// The shell's controller starts and stops the background pool, and the grid
// asks for pictures, but both lie below the engine and cannot name its
// classes (the grid has its own classes of the same names); the program installs
// these entry points into their hooks before main (see
// FetchoraEngineEntry.cpp). Each request form is the image front end's of
// the same name.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTTHUMBNAILCACHELINK_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTTHUMBNAILCACHELINK_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

class PtException;
class PtPixmap;
class QString;

namespace PtThumbnailCacheLink {

// PtBackground::Startup with this thread count and priority class.
void startPool(int threadCount, int priorityClass);
// PtBackground::Shutdown.
void stopPool();

// Receives the final picture of an asynchronous request, on a background thread.
class Receiver : public PtSmartPointerBase {
public:
  virtual void notify(int requestId, const PtPixmap& pixmap) = 0;
  virtual void cancelled(int requestId) = 0;
  virtual void failed(int requestId, const PtException& error) = 0;
};

// Returns the request id (0: now is final); now is what to draw meanwhile.
int request(int mediaId, int width, int height, const PtSmartPointer<Receiver>& receiver, PtPixmap& now,
            unsigned int model);
PtPixmap requestPreview(int mediaId, int width, int height, unsigned int model);
void request(int mediaId, int width, int height, PtPixmap& out, unsigned int model);
void request(int mediaId, const QString& path, int type, int width, int height, bool useQuick, PtPixmap& out,
             unsigned int model);
void cancel(int requestId);
void loadMediaFailedPixmap(const QString& path, int type, int width, int height, PtPixmap& out);

} // namespace PtThumbnailCacheLink

#endif
