// PtImage.cpp - the grid's picture requests: the installed front end, the model's thumbnails, or scripted answers.
#include "fetchora/widgets/PtImage.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QFileInfo>
#include <QImage>

#include <atomic>

// Hands the grid's picture requests to the installed service, or answers them here when a script
// is set or no service is installed. The local way runs through Answer, which logs the call and
// then asks the script or takes the model's thumbnail. The script, the logs and the service
// pointer are static and so shared by all callers.
inline namespace PtGridLinks {

std::function<void(const PtImage::Call&, PtImage::Result&)> PtImage::sScript;
std::vector<PtImage::Call> PtImage::sCalls;
std::vector<int> PtImage::sCancelled;

namespace {

// Incremented before use, so the first id is 1 and 0 stays free to mean that no later picture
// comes.
std::atomic<int> gCounter{0};
// Not owned: setService just stores the pointer, so the service must outlive its use here.
PtImage::Service* gService = nullptr;

// The installed service, unless a test script answers.
PtImage::Service* Installed() { return PtImage::sScript ? nullptr : gService; }

// The model item's thumbnail at the size, or a null pixmap.
PtPixmap FromModel(int mediaId, int width, int height, eModelId model) {
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  IPtModel* m = controller ? controller->getIPtModel(model) : nullptr;
  IPtModelMediaInfo* info = m ? m->getModelMediaInfoPtr(unsigned(mediaId)) : nullptr;
  PtPixmap out;
  if (info) {
    PtPixmap thumbnail;
    // A missing or null thumbnail leaves the result null, which Answer takes as having no picture
    // yet.
    if (info->getThumbnailPixmap(thumbnail) && !thumbnail.isNull())
      out = thumbnail.resample(width, height);
    // The item was handed out with a reference, which has to be given back once the thumbnail is
    // resampled.
    info->DecrRefCount();
  }
  return out;
}

// A null requestId marks a synchronous form: an id that a script fills in is then dropped.
PtPixmap Answer(int form, int mediaId, int width, int height, eModelId model, int* requestId) {
  PtImage::sCalls.push_back(PtImage::Call{form, mediaId, width, height, model});
  PtImage::Result result;
  if (PtImage::sScript) {
    PtImage::sScript(PtImage::sCalls.back(), result);
  } else {
    result.pixmap = FromModel(mediaId, width, height, model);
    // A thumbnail that was found is final and keeps id 0; an id is issued just for a null picture.
    if (result.pixmap.isNull() && requestId)
      result.requestId = ++gCounter;
  }
  if (requestId)
    *requestId = result.requestId;
  return result.pixmap;
}

} // namespace

void PtImage::setService(Service* service) { gService = service; }

void PtImage::request(int mediaId, int width, int height, const PtSmartPointer<PtImageReceiver>& receiver,
                      Result& result, eModelId model) {
  if (Service* service = Installed())
    return service->request(mediaId, width, height, receiver, result, model);
  int id = 0;
  result.pixmap = Answer(3, mediaId, width, height, model, &id);
  result.requestId = id;
}

PtPixmap PtImage::requestPreview(int mediaId, int width, int height, eModelId model) {
  if (Service* service = Installed())
    return service->requestPreview(mediaId, width, height, model);
  return Answer(1, mediaId, width, height, model, nullptr);
}

void PtImage::request(int mediaId, int width, int height, PtPixmap& out, eModelId model) {
  if (Service* service = Installed())
    return service->request(mediaId, width, height, out, model);
  out = Answer(2, mediaId, width, height, model, nullptr);
}

void PtImage::request(int mediaId, const QString& path, ModelMediaType type, int width, int height,
                      bool useQuick, PtPixmap& out, eModelId model) {
  if (Service* service = Installed())
    return service->request(mediaId, path, type, width, height, useQuick, out, model);
  out = Answer(0, mediaId, width, height, model, nullptr);
}

void PtImage::cancel(int requestId) {
  if (Service* service = Installed())
    return service->cancel(requestId);
  // An id of 0 or less names no pending request, so it is not logged.
  if (requestId > 0)
    sCancelled.push_back(requestId);
}

void PtImage::loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height,
                                    PtPixmap& out) {
  if (Service* service = Installed())
    return service->loadMediaFailedPixmap(path, type, width, height, out);
  const int id = (!path.isEmpty() && QFileInfo::exists(path)) || type == kMediaProject ? 259 : 258;
  PtPixmaps* depot = TovikQt::pixDepot();
  const QImage image = depot ? depot->getImage(id) : QImage();
  // Cleared before the early return, so the caller never keeps an older picture by mistake.
  out = PtPixmap();
  if (image.isNull() || width <= 0 || height <= 0)
    return;
  // The aspect ratio is ignored so that the picture fills the asked size exactly.
  out.convertFromImage(
      image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace PtGridLinks
