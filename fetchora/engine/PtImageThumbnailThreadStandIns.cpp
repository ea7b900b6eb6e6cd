// PtImageThumbnailThreadStandIns.cpp - STAND-INs for the worker's album callbacks.
//
// STAND-IN until "Fetchora rename and albums I" brings the album picker: no
// album can be picked and none was created in this session.
#include "fetchora/engine/PtImageThumbnailThread.h"

int32_t PtImageThumbnailThread::getNewOrExistingTag(ICollection*, CPropTagInfo*)
{
  return kQuixErrFail;
}

int32_t PtImageThumbnailThread::getUserCreations(CPropTagInfo* out, int count)
{
  if (!out || count < 1)
    return kQuixErrInvalidArg;
  return kQuixOk;
}
