//===- application/dialogs/GloamOperations.h - Raw-converter settings on a selection ===//
//
// ApplyGloamSettings runs one settings operation of the raw converter on a
// selection: it warns first when metadata writes are pending (they might
// overwrite the settings), sorts the files into those the converter takes
// (locked files only for kind 0), those it does not handle (left out
// silently) and raw files it does not recognise (one alert with a link to
// the converter's support page), runs the converter with the core's
// worker threads halted and the converter-busy flag set, and afterwards:
// files the user marked for deletion go to the caller's list, changed
// files are checked for outside changes and get new thumbnails, and files
// to open go to the image editor with their settings
// (ImageEditorHandOver.h). When nothing could be applied it says so,
// unless every selected file was an unrecognised raw file.
//
// The preset functions read the converter's list for the menus.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_GLOAMOPERATIONS_H
#define APPLICATION_DIALOGS_GLOAMOPERATIONS_H

#include <cstdint>
#include <list>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CObjID;
} // namespace Tarvo

namespace KelvraUI {

struct OpenTarget;

class DialogScripts;
class MessageAlertWithURL;


/// Appends the converter's preset names; the vector's size afterwards.
size_t GetGloamPresetNames(std::vector<Tarvo::CString>& names);
Tarvo::CString GetGloamPresetName(unsigned long index);
/// The name of the settings copied last; empty when none.
Tarvo::CString GetCopiedGloamPreset();

/// While the converter runs (the remote panel then only brings the
/// program to the front).
bool IsGloamBusy();

/// What ApplyGloamSettings asks of the converter and shows; tests hand
/// their own. A null member keeps the converter's or the alert's own.
struct GloamCalls {
  /// Whether the converter's handler is there.
  bool (*available)() = nullptr;
  Velmira::RawSupportType (*handledFile)(const ZFileSpec& spec, const Tarvo::CString& extension) = nullptr;
  bool (*applySettings)(std::list<Velmira::FBBulkInfo>& files, const KelvraCommon::GloamParams& params) = nullptr;
  /// Runs the alert with the link (the converter's support page).
  void (*runLinkAlert)(MessageAlertWithURL& alert) = nullptr;
  /// The hand-over of the files to open to the image editor.
  void (*openInImageEditor)(const KelvraCore::NodeList& nodes, const std::vector<std::string>& settings) = nullptr;
  /// What the image editor's own hand-over runs its script through (not
  /// owned); null runs none.
  DialogScripts* scripts = nullptr;
};

/// Answers 0 in every case; deletions is appended to.
int32_t ApplyGloamSettings(const std::vector<KelvraCore::KelvraNodeRef>& selection,
                           const KelvraCommon::GloamParams& operation, KelvraCore::NodeList& deletions,
                           const GloamCalls& calls = {});
/// A raw converter session over the nodes an open request hands it: its
/// kind, preset and whether the image editor is missing become the
/// converter's operation; the image editor's hand-over runs through
/// scripts.
void RunGloamSession(DialogScripts* scripts, const KelvraCore::NodeList& nodes,
                     const OpenTarget& target, KelvraCore::NodeList& deletions);

} // namespace KelvraUI

#endif
