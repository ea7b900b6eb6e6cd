// Writes a plug-in's resource image from a PiPL description, for the
// ".kelvra_rsrc" sections of the plug-ins the build makes (those it ships
// and those of the tests).
//
//   qz-make-resources OUT pipl [version=N] KEY=VALUE ... [pipl ...]
//
// Keys of vendor 'TOVK': kind (four characters), ivrs adpt AcpM StsP vers
// bvrs (32-bit numbers), RelP (one byte), pinm (a zero-terminated name),
// mi32 (a length byte and the name), expt (name:version,...). Everything is
// written big-endian, as a resource holds it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/res/PlatRes.h"

namespace {

void Put32(std::string& s, uint32_t v) {
  s += char(v >> 24);
  s += char(v >> 16);
  s += char(v >> 8);
  s += char(v);
}

uint32_t Code(const std::string& s) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | uint8_t(i < int(s.size()) ? s[i] : ' ');
  return v;
}

void Pad(std::string& s) {
  while (s.size() % 4)
    s += '\0';
}

std::string PropertyData(const std::string& key, const std::string& value) {
  std::string d;
  if (key == "kind") {
    Put32(d, Code(value));
  } else if (key == "RelP") {
    d += char(std::strtoul(value.c_str(), nullptr, 0));
  } else if (key == "pinm") {
    d = value;
    d += '\0';
  } else if (key == "mi32") {
    d += char(value.size());
    d += value;
  } else if (key == "expt") {
    std::vector<std::string> entries;
    std::size_t at = 0;
    while (at <= value.size()) {
      const std::size_t comma = value.find(',', at);
      entries.push_back(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos)
        break;
      at = comma + 1;
    }
    Put32(d, uint32_t(entries.size()));
    for (const auto& e : entries) {
      const std::size_t colon = e.find(':');
      std::string name = e.substr(0, colon);
      name += '\0';
      Pad(name);
      Put32(d, uint32_t(name.size() + 4));
      d += name;
      Put32(d, uint32_t(std::strtoul(e.substr(colon + 1).c_str(), nullptr, 0)));
    }
  } else {
    Put32(d, uint32_t(std::strtoul(value.c_str(), nullptr, 0)));
  }
  return d;
}

struct PiPL {
  uint32_t version = 0;
  std::vector<std::pair<std::string, std::string>> properties;
};

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qz-make-resources OUT pipl [version=N] KEY=VALUE ...\n");
    return 2;
  }
  std::vector<PiPL> pipls;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "pipl") {
      pipls.emplace_back();
      continue;
    }
    const std::size_t eq = arg.find('=');
    if (pipls.empty() || eq == std::string::npos) {
      std::fprintf(stderr, "qz-make-resources: unexpected '%s'\n", arg.c_str());
      return 2;
    }
    const std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
    if (key == "version")
      pipls.back().version = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
    else
      pipls.back().properties.emplace_back(key, value);
  }
  std::vector<plat::res::NewResource> resources;
  int16_t id = 16000;
  for (const auto& p : pipls) {
    std::string r;
    Put32(r, p.version);
    Put32(r, uint32_t(p.properties.size()));
    for (const auto& [key, value] : p.properties) {
      std::string data = PropertyData(key, value);
      Put32(r, Code("TOVK"));
      Put32(r, Code(key));
      Put32(r, 0);
      Put32(r, uint32_t(data.size()));
      Pad(data);
      r += data;
    }
    resources.push_back({Code("PiPL"), id++, r});
  }
  const std::string image = plat::res::BuildResourceImage(resources);
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "qz-make-resources: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
