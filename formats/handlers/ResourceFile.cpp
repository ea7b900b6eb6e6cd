//===- formats/handlers/ResourceFile.cpp - Editing a resource fork --------===//

#include "formats/handlers/ResourceFile.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "formats/handlers/FBFileFormat.h"

namespace Velmira {

namespace {

// The 16-byte header is padded with zeros up to here.
constexpr uint32_t kDataStart = 256;

// The casts keep bytes from 0x80 up from being sign-extended where char is signed. Nothing is
// bounds-checked here; Parse tests each range before it reads.
uint32_t Be16(const std::string& s, uint64_t at) {
  return uint32_t(uint8_t(s[std::size_t(at)])) << 8 | uint8_t(s[std::size_t(at) + 1]);
}
uint32_t Be32(const std::string& s, uint64_t at) { return Be16(s, at) << 16 | Be16(s, at + 2); }

// Keeps only the low 16 bits. Serialize checks its section sizes afterwards to reject offsets that
// were cut here.
void Put16(std::string& s, uint32_t v) {
  s += char(v >> 8);
  s += char(v);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v >> 16);
  Put16(s, v & 0xFFFF);
}
void Set16(std::string& s, std::size_t at, uint32_t v) {
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}

} // namespace

bool ResourceFile::Parse(const std::string& fork) {
  fResources.clear();
  const uint64_t size = fork.size();
  if (size < 16)
    return false;
  const uint64_t dataOffset = Be32(fork, 0), mapOffset = Be32(fork, 4);
  const uint64_t dataLength = Be32(fork, 8), mapLength = Be32(fork, 12);
  // Thirty bytes are the smallest map: 28 fixed ones and the type count. The fixed fields can
  // therefore be read without further tests.
  if (dataOffset > size || dataLength > size - dataOffset || mapOffset > size || mapLength > size - mapOffset ||
      mapLength < 30)
    return false;
  const uint64_t mapEnd = mapOffset + mapLength;
  fAttributes = uint16_t(Be16(fork, mapOffset + 22));
  const uint64_t typeList = mapOffset + Be16(fork, mapOffset + 24);
  const uint64_t nameList = mapOffset + Be16(fork, mapOffset + 26);
  if (typeList + 2 > mapEnd)
    return false;
  // Counts are stored less one. The mask turns 0xFFFF into 0 types; the count per type below has
  // no mask, so 0xFFFF there means 65536 resources.
  const uint32_t typeCount = (Be16(fork, typeList) + 1) & 0xFFFF; // 0xFFFF: no types
  if (typeList + 2 + uint64_t(typeCount) * 8 > mapEnd)
    return false;
  // Collected aside and moved in at the end, so a fault in a late entry leaves the object empty
  // rather than half filled.
  std::vector<ForkResource> resources;
  for (uint32_t t = 0; t < typeCount; ++t) {
    const uint64_t entry = typeList + 2 + uint64_t(t) * 8;
    const uint32_t type = Be32(fork, entry);
    const uint32_t count = Be16(fork, entry + 4) + 1;
    // Reference lists are located from the start of the type list, not from the map.
    const uint64_t refs = typeList + Be16(fork, entry + 6);
    if (refs + uint64_t(count) * 12 > mapEnd)
      return false;
    for (uint32_t r = 0; r < count; ++r) {
      const uint64_t ref = refs + uint64_t(r) * 12;
      ForkResource res;
      res.type = type;
      res.id = int16_t(Be16(fork, ref));
      const uint32_t nameOffset = Be16(fork, ref + 2);
      // One word holds two fields: 0x20000100 means attributes 0x20 and data at 0x100 from the
      // start of the data section.
      const uint32_t word = Be32(fork, ref + 4);
      res.attributes = uint8_t(word >> 24);
      const uint64_t at = dataOffset + (word & 0xFFFFFF);
      if (at + 4 > dataOffset + dataLength)
        return false;
      const uint64_t length = Be32(fork, at);
      if (length > dataOffset + dataLength - at - 4)
        return false;
      res.data = fork.substr(std::size_t(at + 4), std::size_t(length));
      if (nameOffset != 0xFFFF) {
        const uint64_t name = nameList + nameOffset;
        // The first test must come before the second, which reads the length byte at that place.
        if (name + 1 > mapEnd || name + 1 + uint8_t(fork[std::size_t(name)]) > mapEnd)
          return false;
        res.hasName = true;
        res.name = fork.substr(std::size_t(name + 1), uint8_t(fork[std::size_t(name)]));
      }
      resources.push_back(std::move(res));
    }
  }
  fResources = std::move(resources);
  return true;
}

