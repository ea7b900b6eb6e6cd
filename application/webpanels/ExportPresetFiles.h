//===- application/webpanels/ExportPresetFiles.h - Saved export presets and modules =//
//
// What the Export panel keeps between runs, which its web page cannot
// write itself:
//
//   presets   one file per preset in the "Export Presets" folder, named
//             preset name, "[&]", service name and ".preset", holding the
//             page's settings text (the File menu's Export To lists them);
//             the folder is made when the first preset is saved
//   modules   the services turned off, in "Export Panel.xml" of the Export
//             panel's preferences folder, as the text after
//             "_disabled_modules" that the service list reads
//
// A preset's name and service become one file name: a name or service that
// holds "/", a control character, a service that holds "[&]", "." or "..",
// or one too long for a file name is refused, so that no preset is written
// outside its folder.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_EXPORTPRESETFILES_H
#define APPLICATION_WEBPANELS_EXPORTPRESETFILES_H

#include <string>
#include <vector>

namespace KelvraUI {

struct ExportPresetFile {
  std::string name;
  std::string service;
  std::string settings;
};

/// The presets of the folder, in its order; none when it does not exist.
std::vector<ExportPresetFile> ReadExportPresetFiles(const std::string& folder);
/// Writes the preset, replacing one of the same name and service; false
/// when its name cannot be a preset file's or it could not be written.
bool SaveExportPresetFile(const std::string& folder, const ExportPresetFile& preset);
/// Removes every file of the preset; false when none went.
bool RemoveExportPresetFile(const std::string& folder, const std::string& name, const std::string& service);

/// The modules turned off, as "Export Panel.xml" of the folder lists them.
std::vector<std::string> ReadDisabledExportModules(const std::string& folder);
/// Writes the list (a name holding "," or a double quotation mark is left
/// out); the folder is made when missing.
bool WriteDisabledExportModules(const std::string& folder, const std::vector<std::string>& modules);

} // namespace KelvraUI

#endif
