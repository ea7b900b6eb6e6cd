//===- core/extensions/fs/SearchStandIns.cpp - Searches as the models see them ===//

#include "core/extensions/fs/SearchStandIns.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "core/extensions/fs/FileSystemStandIns.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Writes a search as an escaped query string and keeps started searches in a process-wide table by
// number. StartQuerySession stores the node and search under a number taken from the clock, and
// MakeQuerySessionModel reads such a number from the start of a text and removes its entry. Every
// access to the table holds the table's mutex. The query string is built from the specification
// alone and touches no session.
struct QuerySession {
  KelvraNodeRef node;
  SearchSpecification search;
};

struct Sessions {
  std::mutex lock;
  std::map<uint64_t, QuerySession> byNumber;
  // The highest number given out. Clearing the sessions leaves it as it is, so a number is not
  // given out twice in one process.
  uint64_t last = 0;
};

Sessions& GetSessions() {
  static Sessions* sessions = new Sessions();
  return *sessions;
}

// Both "&" and "%" are absent from the list: the first separates fields, the second starts an
// escape, so a "%" in the input becomes "%25".
bool KeptAsItIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  for (const char* p = "-_.!~*'();/?:@=+$,#"; *p; ++p)
    if (c == static_cast<unsigned char>(*p))
      return true;
  return false;
}

// Only the value is escaped; the name goes out as it is. The leading "&" means something must
// already stand in the string.
void SearchStandInsAppend(std::string& out, const char* name, const CString& value) {
  out += '&';
  out += name;
  out += '=';
  out += EscapeURIText(value).UTF8String();
}

} // namespace

CString EscapeURIText(const CString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned, since the shift below indexes the hex table: 0xC3 gives 12 and 3,
  // hence "%C3".
  for (unsigned char c : text.UTF8String()) {
    if (KeptAsItIs(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return CString::FromUTF8(out);
}

// One condition on field "rating" with operator 3 and operand "a&b", all else at its default,
// gives "version=2&conjunction=and&field0=rating&op0=3&value0=a%26b". The flags are not written.
CString SearchSpecification::MakeQueryString() const {
  std::string out = "version=2";
  out += conjunction == 1 ? "&conjunction=or" : "&conjunction=and";
  if (maxResults > 0)
    out += "&maxResults=" + std::to_string(maxResults);
  if (rankField.NotEmpty())
    SearchStandInsAppend(out, "rank", rankField);
  for (std::size_t i = 0; i < conditionList.size(); ++i) {
    const std::string n = std::to_string(i);
    SearchStandInsAppend(out, ("field" + n).c_str(), conditionList[i].searchField);
    out += "&op" + n + "=" + std::to_string(conditionList[i].operatorType);
    SearchStandInsAppend(out, ("value" + n).c_str(), conditionList[i].operand);
  }
  for (std::size_t i = 0; i < scopes.size(); ++i)
    SearchStandInsAppend(out, ("scope" + std::to_string(i)).c_str(), scopes[i]);
  if (quickSearchItem.NotEmpty())
    SearchStandInsAppend(out, "quickSearchItem", quickSearchItem);
  if (quickSearchValue.NotEmpty())
    SearchStandInsAppend(out, "quickSearchValue", quickSearchValue);
  return CString::FromUTF8(out);
}

uint64_t StartQuerySession(const KelvraNodeRef& node, const SearchSpecification& search) {
  // 100 ns units since 1601, as file times count.
  constexpr uint64_t k1601To1970 = 116444736000000000ull;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  uint64_t number =
      k1601To1970 + static_cast<uint64_t>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  // Two calls within one 100 ns tick, or a clock set back, would repeat a number: with last at
  // 1000, a computed 1000 or 990 becomes 1001.
  if (number <= sessions.last)
    number = sessions.last + 1;
  sessions.last = number;
  sessions.byNumber[number] = QuerySession{node, search};
  return number;
}

std::size_t CountQuerySessions() {
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  return sessions.byNumber.size();
}

void ClearQuerySessions() {
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  sessions.byNumber.clear();
}

inline namespace fs_standin {

ExtensionModelRef MakeQuerySessionModel(const CString& text) {
  const std::string bytes = text.UTF8String();
  // Takes the text before the first "&", so "123&x" gives "123"; without an "&" it takes the whole
  // text.
  const std::string digits = bytes.substr(0, bytes.find('&'));
  // The digit check comes first because stoull would accept leading spaces and a sign. Twenty
  // digits are the most a 64-bit number needs, yet 99999999999999999999 still overflows, which the
  // catch below turns into an empty answer.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits.size() > 20)
    return ExtensionModelRef();
  uint64_t number = 0;
  try {
    number = std::stoull(digits);
  } catch (...) {
    return ExtensionModelRef();
  }
  Sessions& sessions = GetSessions();
  std::lock_guard<std::mutex> hold(sessions.lock);
  // The session is used up; its results model comes with the search
  // subsystem.
  sessions.byNumber.erase(number);
  return ExtensionModelRef();
}

} // namespace fs_standin

} // namespace KelvraCore
