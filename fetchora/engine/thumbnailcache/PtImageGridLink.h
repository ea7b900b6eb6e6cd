// PtImageGridLink.h - hands the image front end to the thumbnail grid, in place of the grid's own answers.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGEGRIDLINK_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGEGRIDLINK_H

// Installs the front end as the grid's picture service (on), or takes it away.
// Called before main by the program, and by tests.
void PtInstallImageFrontEndInGrid(bool on);

#endif
