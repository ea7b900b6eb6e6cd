//===- platform/colour/ColourSettingsFile.h - Colour-settings file parser ---===//
//
// Reads the text of a colour-settings file (ColourSettingsFormat.md) into
// its entries. Outside data: every line, key and value is checked, and the
// whole text is refused on the first fault.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_COLOUR_COLOURSETTINGSFILE_H
#define PLATFORM_COLOUR_COLOURSETTINGSFILE_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace plat::colour {

struct ColourSettingsEntries {
  struct Profile {
    int kind = 0; // 0 built-in code, 1 description, 2 file
    uint32_t code = 0;
    std::string text;
  };
  std::string name;
  std::string description;
  /// Translated names and descriptions by language ("de") or language and
  /// country ("de_CH").
  std::map<std::string, std::string> localizedNames;
  std::map<std::string, std::string> localizedDescriptions;
  std::map<uint32_t, uint32_t> numbers;
  std::map<uint32_t, Profile> profiles;
};

/// Parses text into out; false (with the line and what is wrong in error)
/// when the text is not a colour-settings file.
bool ParseColourSettings(std::string_view text, ColourSettingsEntries& out, std::string* error);

} // namespace plat::colour

#endif
