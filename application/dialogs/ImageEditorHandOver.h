//===- application/dialogs/ImageEditorHandOver.h - Raw files to the image editor ===//
//
// The hand-over of files to the image editor: a local script that sends the
// editor ("tessaline") a message whose body is a second script; the editor
// opens each file with its dialogs limited to errors and, when settings
// are given, with that file's raw-converter settings packet (index-aligned
// with the files). The local script holds each packet as a string literal
// and the body carries it URI-encoded inside a decodeURI call.
//
// Every string literal of the two scripts is made by one escaper, after
// the texts' own replacements: a packet loses its line feeds and its
// double quotes become apostrophes; a path's double quotes become "%22".
// The escaper writes a backslash, the literal's own quote, CR, LF, U+2028,
// U+2029 and the other control characters as escapes, so any path or
// packet gives scripts that parse and name it exactly. A path passes two
// literals (the local script's, then the body's), so a backslash in it is
// written four times; an apostrophe becomes \' and a double quote %22.
//
// Running the script is the scripting host's; where the editor is not
// installed its message cannot be delivered, and nothing else happens.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_IMAGEEDITORHANDOVER_H
#define APPLICATION_DIALOGS_IMAGEEDITORHANDOVER_H

#include <string>
#include <vector>

#include "core/extensions/ExtensionTypes.h"

namespace KelvraUI {

class DialogScripts;

/// text as the inside of a string literal quoted with quote (' or ").
std::string EscapeScriptLiteral(const std::string& text, char quote);

/// The local script for the files' full paths (UTF-8) and, when settings
/// is not null, one settings packet per file.
std::string BuildImageEditorScript(const std::vector<std::string>& paths,
                                   const std::vector<std::string>* settings);

/// Builds the script for the nodes' files and runs it through scripts;
/// results and errors are ignored. Nothing happens for no nodes, when a
/// node has no file, or without scripts.
void OpenInImageEditor(DialogScripts* scripts, const KelvraCore::NodeList& nodes,
                       const std::vector<std::string>* settings);

} // namespace KelvraUI

#endif
