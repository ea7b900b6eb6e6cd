// MetadataComparison.cpp - a written file's tags beside the original's.
#include "MetadataComparison.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "Exiftool.h"

namespace kelvra_testing {

// Starts from one listing of the whole file, then asks exiftool again for each picture behind an
// offset and once for the maker notes. The map is empty when exiftool cannot be run, as only
// stdout is looked at.
Tags ReadTags(const std::string& path) {
  Tags tags;
  std::istringstream in(Exiftool({"-a", "-G1", "-n", "-s", path}).out);
  for (std::string line; std::getline(in, line);) {
    // A line looks like "[IFD0]   Make   : X". The first " : " ends the name, so a value may hold
    // more of them.
    const size_t close = line.find(']'), colon = line.find(" : ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos)
      continue;
    const std::string group = line.substr(1, close - 1);
    // Composite tags are exiftool's own sums of the others.
    if (group == "System" || group == "ExifTool" || group == "File" || group == "Composite")
      continue;
    // Cuts out what stands between "]" and " : " and trims the padding on both sides. The line
    // above gives the key "[IFD0] Make" and the value "X".
    std::string name = line.substr(close + 1, colon - close - 1);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string key = "[" + group + "] " + name;
    // A tag that a file holds twice (two directories of one group) counts
    // once per value.
    std::string value = line.substr(colon + 3);
    // emplace leaves a key that is already there alone, so the second value is joined to the
    // first: 3 and then 5 give "3 | 5". The order is exiftool's, and a swap counts as a change.
    auto [at, fresh] = tags.emplace(key, value);
    if (!fresh)
      at->second += " | " + value;
  }
  // Offsets of pictures that a longer segment before them moves along:
  // the pictures' bytes stand for them.
  for (auto& [key, value] : tags) {
    // Stays empty for the tags that keep their value. "[MPImage2] MPImageStart" becomes
    // "-MPImage2:PreviewImage", the group being the text between the brackets.
    std::string picture;
    if (key == "[IFD1] ThumbnailOffset")
      picture = "-IFD1:ThumbnailImage";
    else if (key.rfind("[MPImage", 0) == 0 && key.find("] MPImageStart") != std::string::npos)
      picture = "-" + key.substr(1, key.find(']') - 1) + ":PreviewImage";
    if (picture.empty())
      continue;
    // The size and hash replace the offset, so a picture that only moved compares equal. std::hash
    // promises the same result only within one run of the program: these values can be compared
    // with each other but not written into a test.
    const std::string bytes = Exiftool({"-b", "-m", picture, path}).out;
    value = "picture of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
  }
  // A file without maker notes gets no key at all, so a write that loses the block shows up as a
  // dropped tag.
  const std::string notes = Exiftool({"-b", "-MakerNotes", path}).out;
  if (!notes.empty())
    tags["[MakerNotes] block"] = std::to_string(notes.size()) + " bytes, " +
                                 std::to_string(std::hash<std::string>{}(notes));
  return tags;
}

// A missing tag and one with an empty value both give ""; a caller that must tell them apart has
// to look into TAGS itself.
std::string TagOf(const Tags& tags, const std::string& key) {
  const auto it = tags.find(key);
  return it == tags.end() ? std::string() : it->second;
}

// The "Validate" line is exiftool's summary and may itself speak of warnings, so it is left out.
// Being a set, the result holds equal lines once.
std::set<std::string> Findings(const std::string& path) {
  std::set<std::string> out;
  std::istringstream in(Exiftool({"-validate", "-warning", "-error", "-a", "-s", path}).out);
  for (std::string line; std::getline(in, line);)
    if (line.find("Warning") != std::string::npos && line.find("Validate") == std::string::npos)
      out.insert(line);
  return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Spelled just as ReadTags builds its keys, "[Group] Name" with one blank, since they are looked
// up by exact match.
const std::set<std::string> kEveryWrite = {"[XMP-xmp] MetadataDate",        "[XMP-x] XMPToolkit",
                                           "[XMP-xmpMM] InstanceID",         "[XMP-xmpMM] HistoryAction",
                                           "[XMP-xmpMM] HistoryChanged",     "[XMP-xmpMM] HistoryInstanceID",
                                           "[XMP-xmpMM] HistoryWhen",        "[XMP-xmpMM] HistorySoftwareAgent",
                                           "[XMP-xmpMM] HistoryParameters"};
const std::set<std::string> kIptcTwins = {"[Photoshop] IPTCDigest", "[IPTC] CodedCharacterSet",
                                          "[IPTC] ApplicationRecordVersion"};

// Any key of the "[IPTC]" group brings in the twins: {"[IPTC] Keywords"} grows to 13 entries,
// itself, the nine of every write and the three twins.
std::set<std::string> WithTwins(std::set<std::string> allowed) {
  const bool iptc =
      std::any_of(allowed.begin(), allowed.end(), [](const std::string& k) { return k.rfind("[IPTC]", 0) == 0; });
  allowed.insert(kEveryWrite.begin(), kEveryWrite.end());
  if (iptc)
    allowed.insert(kIptcTwins.begin(), kIptcTwins.end());
  return allowed;
}

std::string Unasked(const Tags& before, const Tags& after, const std::set<std::string>& allowed, bool* newXmp) {
  std::string unasked;
  // A changed tag is reported here, with its old value, and not again below, where keys known from
  // BEFORE are passed over. A rating going from 3 to 5 gives one "-" line with 3.
  for (const auto& [key, value] : before)
    if (!allowed.count(key) && (!after.count(key) || after.at(key) != value))
      unasked += "\n  - " + key + ": " + value;
  bool mirrored = false;
  for (const auto& [key, value] : after) {
    if (allowed.count(key) || before.count(key))
      continue;
    // XMP that the packet took from the file's own EXIF, new beside what
    // the file held: counted on its own.
    if (key.rfind("[XMP-", 0) == 0)
      mirrored = true;
    else
      unasked += "\n  + " + key + ": " + value;
  }
  // Set to false as well as true, so a value from an earlier call does not linger. Null is allowed
  // for callers that don't ask.
  if (newXmp != nullptr)
    *newXmp = mirrored;
  return unasked;
}

// The first entry that matches wins and is the only one counted, so a narrow entry has to stand
// before a wider one for the same file.
const Left* FindLeft(const Left* begin, const Left* end, const std::string& file, const std::string& writer,
                     const std::string& what) {
  for (const Left* l = begin; l != end; ++l) {
    const std::string tail = l->file;
    // The size is checked first, as the subtraction would wrap round for a path shorter than the
    // entry's. An empty writer is the start of every name and so matches them all.
    if (file.size() >= tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0 &&
        writer.rfind(l->writer, 0) == 0 && what.rfind(l->what, 0) == 0) {
      // Works through a pointer to const because the count is mutable.
      ++l->seen;
      return l;
    }
  }
  return nullptr;
}

std::vector<Left> CameraCorpusLeft(std::initializer_list<Left> own) {
  static const char* const kNoImage =
      "a JPEG without a picture (no scan, only a thumbnail's SOI and EOI): the safe replace cannot check the "
      "image it keeps and refuses it as a write error, which is raised naming the file";
  // The entries hold bare pointers, which stay valid after the return because they point to
  // literals. The runs of blanks in the warnings count, since FindLeft compares the start
  // character by character.
  std::vector<Left> left = {
      {"canon_makernote_variant_1.jpg", "", "not written", kNoImage},
      {"fuji_makernote_variant_1.jpg", "", "not written", kNoImage},
      {"olympus_makernote_variant_2.jpg", "", "not written", kNoImage},
      {"olympus_makernote_variant_3.jpg", "", "not written", kNoImage},
      {"olympus_makernote_variant_4.jpg", "", "not written", kNoImage},
      {"olympus_makernote_variant_5.jpg", "", "not written", kNoImage},
      {"pentax_makernote_variant_2.jpg", "", "not written", kNoImage},
      {"pentax_makernote_variant_3.jpg", "", "not written", kNoImage},
      {"pentax_makernote_variant_4.jpg", "", "not written", kNoImage},
      {"ExifTool.jpg", "", "Warning                         : [minor] Adjusted AFCP offsets",
       "its AFCP trailer counts offsets from the file's start, which the grown XMP segment moves"},
      {"verizon.jpg", "caption", "Warning                         : Bad format (0) for IFD0 entry 5",
       "the same entry as before (entry 4), one further on: the new ImageDescription goes before it by tag"},
  };
  // Copied, as the list's own storage need not outlive the call. Coming last, these entries are
  // reached only when no shared one matches first.
  left.insert(left.end(), own.begin(), own.end());
  return left;
}

} // namespace kelvra_testing
