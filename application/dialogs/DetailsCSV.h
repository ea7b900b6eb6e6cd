//===- application/dialogs/DetailsCSV.h - The show-details table as CSV ----===//
//
// The show-details dialog's export: the table, column-major (every column
// as long as the first), one line per row, cells joined by "," and each
// line ending in one line feed; UTF-8, no header, no byte-order mark. A
// cell holding a double quote has its quotes doubled and is enclosed in
// double quotes; one holding a comma, a line feed or a carriage return is
// enclosed too, so that every reader gets the same rows back. The file is
// written to a temporary name in its folder and renamed over the old one:
// a failed export leaves the old file as it was.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DETAILSCSV_H
#define APPLICATION_DIALOGS_DETAILSCSV_H

#include <string>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// One cell as the file holds it.
std::string CSVCell(const std::string& text);
/// The whole file's text; empty without columns.
std::string DetailsCSVText(const std::vector<std::vector<Tarvo::CString>>& columns);
/// Writes the text to path; false when it could not be written.
bool WriteDetailsCSV(const std::vector<std::vector<Tarvo::CString>>& columns, const std::string& path);

} // namespace KelvraUI

#endif
