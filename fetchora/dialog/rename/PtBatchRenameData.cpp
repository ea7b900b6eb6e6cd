// PtBatchRenameData.cpp - the Advanced Rename rule list, its ranges and its rule string.
#include "fetchora/dialog/rename/PtBatchRenameData.h"

#include <charconv>
#include <string_view>

const helperInitQueryBoundsArray initQueryObject;

helperInitQueryBoundsArray::helperInitQueryBoundsArray() {
  const std::pair<int, int> none(-1, -1);
  mValues[Text] = none;
  mFormats[Text] = none;
  mValues[NewExtension] = none;
  mFormats[NewExtension] = none;
  mValues[CurrentFilename] = {NameExtension, Extension};
  mFormats[CurrentFilename] = {OriginalCase, lowercase_Format};
  mValues[PreservedFilename] = {NameExtension, Extension};
  mFormats[PreservedFilename] = {OriginalCase, lowercase_Format};
  mValues[SequenceNumber] = none;
  mFormats[SequenceNumber] = {OneDigit, SixDigits};
  mValues[SequenceLetter] = {UPPERCASE_Value, lowercase_Value};
  mFormats[SequenceLetter] = none;
  mValues[Date] = {DateCreated, Yesterday};
  mFormats[Date] = {MMDDYYYY, MS};
  mValues[Metadata] = {Aperture, Title};
  mFormats[Metadata] = none;
}

std::pair<int, int> helperInitQueryBoundsArray::getSecondComboBounds(int type) const {
  return type >= 0 && type < 8 ? mValues[type] : std::pair<int, int>(-1, -1);
}

std::pair<int, int> helperInitQueryBoundsArray::getThirdComboBounds(int type) const {
  return type >= 0 && type < 8 ? mFormats[type] : std::pair<int, int>(-1, -1);
}

void PtBatchRenameData::renumber() {
  int id = 0;
  for (PtBatchRenameWidgetState& r : rules)
    r.id = id++;
}

void PtBatchRenameData::insertNewComponentAtEnd(const PtBatchRenameWidgetState& state) {
  if (rules.size() == kMaxRules)
    return;
  rules.push_back(state);
  renumber();
}

void PtBatchRenameData::insertNewComponentBefore(int position,
                                                 const PtBatchRenameWidgetState& state) {
  if (position < 0 || position >= static_cast<int>(rules.size()))
    return;
  rules.insert(rules.begin() + position, state);
  renumber();
}

void PtBatchRenameData::modifyRenameComponentAt(int position,
                                                const PtBatchRenameWidgetState& state) {
  if (position < 0 || position >= static_cast<int>(rules.size()))
    return;
  PtBatchRenameWidgetState& r = rules[static_cast<std::size_t>(position)];
  r.type = state.type;
  r.value = state.value;
  r.valueEntered = state.valueEntered;
  r.valueIndex = state.valueIndex;
  r.formatIndex = state.formatIndex;
  r.id = position;
}

void PtBatchRenameData::deleteRenameComponentAt(int position) {
  if (position < 0 || position >= static_cast<int>(rules.size()))
    return;
  rules.erase(rules.begin() + position);
  renumber();
}

//===-- The rule string ---------------------------------------------------------===//

namespace {

constexpr std::string_view unique_pattern = "#";
constexpr std::string_view unique_section_pattern = "|$%";

std::string addDoubleQuotes(const std::string& text) { return "\"" + text + "\""; }

QString stripDoubleQuotes(QString text) {
  if (text.size() >= 2) {
    if (text.startsWith(QLatin1Char('"')))
      text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
      text.chop(1);
  }
  return text;
}

// A whole decimal integer that fits an int; nothing else.
bool ReadInt(std::string_view text, int& out) {
  if (text.empty())
    return false;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return false;
  out = value;
  return true;
}

void serialize_to_string(const PtBatchRenameWidgetState& r, std::string& out) {
  out += std::to_string(r.type);
  out += unique_pattern;
  out += addDoubleQuotes(r.valueEntered ? r.value.toStdString() : std::string());
  out += unique_pattern;
  out += std::to_string(r.valueIndex);
  out += unique_pattern;
  out += std::to_string(r.formatIndex);
  out += unique_section_pattern;
}

PtBatchRenameWidgetState deserialize_string(std::string_view piece) {
  PtBatchRenameWidgetState r;
  std::size_t hash = piece.find(unique_pattern);
  if (hash == std::string_view::npos || !ReadInt(piece.substr(0, hash), r.type))
    return r;
  std::string_view rest = piece.substr(hash + 1);
  hash = rest.find(unique_pattern);
  if (hash == std::string_view::npos)
    return r;
  const std::string_view value = rest.substr(0, hash);
  r.value =
      stripDoubleQuotes(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  r.valueEntered = !r.value.isEmpty();
  rest = rest.substr(hash + 1);
  hash = rest.find(unique_pattern);
  if (hash == std::string_view::npos || !ReadInt(rest.substr(0, hash), r.valueIndex))
    return r;
  ReadInt(rest.substr(hash + 1), r.formatIndex);
  return r;
}

} // namespace

void PtBatchRenameData::operator>>(std::string& out) const {
  for (const PtBatchRenameWidgetState& r : rules)
    serialize_to_string(r, out);
}

void PtBatchRenameData::operator<<(const std::string& in) {
  rules.clear();
  if (in.empty())
    return;
  std::string_view rest(in);
  for (;;) {
    const std::size_t end = rest.find(unique_section_pattern);
    if (end == std::string_view::npos) {
      if (!rest.empty())
        rules.push_back(deserialize_string(rest));
      break;
    }
    rules.push_back(deserialize_string(rest.substr(0, end)));
    rest = rest.substr(end + unique_section_pattern.size());
  }
  renumber();
}
