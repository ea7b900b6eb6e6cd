//===- application/dialogs/DetailsCSV.cpp ---------------------------------===//
#include "application/dialogs/DetailsCSV.h"

#include "platform/fs/PlatFS.h"

namespace KelvraUI {

// Turns a table held column by column into CSV text and writes it to a file, quoting each cell by
// its content: say "hi" becomes "say ""hi""".
std::string CSVCell(const std::string& text) {
  if (text.find('"') != std::string::npos) {
    std::string out = "\"";
    for (char c : text)
      out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }
  if (text.find_first_of(",\n\r") != std::string::npos)
    return "\"" + text + "\"";
  return text;
}

std::string DetailsCSVText(const std::vector<std::vector<Tarvo::CString>>& columns) {
  std::string out;
  if (columns.empty())
    return out;
  // The first column sets the number of rows. A shorter column gives an empty cell but keeps its
  // comma: columns {a, b} and {1} give the lines "a,1" and "b,".
  for (size_t row = 0; row < columns.front().size(); ++row) {
    for (size_t column = 0; column < columns.size(); ++column) {
      if (column > 0)
        out += ',';
      if (row < columns[column].size())
        out += CSVCell(columns[column][row].UTF8String());
    }
    out += '\n';
  }
  return out;
}

bool WriteDetailsCSV(const std::vector<std::vector<Tarvo::CString>>& columns, const std::string& path) {
  const size_t slash = path.rfind('/');
  // The path needs a folder and a name: "a.csv" and "/tmp/" are refused, while "/a.csv" is split
  // into "/" and "a.csv".
  if (slash == std::string::npos || slash + 1 == path.size())
    return false;
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  const std::string text = DetailsCSVText(columns);
  return plat::fs::ReplaceFileContents(folder, path.substr(slash + 1), text.data(), text.size(), 0644) == 0;
}

} // namespace KelvraUI
