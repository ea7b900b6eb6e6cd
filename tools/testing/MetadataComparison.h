// MetadataComparison.h - a written file's tags beside the original's.
//
// What the metadata writers' corpus tests share: a file's tags as exiftool
// reads them ("[Group] Name" to value, with the maker notes' block and
// the pictures that offsets point at standing as their bytes), what
// exiftool's validation finds, the tags every write may stamp, and the
// tags a write changed, added or dropped beyond those it may set, and
// the differences a corpus still lets pass.
#pragma once

#include <map>
#include <set>
#include <initializer_list>
#include <string>
#include <vector>

namespace kelvra_testing {

/// exiftool's tags of a file, "[Group] Name" to value (-a -G1 -n); the file
/// system's, exiftool's own and the composite ones left out. A tag a file
/// holds twice counts once per value; the maker notes' block stands as
/// its bytes, and the thumbnail's and preview's offsets as their pictures.
using Tags = std::map<std::string, std::string>;
Tags ReadTags(const std::string& path);

/// The value of KEY in TAGS, "" when it has none.
std::string TagOf(const Tags& tags, const std::string& key);

/// What exiftool's validation finds in the file, one warning each.
std::set<std::string> Findings(const std::string& path);

/// The file's bytes.
std::string Slurp(const std::string& path);

/// Every write stamps these; a packet made anew names its writer, and a
/// save records itself in xmpMM (a new instance, a history entry).
extern const std::set<std::string> kEveryWrite;
/// IPTC's digest and record heads follow the IPTC they cover.
extern const std::set<std::string> kIptcTwins;

/// ALLOWED with what every write stamps, and IPTC's twins when it holds an
/// IPTC tag.
std::set<std::string> WithTwins(std::set<std::string> allowed);

/// What a write changed unasked, from the tags BEFORE to AFTER: one line
/// "  - [Group] Name: old" for a tag outside ALLOWED that changed or went,
/// "  + [Group] Name: new" for one that came (new XMP excepted: it sets
/// *newXmp instead, the packet's copy of the file's own EXIF).
std::string Unasked(const Tags& before, const Tags& after, const std::set<std::string>& allowed, bool* newXmp);

/// What the writers still do in a few files of a corpus, and why: a test
/// lets these differences pass and checks that each still happens (one
/// that stops leaves its list).
struct Left {
  const char* file;   // the end of its path
  const char* writer; // the start of the writer's name; "" for every writer
  const char* what;   // the start of the difference
  const char* reason;
  mutable int seen = 0;
};

/// The entry of [BEGIN, END) that lets WHAT pass for FILE and WRITER,
/// counted as seen; null when none does.
const Left* FindLeft(const Left* begin, const Left* end, const std::string& file, const std::string& writer,
                     const std::string& what);

/// What every writer of the browser still does in a few files of the
/// camera corpus (CameraFiles), and why, followed by OWN: the list a corpus
/// test of those writers lets pass.
std::vector<Left> CameraCorpusLeft(std::initializer_list<Left> own);

} // namespace kelvra_testing
