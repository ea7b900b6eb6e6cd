// PtImage.h - the grid's way to the download engine's picture service, as far as grid cells ask
// for pictures.
//
// The engine's image front end lies above the grid, so the grid asks through
// this class: the three request forms, the asynchronous request, cancel and
// the failure picture. The program installs the front end as the service
// (setService, PtInstallImageFrontEndInGrid) before main, and every request
// goes to it. Without one it answers from the model's media items (their
// thumbnail, resampled), and tests may script the answers. It lives in an
// inline namespace of its own so that the engine's PtImage is never linked
// in its place.
#ifndef FETCHORA_WIDGETS_PTIMAGE_H
#define FETCHORA_WIDGETS_PTIMAGE_H

#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"
#include "fetchora/shellbase/PtShellTypes.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"

#include <QString>

#include <functional>

class PtException;

inline namespace PtGridLinks {

// Receives the final picture of an asynchronous request, on another thread.
class PtImageReceiver : public PtSmartPointerBase {
public:
  virtual void notify(int requestId, const PtPixmap& pixmap) = 0;
  virtual void cancelled(int requestId) = 0;
  virtual void failed(int requestId, const PtException& error) = 0;
};

class PtImage {
public:
  // The immediate answer of an asynchronous request: a picture to draw now
  // and, when positive, the id under which the final one will come.
  struct Result {
    PtPixmap pixmap;
    int requestId = 0;
  };

  static void request(int mediaId, int width, int height,
                      const PtSmartPointer<PtImageReceiver>& receiver, Result& result,
                      eModelId model);
  static PtPixmap requestPreview(int mediaId, int width, int height, eModelId model);
  static void request(int mediaId, int width, int height, PtPixmap& out, eModelId model);
  static void request(int mediaId, const QString& path, ModelMediaType type, int width, int height,
                      bool useQuick, PtPixmap& out, eModelId model);
  static void cancel(int requestId);
  // Picture 259 when the file exists or the type is 3, else 258, at the size.
  static void loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height,
                                    PtPixmap& out);

  // The picture service that answers the grid's requests; a script still
  // comes first.
  class Service {
  public:
    virtual ~Service() = default;
    virtual void request(int mediaId, int width, int height, const PtSmartPointer<PtImageReceiver>& receiver,
                         Result& result, eModelId model) = 0;
    virtual PtPixmap requestPreview(int mediaId, int width, int height, eModelId model) = 0;
    virtual void request(int mediaId, int width, int height, PtPixmap& out, eModelId model) = 0;
    virtual void request(int mediaId, const QString& path, ModelMediaType type, int width, int height,
                         bool useQuick, PtPixmap& out, eModelId model) = 0;
    virtual void cancel(int requestId) = 0;
    virtual void loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height,
                                       PtPixmap& out) = 0;
  };
  // Set once before main (or by a test); null removes it.
  static void setService(Service* service);

  //===-- For tests ----------------------------------------------------------===//
  // Which form answered: 0 with a path, 1 preview, 2 cached, 3 asynchronous.
  struct Call {
    int form;
    int mediaId;
    int width;
    int height;
    eModelId model;
  };
  // Replaces every answer while set: fills the picture and the request id.
  static std::function<void(const Call&, Result&)> sScript;
  static std::vector<Call> sCalls;
  static std::vector<int> sCancelled;
};

} // namespace PtGridLinks

#endif