std::string ResourceFile::Serialize() const {
  // Types in the order they first appear, each with its resources.
  std::vector<uint32_t> types;
  for (const ForkResource& r : fResources)
    if (std::find(types.begin(), types.end(), r.type) == types.end())
      types.push_back(r.type);

  std::string data;
  // Data and name offsets are kept in the order of fResources, while the references are written
  // grouped by type; the index i joins the two.
  std::vector<uint32_t> dataOffsets;
  for (const ForkResource& r : fResources) {
    dataOffsets.push_back(uint32_t(data.size()));
    Put32(data, uint32_t(r.data.size()));
    data += r.data;
  }
  std::string names;
  std::vector<uint32_t> nameOffsets;
  for (const ForkResource& r : fResources) {
    if (!r.hasName) {
      nameOffsets.push_back(0xFFFF);
      continue;
    }
    nameOffsets.push_back(uint32_t(names.size()));
    const std::string name = r.name.substr(0, 255);
    names += char(name.size());
    names += name;
  }

  std::string typeList;
  // With no types this wraps to 0xFFFF, which Parse reads back as none. Such a fork is still 256 +
  // 30 bytes long, so an empty result means only that the layout could not hold the resources.
  Put16(typeList, uint32_t(types.size()) - 1);
  std::string refs;
  // Measured from the type list, as Parse expects: with two types the first list is at 2 + 16 =
  // 18, and after three references of 12 bytes the second is at 54.
  const uint32_t refsStart = 2 + uint32_t(types.size()) * 8;
  for (uint32_t type : types) {
    uint32_t count = 0;
    const uint32_t listAt = refsStart + uint32_t(refs.size());
    for (std::size_t i = 0; i < fResources.size(); ++i) {
      const ForkResource& r = fResources[i];
      if (r.type != type)
        continue;
      ++count;
      Put16(refs, uint16_t(r.id));
      Put16(refs, nameOffsets[i]);
      Put32(refs, uint32_t(r.attributes) << 24 | (dataOffsets[i] & 0xFFFFFF));
      Put32(refs, 0);
    }
    Put32(typeList, type);
    Put16(typeList, count - 1);
    Put16(typeList, listAt);
  }
  typeList += refs;
  // Offsets the layout cannot hold: no fork rather than a damaged one.
  if (data.size() > 0xFFFFFF || 28 + typeList.size() > 0xFFFF || names.size() > 0xFFFF)
    return std::string();

  // With 100 bytes of data the map starts at 356.
  const uint32_t mapOffset = kDataStart + uint32_t(data.size());
  std::string map(28, '\0');
  Set16(map, 22, fAttributes);
  Set16(map, 24, 28);
  Set16(map, 26, uint32_t(28 + typeList.size()));
  map += typeList;
  map += names;

  std::string header;
  Put32(header, kDataStart);
  Put32(header, mapOffset);
  Put32(header, uint32_t(data.size()));
  Put32(header, uint32_t(map.size()));
  // The header copy goes in last because it holds the final length of the map.
  map.replace(0, 16, header);
  std::string fork = header;
  fork.resize(kDataStart, '\0');
  fork += data;
  fork += map;
  return fork;
}

// The pointer leads into the vector, so a later Remove or Parse makes it stale. Of duplicates the
// first is returned.
ForkResource* ResourceFile::Find(uint32_t type, int16_t id) {
  for (ForkResource& r : fResources)
    if (r.type == type && r.id == id)
      return &r;
  return nullptr;
}

