//===- application/panels/KeywordFiles.h - Keyword sets on disk ------------===//
//
// The keyword tree on disk, in two formats:
//
//   the keyword set file "Tovik Kelvra Keywords.xml" in the program's
//   support folder: read once, by the first GetKeywordRoot (the default
//   sets when it is missing or bad), and replaced whole by
//   WriteKeywordsToDisk (a temporary file beside it renamed over it; a
//   failed write leaves the old file as it was);
//
//   tab-indented keyword text, exported and imported on the user's
//   command: one line per persistent node, (depth - 1) tabs, the name,
//   excluded names in brackets; on reading CR, LF and CRLF end lines,
//   "{...}" lines and blank lines are ignored.
//
// A keyword set file that exists but cannot be read or parsed is copied
// aside once per run ("Tovik Kelvra Keywords.xml" and the date and time)
// before the first write replaces it, so the user's keywords survive the
// defaults being written over them. When the copy cannot be made the file
// is not replaced.
//
// Trees of any depth are read, written and freed without recursion.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_KEYWORDFILES_H
#define APPLICATION_PANELS_KEYWORDFILES_H

#include <string>

#include "application/panels/KeywordModel.h"

namespace KelvraUI {

inline constexpr const char kKeywordSetFileName[] = "Tovik Kelvra Keywords.xml";

/// The keyword set file's path; empty when the support folder cannot be
/// made.
std::string KeywordSetFilePath();

/// The tree from the keyword set file, else the default sets.
KeywordNodeRef LoadKeywordsFromDisk();
/// A fresh root with the three default sets, sorted.
KeywordNodeRef MakeDefaultKeywordTree();
/// Clears the changed flag and writes the tree when there is one; false
/// when it was not written.
bool WriteKeywordsToDisk();
/// Forgets that this run's keyword file was bad or copied aside (tests).
void ForgetKeywordFileState();

/// Fills root from keyword set XML; throws a text on a parse error.
KeywordNodeRef ParseKeywordSetXml(const Tarvo::CString& text, const KeywordNodeRef& root);
/// The same from the file's own bytes, undecoded.
KeywordNodeRef ParseKeywordSetXmlBytes(const std::string& bytes, const KeywordNodeRef& root);

/// Writes the whole tree's keyword text as fileName in folder (a single
/// name: false for "", ".", ".." or a name with "/"), replacing a file of
/// that name whole; a failure leaves the old file as it was.
bool ExportKeywordsText(const std::string& folder, const Tarvo::CString& fileName);
/// Merges the text file at path into the tree; with replace the tree is
/// emptied first, once the file has been read. False when nothing was
/// read.
bool ImportKeywordsText(const std::string& path, bool replace);

/// A name as attribute text of the side panels' XML files: the five
/// entities, tabs and line ends as character references, other control
/// characters (which no XML file can hold) left out.
std::string XmlAttributeText(const Tarvo::CString& name);

/// The tab characters at the start of line.
int CountLeadingTabs(const std::string& line);

} // namespace KelvraUI

#endif
