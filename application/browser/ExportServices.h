//===- application/browser/ExportServices.h - Export services and presets -===//
//
// The export services (upload modules) and saved export presets that the
// File menu's Export To submenu, publishing by preset name and the hosted
// Export panel offer. Services are folders installed for the user
// ("Export Panel/Services/Installed/<language>" in the per-user support
// folder) and files of the program's resources ("PublishPanel/services");
// the Export panel's preferences ("Export Panel/Preferences/Export
// Panel.xml") may disable some. A preset is a file of the "Export
// Presets" folder named preset name, "[&]", service name and an
// extension. Nothing here creates a folder or reports a failure: what is
// missing contributes nothing.
//
// The service names are read once per run (the first call that finds
// something) and kept; the presets are read at every call.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_EXPORTSERVICES_H
#define APPLICATION_BROWSER_EXPORTSERVICES_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// The service names, sorted; duplicates (installed and built in) stay.
/// Read once and kept; any thread.
std::vector<Tarvo::CString> GetExportServiceNames();
/// The preset names of the preset files, in the folder's order.
std::vector<Tarvo::CString> GetExportPresetNames();
/// (preset name, service name) of every preset file, in the folder's order.
std::vector<std::pair<Tarvo::CString, Tarvo::CString>> GetExportPresets();

/// The folders, as paths; empty when the support folder cannot be had.
std::string GetExportPanelPreferencesFolder();
std::string GetInstalledExportServicesFolder();
std::string GetBuiltInExportServicesFolder();
/// The "Export Presets" folder when it exists.
bool FindExportPresetsFolder(std::string& out);

// The steps, for the tests and the fuzz target.
/// The disabled names of an "Export Panel.xml" text: the text from 26
/// characters after the first "_disabled_modules" up to its first double
/// quotation mark, split at ",", each piece without its extension. Empty
/// without the word or when the text ends sooner.
std::vector<std::string> ParseDisabledExportServices(std::string_view text);
/// A service's name from its base name: the text before the first
/// "_Upload" (all of it without one); empty when it is disabled or there
/// is nothing before the mark.
std::string ExportServiceName(const std::string& base, const std::vector<std::string>& disabled);
/// A file's name without the text from its last ".".
std::string ExportFileBaseName(const std::string& name);
/// Splits a preset file's name (without its extension) at its last "[&]";
/// false without one.
bool SplitExportPresetName(const std::string& base, std::string& preset, std::string& service);
/// Forgets the service names read, so the next call reads them again.
void ResetExportServiceNames();

} // namespace KelvraUI

#endif
