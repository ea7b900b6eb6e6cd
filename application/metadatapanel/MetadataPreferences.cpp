//===- application/metadatapanel/MetadataPreferences.cpp ------------------===//
#include "application/metadatapanel/MetadataPreferences.h"

#include <string>
#include <vector>

#include "application/shell/PPreferences.h"
#include "application/shell/ShellHooks.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// The shift gives 4,194,304 bytes, the largest file the load asks for.
constexpr uint64_t kMaxFileBytes = 4u << 20;
constexpr uint32_t kMaxStringBytes = 64u * 1024;
constexpr uint32_t kMaxGroups = 10000;
constexpr uint32_t kMaxFields = 100000;
// The smallest records: a group (an empty string's length, two flags, a
// count) and a field (an empty string's length, a flag).
constexpr uint64_t kMinGroupBytes = 4 + 1 + 1 + 4;
// Both minimums assume the short form of an empty string, a lone zero length, so they bound from
// below what a record can occupy.
constexpr uint64_t kMinFieldBytes = 4 + 1;

/// Thrown for a body that ends early or holds an impossible size.
struct Damaged {};

uint64_t Left(const Tarvo::CContainer& stream) {
  return stream.GetLength() - stream.GetPosition();
}

// Every multi-byte number of the format is read through here, so a body that ends inside one
// raises Damaged before the stream is touched.
uint32_t ReadCount(Tarvo::CContainer& stream) {
  if (Left(stream) < 4)
    throw Damaged();
  return stream.Get_unum32();
}

bool ReadFlag(Tarvo::CContainer& stream) {
  if (Left(stream) < 1)
    throw Damaged();
  return stream.Get_unum8() != 0;
}

/// The text without its terminating zero.
std::string ReadText(Tarvo::CContainer& stream) {
  const uint32_t bytes = ReadCount(stream);
  // A zero length stands alone with no character count after it. Reading on would swallow four
  // bytes of the next item.
  if (bytes == 0)
    return {};
  ReadCount(stream); // the character count is not needed
  // Checked before the allocation, so a damaged length can't ask for more than 64 KiB or for more
  // than the stream still holds.
  if (bytes > kMaxStringBytes || bytes > Left(stream))
    throw Damaged();
  std::string text(bytes, '\0');
  stream.Get(text.data(), bytes);
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// Both counts include the terminating zero: "abc" is stored as 4, 4, the three letters and a zero,
// 12 bytes in all. An empty text therefore has length 1, not 0.
void WriteText(Tarvo::CStream& stream, const CString& text) {
  const std::string bytes = text.UTF8String();
  stream.Put_unum32(static_cast<uint32_t>(bytes.size() + 1));
  stream.Put_unum32(static_cast<uint32_t>(text.Count() + 1));
  stream.Put(bytes.data(), bytes.size());
  stream.Put_unum8(0);
}

} // namespace

std::string MetadataPreferencesPath() { return AppSupportFilePath(kMetadataPreferencesFileName); }

void WriteMetadataPreferences(Tarvo::CStream& stream, const MetadataGroupList& groups) {
  stream.Put_unum32(kMetadataPreferencesMagic);
  stream.Put_unum32(kMetadataPreferencesVersion);
  stream.Put_unum32(static_cast<uint32_t>(groups.size()));
  // List order is part of the format, because the reader matches groups and fields by position as
  // well as by name.
  for (const MetadataGroup& group : groups) {
    WriteText(stream, group.id);
    stream.Put_bool8(group.shownState != 0);
    stream.Put_bool8(group.expanded);
    stream.Put_unum32(static_cast<uint32_t>(group.fields.size()));
    for (const MetadataField& field : group.fields) {
      WriteText(stream, field.Key());
      stream.Put_bool8(field.shown);
    }
  }
}

// The list must already hold its groups and fields; stored choices are only laid over them, and
// nothing is added or reordered. True means the body was read through, even if no record matched.
bool ReadMetadataPreferences(Tarvo::CContainer& stream, MetadataGroupList& groups) {
  try {
    if (ReadCount(stream) != kMetadataPreferencesMagic ||
        ReadCount(stream) != kMetadataPreferencesVersion)
      return false;
    const uint32_t groupCount = ReadCount(stream);
    // Dividing avoids an overflowing product: with 25 bytes left, 25 / 10 allows 2 groups, so a
    // count of 3 is refused.
    if (groupCount > kMaxGroups || groupCount > Left(stream) / kMinGroupBytes)
      throw Damaged();
    for (uint32_t i = 0; i < groupCount; ++i) {
      const std::string id = ReadText(stream);
      const bool switchedOn = ReadFlag(stream);
      const bool expanded = ReadFlag(stream);
      MetadataGroup* group = nullptr;
      // A stored group counts only if the same id sits at the same index. Otherwise the pointer
      // stays null and the fields below are still read, which keeps the stream aligned on the next
      // group.
      if (i < groups.size() && groups[i].id.UTF8String() == id) {
        group = &groups[i];
        group->shownState = switchedOn ? 2 : 0;
        group->expanded = expanded;
      }
      const uint32_t fieldCount = ReadCount(stream);
      if (fieldCount > kMaxFields || fieldCount > Left(stream) / kMinFieldBytes)
        throw Damaged();
      for (uint32_t j = 0; j < fieldCount; ++j) {
        const std::string key = ReadText(stream);
        const bool shown = ReadFlag(stream);
        if (group != nullptr && j < group->fields.size() &&
            group->fields[j].Key().UTF8String() == key)
          group->fields[j].shown = shown;
      }
    }
    return true;
  } catch (const Damaged&) {
    return false;
  }
}

void LoadMetadataPreferences() {
  const std::string path = MetadataPreferencesPath();
  std::string bytes;
  if (path.empty() || !plat::fs::ReadSmallFile(path, bytes, kMaxFileBytes))
    return;
  try {
    Tarvo::CMemoryContainer stream(4096);
    stream.Put(bytes.data(), bytes.size());
    stream.SetReadPosition(0);
    // Passing false takes the list as it stands and doesn't start a build from here.
    ReadMetadataPreferences(stream, GetMetadataGroups(false));
  } catch (...) {
    // An unreadable file leaves the defaults.
  }
}

bool WriteMetadataToDisk() {
  const MetadataGroupList& groups = GetMetadataGroups(false);
  // An empty list has no choices to save; writing it would replace the stored ones with a file of
  // zero groups.
  if (groups.empty())
    return false;
  const std::string path = MetadataPreferencesPath();
  if (path.empty())
    return false;
  try {
    Tarvo::CMemoryContainer stream(4096);
    WriteMetadataPreferences(stream, groups);
    // Splits folder from name: "/a/b/File" gives "/a/b" and "File".
    const std::string::size_type slash = path.rfind('/');
    return plat::fs::ReplaceFileContents(path.substr(0, slash), path.substr(slash + 1),
                                         stream.Block().Data(),
                                         static_cast<size_t>(stream.GetLength())) == 0;
  } catch (...) {
    return false;
  }
}

void InstallMetadataPreferencesWriter() {
  // The list is fetched when the saver runs, not now, so later changes are included. The success
  // flag is dropped.
  SetShellSaver(ShellSave::kMetadataFieldChoices, [] { WriteMetadataToDisk(); });
}

} // namespace KelvraUI
