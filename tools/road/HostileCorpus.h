//===- tools/road/HostileCorpus.h - Files of a few kilobytes that lie -----===//
//
// The hostile corpus: files of at most 64 KB, each a well-formed start of
// its kind whose headers claim far more than its bytes hold (a frame, a
// strip, a tile, a page, a chunk, a record), or that make its reader loop,
// nest, inflate or scan without end; and beside them an ordinary small
// file of each kind, half one plain colour (its signature) so that a test
// finds its picture on the screen. Every file is made here, byte by byte
// (zlib for the compressed ones), the same on every machine.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_HOSTILECORPUS_H
#define TOOLS_ROAD_HOSTILECORPUS_H

#include <string>
#include <vector>

#include "tools/road/RoadScreen.h"

namespace road {

struct CorpusFile {
  std::string name;    // file name, its extension the kind's
  std::string kind;    // one of kCorpusKinds
  std::string family;  // what it tries: "stated size", "strips", "inflation", ...
  std::string bytes;
  bool hostile = true;
  Rgb signature = {};  // an ordinary file's plain colour
};

/// Every kind of file the corpus holds.
inline constexpr const char* kCorpusKinds[] = {"TIFF", "PDF", "EPS", "PNG", "JPEG", "display list"};

/// The largest file the corpus holds, and the goal's file size.
inline constexpr size_t kCorpusMaxBytes = 64 * 1024;

/// Every hostile file, in a fixed order.
std::vector<CorpusFile> HostileCorpus();
/// An ordinary small file of each kind the programs draw: a photo, a scan
/// TIFF, a PDF page, an EPS drawing and a PNG.
std::vector<CorpusFile> OrdinaryCorpus();

/// Writes FILE into FOLDER (made when missing); its path.
std::string WriteCorpusFile(const std::string& folder, const CorpusFile& file);

}  // namespace road

#endif
