// PtImageFile.h - STAND-IN for the imaging library's JPEG file writer.
//
// STAND-IN until "Fetchora metadata and imaging" brings PtImageFile: the
// least the sink view needs, saveToJpeg through the DCT codec. It lives in
// an inline namespace of its own so that the real class is never linked in
// its place.
#ifndef FETCHORA_DIALOG_STANDINS_PTIMAGEFILE_H
#define FETCHORA_DIALOG_STANDINS_PTIMAGEFILE_H

class QImage;
class QString;

inline namespace PtDialogStandIns {

class PtImageFile {
public:
  // Writes the image as a baseline JPEG with the codec's q-factor for quality
  // index quality + 1 (1 to 13; any other index uses that of quality 6). The
  // file is written under a temporary name in the target's folder and then
  // renamed over the path, so a failed write leaves what was there. False
  // for an empty image, one wider or higher than 65535 pixels, or when the
  // support layer is not started or the file cannot be written.
  static bool saveToJpeg(const QImage& image, const QString& path, int quality);
};

} // namespace PtDialogStandIns

#endif
