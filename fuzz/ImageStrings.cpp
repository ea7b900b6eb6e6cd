// ImageStrings.cpp - fuzzes "newImage" with script strings: the input is cut
// at zero bytes into up to five texts of one character per byte, taken as
// image data, resource names or file names in a folder of a PNG, a JPEG and
// a GIF file. Every input either makes an image whose data states keep their
// bytes or fails with 19, 20, 48 or 509; no image outlives its value.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "wendlin/tests/TestToolkit.h"

namespace {

/// A private folder of three pictures, made the current folder.
const bool gFolder = [] {
  static std::string folder = std::filesystem::temp_directory_path().string() + "/fuzz-images-XXXXXX";
  if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) {
    std::abort();
  }
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  std::ofstream("a.png", std::ios::binary) << "\x89PNG\r\n\x1a\n....";
  std::ofstream("b.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE1....";
  std::ofstream("c.gif", std::ios::binary) << "GIF89a";
  return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  static WendlinTest::Toolkit toolkit;
  (void)gFolder;
  NbCore::Array arguments;
  std::u16string units;
  bool anyText = false;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      // Names stay inside the folder: no path separators, and a lone 'u'
      // stands for a missing state.
      if (units.find(u'/') != std::u16string::npos) {
        return 0;
      }
      if (units == u"u") {
        arguments.append(NbCore::Variant());
      } else {
        arguments.append(NbCore::Variant(NbCore::String(units)));
        anyText = true;
      }
      units.clear();
      continue;
    }
    units += static_cast<char16_t>(data[i]);
  }
  (void)anyText;
  uint32_t id = 0;
  int32_t kind = 0;
  toolkit.wendlin->getIDForName(NbCore::String("newImage"), id, kind, 0);
  {
    NbCore::Variant image;
    const int32_t code = toolkit.wendlin->call(id, arguments, image, nullptr);
    if (code == 0) {
      auto* made = image.getLiveObject()
                       ? static_cast<Wendlin::UIImage*>(image.getLiveObject()->getAs(Wendlin::kImageID))
                       : nullptr;
      if (!made) {
        std::abort();
      }
      for (int32_t s = 0; s < Wendlin::UIImage::kStates; ++s) {
        if (made->getKind(s) == Wendlin::kImageData &&
            made->readImageData(s).size() != arguments[static_cast<uint32_t>(s)].getString().length()) {
          std::abort();
        }
        if (made->getKind(s) == Wendlin::kImageFile && made->getFormat(s) != Wendlin::kFormatPNG &&
            made->getFormat(s) != Wendlin::kFormatJPEG) {
          std::abort();
        }
      }
    } else if (code != 19 && code != 20 && code != 48 && code != 509) {
      std::abort();
    }
  }
  if (Wendlin::UIImage::liveCount() != 0) {
    std::abort();
  }
  return 0;
}
