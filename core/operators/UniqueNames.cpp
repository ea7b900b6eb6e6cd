//===- core/operators/UniqueNames.cpp - Names of copies -------------------===//
#include "core/operators/UniqueNames.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "framework/text/CString.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

// Finds a free name for an item by counting up in parentheses until the caller's test finds the
// name unused. The path is cut into folder, name and extension, SplitWords separates a trailing
// counter, and the parts are joined again around the next number. Nothing is created or reserved,
// so the answer holds only for the moment of the check. Splitting keeps empty words, so that
// double spaces survive the rejoining.
std::vector<std::string> SplitWords(const std::string& name) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = name.find(' ', start);
    words.push_back(name.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos)
      return words;
    start = space + 1;
  }
}

/// The counter a word in parentheses holds: its leading decimal digits,
/// 0 without any.
long CounterOf(const std::string& inner) {
  const char* text = inner.c_str();
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end == text ? 0 : value;
}

} // namespace

std::string UniqueTargetPath(const std::string& target, bool isFolder,
                             const std::function<bool(const std::string&)>& exists) {
  if (!exists(target))
    return target;
  std::string path = target;
  // Trailing slashes would leave an empty leaf; a lone "/" is kept.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string name = leaf;
  std::string extension;
  if (!isFolder) {
    // Only the last dot counts: "a.tar.gz" gives the name "a.tar" and the extension "gz".
    const std::size_t dot = leaf.rfind('.');
    if (dot != std::string::npos) {
      name = leaf.substr(0, dot);
      extension = leaf.substr(dot + 1);
    }
  }
  // For ".jpg" the name before the dot is empty, so "Copy.jpg" is tried first, without a counter.
  if (name.empty()) {
    Tarvo::CString copy("$$$/Kelvra/MoveCopyOperator/Copy=Copy");
    copy.ConvertZString();
    name = copy.UTF8String();
    const std::string first = folder + name + (extension.empty() ? "" : "." + extension);
    if (!exists(first))
      return first;
  }
  long counter = 0;
  std::vector<std::string> words = SplitWords(name);
  if (words.size() >= 2) {
    const std::string& last = words.back();
    // The size test keeps a lone "(" or ")" from passing as a counter.
    if (last.size() >= 2 && last.front() == '(' && last.back() == ')') {
      counter = CounterOf(last.substr(1, last.size() - 2));
      words.pop_back();
      name.clear();
      for (std::size_t i = 0; i < words.size(); ++i)
        name += (i ? " " : "") + words[i];
    }
  }
  std::string candidate;
  do {
    // Raised before the first try, so a name without a counter starts at 1 and "Trip (7)" goes on
    // with 8.
    ++counter;
    candidate = folder + name + " (" + std::to_string(counter) + ")";
    if (!isFolder && !extension.empty())
      candidate += "." + extension;
  } while (exists(candidate));
  return candidate;
}

std::string UniqueTargetPath(const std::string& target, bool isFolder) {
  return UniqueTargetPath(target, isFolder, [](const std::string& path) {
    struct ::stat st {};
    return plat::fs::LStatus(path, st) == 0;
  });
}

} // namespace KelvraCore
