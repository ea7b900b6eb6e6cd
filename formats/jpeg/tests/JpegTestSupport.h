// JpegTestSupport.h - helpers for the codec tests: test images, the reference library, our decoder over memory.
#pragma once

#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/testing/JpegTesting.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

// A deterministic photo-like image: gradients, edges and noise.
std::vector<uint8_t> MakeImage(int width, int height, int channels, uint32_t seed = 1);

// One scan of a progressive script for the reference encoder.
struct ScriptScan {
  int components;  // in the scan
  int index[4];    // frame positions of those components
  int ss, se, ah, al;
};

struct EncodeSpec {
  int width = 64;
  int height = 48;
  int components = 3;       // 1, 3 or 4 (4: CMYK with the transform segment)
  int hSampling = 2;        // of the first component; the others are 1
  int vSampling = 2;
  int quality = 90;
  int restartMCUs = 0;      // 0: no restart markers
  bool oneScanPerComponent = false;
  bool ycck = false;        // 4 components stored as YCCK
  bool noTransformSegment = false;
  bool progressive = false;          // the reference library's standard script
  bool optimizeTables = false;       // Huffman tables made for the image's own codes
  std::vector<ScriptScan> script = {};  // a progressive script of one's own
};

// Encodes with the reference library.
std::vector<uint8_t> Encode(const EncodeSpec& spec, const std::vector<uint8_t>& pixels);

// ReferenceDecode (JpegTesting.h) with these options; a test failure when the
// reference library rejects the stream.
Image ReferenceDecode(const std::vector<uint8_t>& jpeg, int scale, bool accurate = true, bool components = false);

// Decodes with our decoder into interleaved `space` with `channels` bytes
// per pixel; `result` gets the first non-zero result.
Image Decode(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, int channels, bool reduced,
             DexJPEGResult* result, bool lenient = false);
// The same with the decode options {scale, scale}.
Image DecodeAtScale(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, int channels, int scale,
                    DexJPEGResult* result, bool lenient = false);

// Largest absolute difference over the area both images cover, in the first
// `channels` channels.
int MaxDifference(const Image& a, const Image& b, int channels = 4);

std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace jpegtest
