//===- application/dialogs/ImageEditorHandOver.cpp ------------------------===//
#include "application/dialogs/ImageEditorHandOver.h"

#include <cstdio>

#include "application/dialogs/DialogScripts.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/CString.h"

namespace KelvraUI {

namespace {

// Builds a script that sends the image editor a second script as message text, and runs it through
// the scripting host. The fragments below are joined in a fixed order, and several of them open or
// close a quoted literal that another fragment continues, so none can be changed or moved alone.
// Paths and settings packets are cleaned and escaped before they are spliced in. OpenInImageEditor
// collects the paths, BuildImageEditorScript assembles the text, and EscapeScriptLiteral serves
// both kinds of data.
constexpr char kBegin[] = "var bt = new KelvraTalk; bt.target = 'tessaline'; ";
constexpr char kVar[] = "var ";
constexpr char kSettingsName[] = "xmpSettings";
constexpr char kBlobOpen[] = " = \"<xmlblob>";
constexpr char kBlobClose[] = "</xmlblob>\"; ";
constexpr char kSettingsArray[] = "var fileSettings = Array(";
constexpr char kSettingsComma[] = ",";
// Leaves the body's single-quoted literal to call encodeURI in the local script, then kDecodeClose
// enters it again. The packet's value is therefore encoded when the local script runs and decoded
// when the body does.
constexpr char kDecodeOpen[] = "decodeURI(\"' + encodeURI(";
constexpr char kDecodeClose[] = ") + '\")";
// Ends the literal that kBodyBegin opened and starts another, so kFilesArray lands inside a
// literal with or without settings.
constexpr char kSettingsEnd[] = ");'; bt.body +='";
constexpr char kBodyBegin[] =
    "bt.body = 'KelvraTalk.bringToFront(\"tessaline\"); try { app.bringToFront(); var savedDialogMode = "
    "app.displayDialogs; app.displayDialogs = DialogModes.ERROR;'; bt.body += '";
constexpr char kFilesArray[] = "var files = Array (";
constexpr char kFilesComma[] = ", ";
constexpr char kFileOpen[] = "File(\"";
constexpr char kFileClose[] = "\")";
constexpr char kFilesEnd[] = ");";
constexpr char kOpenLoop[] =
    " for(var index = 0; index < files.length; index++) { var openDesc = new ActionDescriptor(); "
    "openDesc.putPath (stringIDToTypeID (\"target\"), files[index]); openDesc.putBoolean (stringIDToTypeID "
    "(\"forceRecording\"), true);";
constexpr char kOpenSettings[] =
    "if (fileSettings[index].length > 1) { var tglDesc = new ActionDescriptor(); tglDesc.putEnumerated "
    "(charIDToTypeID(\"Sett\"), charIDToTypeID(\"Sett\"), charIDToTypeID(\"Cst \")); tglDesc.putString "
    "(charIDToTypeID(\"XMPp\"), fileSettings[index]); openDesc.putObject (charIDToTypeID(\"As  \"), "
    "stringIDToTypeID(\"Tovik Gloam\"), tglDesc); }";
constexpr char kEnd[] =
    " app.executeAction (stringIDToTypeID( \"open\" ), openDesc); } } finally { app.displayDialogs = "
    "savedDialogMode; }'; bt.send();";

void AppendCodeUnitEscape(std::string& out, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
  out += buffer;
}

/// A packet on one line, its double quotes made apostrophes.
std::string SettingsText(const std::string& packet) {
  std::string out;
  for (char c : packet) {
    // Only line feeds are dropped here; a carriage return passes through and is escaped later.
    if (c == '\n')
      continue;
    out += c == '"' ? '\'' : c;
  }
  return out;
}

/// The path as the body's File("...") argument, inside the local script's
/// single-quoted literal.
std::string PathLiteral(const std::string& path) {
  std::string text;
  for (char c : path) {
    if (c == '"')
      text += "%22";
    else
      text += c;
  }
  // The inner literal is escaped first, for the body's double quotes, and the result again for the
  // local script's single quotes. C:\a'b becomes C:\\a'b and then C:\\\\a\'b; each script's parser
  // removes one layer.
  return EscapeScriptLiteral(EscapeScriptLiteral(text, '"'), '\'');
}

} // namespace

std::string EscapeScriptLiteral(const std::string& text, char quote) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a UTF-8 byte of 0x80 or more could be negative as a plain char and would
    // then pass the control-character test below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      AppendCodeUnitEscape(out, c);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line inside a literal.
      AppendCodeUnitEscape(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      // Skips the other two bytes of the three-byte sequence, which the escape has replaced.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string BuildImageEditorScript(const std::vector<std::string>& paths,
                                   const std::vector<std::string>* settings) {
  std::string script = kBegin;
  std::string fileSettings;
  if (settings != nullptr) {
    fileSettings = kSettingsArray;
    // Counts from 1 so that the variables are named xmpSettings1, xmpSettings2 and so on, while
    // the packet is read at n - 1. Each declaration goes into the local script ahead of the body
    // that refers to it.
    for (size_t n = 1; n <= settings->size(); ++n) {
      const std::string name = kSettingsName + std::to_string(n);
      script += kVar + name + kBlobOpen + EscapeScriptLiteral(SettingsText((*settings)[n - 1]), '"') +
                kBlobClose;
      if (n > 1)
        fileSettings += kSettingsComma;
      fileSettings += kDecodeOpen + name + kDecodeClose;
    }
    fileSettings += kSettingsEnd;
  }
  script += kBodyBegin;
  script += fileSettings;
  script += kFilesArray;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0)
      script += kFilesComma;
    script += kFileOpen + PathLiteral(paths[i]) + kFileClose;
  }
  script += kFilesEnd;
  script += kOpenLoop;
  if (settings != nullptr)
    script += kOpenSettings;
  script += kEnd;
  return script;
}

void OpenInImageEditor(DialogScripts* scripts, const KelvraCore::NodeList& nodes,
                       const std::vector<std::string>* settings) {
  if (nodes.empty() || scripts == nullptr)
    return;
  std::vector<std::string> paths;
  for (const KelvraCore::KelvraNodeRef& node : nodes) {
    const std::string path = node ? node->GetFilePath().UTF8String() : std::string();
    // Leaving out just this path would shift the later files against their settings.
    if (path.empty())
      return; // a node without a file cancels the whole hand-over
    paths.push_back(path);
  }
  const std::string script = BuildImageEditorScript(paths, settings);
  Tarvo::CString caption, text;
  // The call needs somewhere to put its caption and text; both are discarded.
  scripts->executeScript(Tarvo::CString::FromUTF8(script), &caption, &text);
}

} // namespace KelvraUI
