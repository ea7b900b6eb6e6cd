//===- wendlin/images/UIImage.h - Script images ----------------------------===//
//
// A script image holds up to four state images: 0 normal, 1 disabled, 2
// pressed, 3 rollover. Each comes from one source: a named resource, an
// image file, PNG or JPEG bytes carried in a string (one byte per
// character), or an application object. Scripts make images with the
// Wendlin object's "newImage" (one argument per state). A string is image
// data when it starts with a PNG or JPEG signature, else a registered
// resource name, else a path that must exist.
//
// UIImage is the platform-independent part; the platform subclass settles
// each state's format (named resources itself, files through
// getCheckedFormat, which fails with 509 for anything but PNG and JPEG) and
// makes the native images. On the Wendlin object's shut-down an image lets
// go of its files and application objects.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_IMAGES_UIIMAGE_H
#define WENDLIN_IMAGES_UIIMAGE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

/// Class id of images (getAs).
constexpr uint32_t kImageID = 0x55696D67; // 'Uimg'

enum ImageKind : int32_t { kImageNone = 0, kImageResource = 1, kImageFile = 2, kImageData = 3, kImageObject = 4 };
enum ImageFormat : int32_t {
  kFormatUnknown = 0,
  kFormatResource = 1,
  kFormatPNG = 2,
  kFormatJPEG = 3,
  kFormatGIF = 4,
  kFormatPICT = 5,
  kFormatBMP = 6,
};

class UIImage : public NbCore::LiveObject {
public:
  static constexpr int32_t kStates = 4;

  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// Same kinds, formats, file objects (identity) and names in all states.
  bool operator==(const NbCore::LiveObject& other) const override;
  /// The name of state 0, else the default text.
  int32_t toString(NbCore::String& out) override;
  /// 'WnXt' releases the image's resources.
  bool notify(const NbCore::Message& message) override;

  virtual void getSize(int32_t state, double& width, double& height) = 0;
  virtual int32_t getKind(int32_t state) const;
  virtual int32_t getFormat(int32_t state) const;
  virtual void setFormat(int32_t state, int32_t format);
  virtual bool hasFormat(int32_t state) const { return getFormat(state) != 0; }
  virtual const NbCore::FileSpec* getFileSpec(int32_t state) const;
  virtual const NbCore::String& getName(int32_t state) const;
  virtual NbCore::String getPathname(int32_t state) const;
  virtual NbCore::LiveObject* getObject(int32_t state) const;
  virtual NbCore::String getFormatName(int32_t state) const;
  /// The bytes of a file or data state; empty for the others.
  virtual std::vector<uint8_t> readImageData(int32_t state) const;
  virtual void* getNativeImage(int32_t state) = 0;
  /// The stored format, else the detected one (stored); 509 when none.
  virtual int32_t getCheckedFormat(int32_t state);
  virtual void releaseResources();
  /// 2 for a PNG file, 3 for a JPEG file, else 0.
  virtual int32_t detectFormat(int32_t state) const;
  virtual bool isPNGData(const NbCore::String& text) const;
  virtual bool isJPEGData(const NbCore::String& text) const;

  /// Format names: "resource", "PNG", "JPEG", "GIF", "PICT", "BMP"; "" else.
  static const char* formatName(int32_t format);
  /// The number of live images.
  static int32_t liveCount();

protected:
  UIImage();
  ~UIImage() override;
  /// Sets the states from "newImage"'s arguments; throws 19 or 48.
  void construct(const NbCore::Array& arguments);

private:
  struct State {
    int32_t kind = kImageNone;
    int32_t format = kFormatUnknown;
    NbCore::String name;
    std::unique_ptr<NbCore::FileSpec> fileSpec;
    NbCore::String data;
    NbCore::LiveObject* object = nullptr;
  };
  void setState(int32_t index, const NbCore::Variant& value);
  const State* state(int32_t index) const;

  State fStates[kStates];
};

/// The Wendlin object's group with "newImage".
class WendlinImageProperties : public NbCore::LiveComponent {
public:
  WendlinImageProperties();
  using NbCore::LiveComponent::call;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~WendlinImageProperties() override;
};

} // namespace Wendlin

#endif
