//===- platform/fileinfo/PlatFileInfo.h - The File Info dialog ------------===//
//
// The metadata dialog both programs open over one item's XMP (or a
// metadata template's): tabs of labelled fields, each editing one XMP
// property, with OK and Cancel. Linux has no such library, so this is our
// own, over a Qt dialog and our XMP core. A program hands in the fields it
// wants shown (Kelvra its Metadata panel's editable fields, Fetchora the
// description fields below) with their texts; the dialog hands back which
// the user changed. FillFromPacket and WriteToPacket read and write those
// texts in a packet by each field's form, for a caller without a metadata
// model of its own.
//
// List forms show their items joined by "; " and are split again at ";"
// or ","; a language alternative is its "x-default" item. An emptied field
// removes its property.
//
// The dialog is application-modal; it is made a child of the window whose
// native id is given when that window is one of the program's own Qt
// widgets. With a template offer the dialog shows one more field, the name
// under which the caller is to keep the result as a template (empty: none).
//
// Main thread; needs a QApplication (widgets): without one Run answers
// false at once.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FILEINFO_PLATFILEINFO_H
#define PLATFORM_FILEINFO_PLATFILEINFO_H

#include <string>
#include <vector>

namespace plat::fileinfo {

enum class Form { Text, LanguageAlternative, UnorderedList, OrderedList };

struct Field {
  std::string panel; ///< the tab it shows on
  std::string label;
  std::string ns, property;
  Form form = Form::Text;
  bool multiLine = false;
  bool readOnly = false;
  std::string text;    ///< in: the value shown; out: as the user left it
  bool edited = false; ///< out: the user changed the text
};

struct Dialog {
  std::string title;
  unsigned long parentWindow = 0; ///< native id of the parent window; 0: none
  bool readOnly = false;          ///< every field read-only
  std::vector<Field> fields;
  bool offerTemplateName = false; ///< show the "Save as Template" field
  std::string templateName;       ///< out: what was typed there, trimmed
};

/// Runs the dialog until the user closes it; true for OK. The fields'
/// texts and edited flags (and the template name) are set only on OK.
bool Run(Dialog& dialog);

/// The description fields of a template or of custom metadata: title,
/// author, description, keywords, copyright notice and its web address.
std::vector<Field> DescriptionFields();

/// Sets each field's text from PACKET (serialised XMP); an empty packet
/// leaves every text empty. False when the packet does not parse.
bool FillFromPacket(std::vector<Field>& fields, const std::string& packet);
/// PACKET with every edited field written back (the other properties kept),
/// serialised into OUT; an empty packet starts from none. False, OUT
/// untouched, when the packet does not parse or a value cannot be written.
bool WriteToPacket(const std::vector<Field>& fields, const std::string& packet, std::string& out);
/// The list items of a list field's text: split at ';' and ',', each
/// trimmed, the empty ones left out.
std::vector<std::string> SplitList(const std::string& text);

} // namespace plat::fileinfo

#endif