bool ResourceFile::Remove(uint32_t type, int16_t id) {
  auto at = std::find_if(fResources.begin(), fResources.end(),
                         [&](const ForkResource& r) { return r.type == type && r.id == id; });
  if (at == fResources.end())
    return false;
  fResources.erase(at);
  return true;
}

// Go by the returned code, not by out: a failed read leaves out already resized, and a failed size
// query leaves its old contents.
int16_t ReadWholeResourceFork(const plat::fs::Ref& file, std::string& out) {
  int16_t fork = -1;
  if (int16_t err = plat::fs::OpenFork(file, true, plat::fs::kRdPerm, fork))
    return err;
  uint64_t size = 0;
  int16_t err = plat::fs::GetForkSize(fork, size);
  if (err == 0) {
    out.assign(std::size_t(size), '\0');
    err = plat::fs::ReadFork(fork, plat::fs::kFSFromStart, 0, size, out.data(), nullptr);
  }
  plat::fs::CloseFork(fork);
  return err;
}

int16_t WriteWholeResourceFork(const plat::fs::Ref& file, const std::string& bytes) {
  int16_t fork = -1;
  if (int16_t err = plat::fs::OpenFork(file, true, plat::fs::kRdWrPerm, fork))
    return err;
  int16_t err = plat::fs::WriteFork(fork, plat::fs::kFSFromStart, 0, bytes.size(), bytes.data(), nullptr);
  // The fork is cut only after a successful write, so an error does not also cost the bytes past
  // the new end.
  if (err == 0)
    err = plat::fs::SetForkSize(fork, plat::fs::kFSFromStart, int64_t(bytes.size()));
  plat::fs::CloseFork(fork);
  return err;
}

bool ClearObsoleteResourcesInFork(std::string& fork) {
  ResourceFile file;
  if (!file.Parse(fork))
    return false;
  bool changed = file.Remove(FourCharCode("ANPA"), 10000);

  // Fourteen bytes are needed to read the entry count at offset 12.
  if (ForkResource* pnot = file.Find(FourCharCode("pnot"), 0); pnot && pnot->data.size() >= 14) {
    // Worked on as a copy, because each Remove below shifts the vector under pnot and may even
    // remove the table's own resource.
    std::string table = pnot->data;
    uint32_t count = Be16(table, 12);
    bool removed = false;
    bool tableGone = false;
    // The size must match exactly, 54 bytes for two entries; otherwise the table and what it names
    // are left alone.
    if (count > 0 && table.size() == uint64_t(count) * 20 + 14) {
      for (uint32_t i = 0; i < count;) {
        const std::size_t entry = 14 + std::size_t(i) * 20;
        const uint32_t kind = Be32(table, entry + 4);
        const uint32_t type = Be32(table, entry + 8);
        const int16_t id = int16_t(Be16(table, entry + 12));
        // An entry goes only if its resource was found and removed; one naming an absent resource
        // stays in the table.
        if ((kind == FourCharCode("Desc") || kind == FourCharCode("KeyW")) && file.Remove(type, id)) {
          tableGone = tableGone || (type == FourCharCode("pnot") && id == 0);
          table.erase(entry, 20);
          --count;
          removed = true;
          continue; // the next entry moved into this place
        }
        ++i;
      }
    }
    if (removed) {
      changed = true;
      // The table itself may have been one of the resources removed.
      if (ForkResource* kept = tableGone ? nullptr : file.Find(FourCharCode("pnot"), 0)) {
        table.resize(std::size_t(count) * 20 + 14);
        Set16(table, 12, count);
        kept->data = table;
      }
    }
  }
  // Returning before Serialize keeps an unaffected fork byte for byte, as rewriting could change
  // its layout.
  if (!changed)
    return false;
  std::string rewritten = file.Serialize();
  if (rewritten.empty())
    return false;
  fork.swap(rewritten);
  return true;
}

} // namespace Velmira
