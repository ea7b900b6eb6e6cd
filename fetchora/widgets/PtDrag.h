// PtDrag.h - the drag data of media leaving a grid: an in-process handle to
// the dragged ids, their files as URLs and, for one image, the picture.
#ifndef FETCHORA_WIDGETS_PTDRAG_H
#define FETCHORA_WIDGETS_PTDRAG_H

#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <memory>
#include <string>

class QDropEvent;
class QWidget;

// The record a drag's handle names.
struct PtDragMediaInfo {
  PtModelMediaIdList ids;
  unsigned int viewId = 0;
};

// Offers "plain/type" ("IM2", a digit, eight hex digits naming a record of
// this process), "text/uri-list" (file URIs percent-encoded from the bytes
// of the files' names, which need not be UTF-8) and, for one image,
// "image/png" and "image/jpeg" made on first request. The record lives as long as this
// object, which its QDrag deletes when exec returns. Main thread only.
class PtDrag : public QMimeData {
  Q_OBJECT

public:
  static const char* const kMimeType; // "plain/type"

  ~PtDrag() override;

  // Null for an empty list.
  static PtDrag* makeDragObject(const PtModelMediaIdList& ids, unsigned long viewId,
                                QWidget* source);
  // The data starts with "IM2" and names a live record (so the drag is ours).
  static bool isMediaDrag(const QMimeData* data);
  // The live record the data names; null for short, foreign or stale data.
  static const PtDragMediaInfo* getDragInfo(const QMimeData* data);

  // The small picture served until (or when) the file at sourcePath (its
  // bytes) cannot be read; the whole picture is read on the first request.
  void setImage(const QImage& image, const std::string& sourcePath);
  // The file URI of an absolute path given as its bytes: "file://" and the
  // path with every byte but letters, digits, "-._~" and "/" written %XX.
  static QByteArray fileUri(const std::string& pathBytes);
  QStringList formats() const override;

protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override;

private:
  PtDrag() = default;
  quint32 mKey = 0;
  QImage mImage;
  mutable std::string mSourcePath;
  mutable QImage mFullImage;
};

#endif
