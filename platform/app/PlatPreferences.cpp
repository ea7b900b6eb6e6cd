//===- platform/app/PlatPreferences.cpp - Property-list preference domains ===//
//
// The reader runs Expat with entity declarations refused; the writer
// replaces what XML cannot carry (bytes that are not UTF-8, control
// characters other than tab, line feed and carriage return) by U+FFFD, so
// that every file it writes reads back.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatPreferences.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/app/PlatBundle.h"

namespace plat::app {

// Values ------------------------------------------------------------------------------

PrefValue PrefValue::String(std::string text) {
  // Each factory starts from a default value and sets the kind with the one member that kind uses;
  // operator== and the writer pick the member by kind.
  PrefValue v;
  v.fKind = Kind::String;
  v.fText = std::move(text);
  return v;
}
PrefValue PrefValue::Integer(int64_t value) {
  PrefValue v;
  v.fKind = Kind::Integer;
  v.fInteger = value;
  return v;
}
PrefValue PrefValue::Real(double value) {
  PrefValue v;
  v.fKind = Kind::Real;
  v.fReal = value;
  return v;
}
PrefValue PrefValue::Boolean(bool value) {
  PrefValue v;
  v.fKind = Kind::Boolean;
  // Booleans share fInteger with integers, held as exactly 0 or 1, so comparing the integers
  // compares the truth values.
  v.fInteger = value ? 1 : 0;
  return v;
}
PrefValue PrefValue::Date(std::string text) {
  // Dates and data share fText with strings. A date stays the text it was given and is not checked
  // here; data holds raw bytes, and base64 exists only in the file.
  PrefValue v = String(std::move(text));
  v.fKind = Kind::Date;
  return v;
}
PrefValue PrefValue::Data(std::string bytes) {
  PrefValue v = String(std::move(bytes));
  v.fKind = Kind::Data;
  return v;
}
PrefValue PrefValue::MakeArray(Array items) {
  PrefValue v;
  v.fKind = Kind::Array;
  v.fArray = std::move(items);
  return v;
}
PrefValue PrefValue::MakeDictionary(Dictionary entries) {
  PrefValue v;
  v.fKind = Kind::Dictionary;
  v.fDictionary = std::move(entries);
  return v;
}

bool PrefValue::operator==(const PrefValue& other) const {
  // The kind decides first, so the integer 1 and the boolean true differ although both hold 1 in
  // fInteger.
  if (fKind != other.fKind)
    return false;
  switch (fKind) {
  case Kind::String:
  case Kind::Date:
  case Kind::Data:
    return fText == other.fText;
  case Kind::Integer:
  case Kind::Boolean:
    return fInteger == other.fInteger;
  case Kind::Real:
    // As values, two not-a-numbers are the same.
    return fReal == other.fReal || (fReal != fReal && other.fReal != other.fReal);
  case Kind::Array:
    return fArray == other.fArray;
  case Kind::Dictionary:
    return fDictionary == other.fDictionary;
  }
  return false;
}

namespace {

// Base64 ------------------------------------------------------------------------------

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. One or two
// bytes left over are filled up with zero bits, and "=" stands for the missing digits.
std::string EncodeBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kBase64[n >> 18];
    out += kBase64[(n >> 12) & 63];
    out += kBase64[(n >> 6) & 63];
    out += kBase64[n & 63];
  }
  // One byte is left or two. "M" (0x4D) gives n = 0x4D0000, digits 19 and 16, hence "TQ=="; "Ma"
  // gives "TWE=".
  if (i < bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      n |= uint8_t(bytes[i + 1]) << 8;
    out += kBase64[n >> 18];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Gathers 6 bits per digit and emits a byte whenever 8 are there. Blanks are skipped, since base64
// text in a file is often wrapped and indented. On false, out may hold the bytes decoded so far.
bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      padding = true;
      continue;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      continue;
    else
      return false;
    // After the first "=" only blanks and further "=" may come; a digit there refuses the text.
    if (padding)
      return false;
    // For "TQ==": T is 19 and Q is 16, so acc is 19 * 64 + 16 = 1232 with 12 bits; shifting out 4
    // leaves 77, "M". Old bits are not cleared from acc: they run off the top of the unsigned
    // value, and the mask below hides the others.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return true;
}

// Reading -----------------------------------------------------------------------------

std::string_view Trimmed(std::string_view s) {
  const char* blanks = " \t\r\n";
  const std::size_t b = s.find_first_not_of(blanks);
  // Without this check an all-blank text would pass npos to substr, which throws.
  if (b == std::string_view::npos)
    return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Builds a PrefValue from Expat's callbacks. Containers being read wait on fStack, and the text of
// a simple element gathers in fText; each finished value goes through Add into the container on
// top, or becomes the root. The first error ends the parse. Members are not reset between parses,
// so one Reader serves one Parse.
class Reader {
public:
  bool Parse(std::string_view xml, PrefValue& out, std::string* error) {
    // The limit comes before the size is cast to the int that XML_Parse takes.
    if (xml.size() > kMaxPropertyListBytes)
      return Fail(error, "the file is too large");
    // An encoding named here overrides the one the document declares, so the input is read as
    // UTF-8 whatever its header says.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr)
      return Fail(error, "no parser");
    fParser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Reader::OnStart, &Reader::OnEnd);
    XML_SetCharacterDataHandler(parser, &Reader::OnText);
    XML_SetEntityDeclHandler(parser, &Reader::OnEntityDecl);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const bool parsed =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    // After Stop, Expat reports only that parsing was aborted, so its message is used just when no
    // handler left a more exact one.
    if (!parsed && fError.empty())
      fError = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    // Well-formed XML can still hold no value, as an empty plist element does.
    if (fError.empty() && !fHaveRoot)
      fError = "no value";
    if (fError.empty() && !fRoot.Is(PrefValue::Kind::Dictionary))
      fError = "the top value is not a dictionary";
    if (!fError.empty())
      return Fail(error, fError.c_str());
    // The result is handed over only here, so a failed parse leaves the caller's out as it was.
    out = std::move(fRoot);
    return true;
  }

private:
  // One open dict or array. key and haveKey serve dictionaries only: a key element sets them and
  // the next finished value uses them up. While a nested container is open, its parent keeps the
  // key it will be stored under.
  struct Frame {
    PrefValue value;
    std::string key;
    bool haveKey = false;
  };

  static bool Fail(std::string* error, const char* why) {
    if (error)
      *error = why;
    return false;
  }

  // Expat may still deliver some callbacks after being stopped, such as the end of an empty
  // element, so the first reason is kept and later ones are ignored.
  void Stop(const char* why) {
    if (fError.empty())
      fError = why;
    XML_StopParser(fParser, XML_FALSE);
  }

  static bool IsLeaf(std::string_view name) {
    return name == "key" || name == "string" || name == "integer" || name == "real" ||
           name == "true" || name == "false" || name == "date" || name == "data";
  }

  // Places a finished value. The innermost container must be on top of fStack; with none open the
  // value becomes the root, which may happen once.
  void Add(PrefValue value) {
    if (fStack.empty()) {
      if (fHaveRoot)
        return Stop("more than one top value");
      fRoot = std::move(value);
      fHaveRoot = true;
      return;
    }
    Frame& top = fStack.back();
    if (top.value.Is(PrefValue::Kind::Array)) {
      top.value.Items().push_back(std::move(value));
      return;
    }
    if (!top.haveKey)
      return Stop("a dictionary value without a key");
    // A key that occurs twice keeps its last value. Clearing haveKey makes the next value need a
    // key of its own.
    top.value.Entries()[top.key] = std::move(value);
    top.haveKey = false;
  }

  // Opens a container or starts a simple element. Nothing is stored yet: End does that once the
  // content is complete.
  void Start(std::string_view name) {
    // fLeaf is non-empty just while a simple element is open, so any element starting now would be
    // nested in one.
    if (!fLeaf.empty())
      return Stop("an element inside a value");
    if (name == "plist") {
      // The plist wrapper is not required, but it may only be outermost: not inside another plist
      // or a container, nor after the root value.
      if (fPlist || !fStack.empty() || fHaveRoot)
        return Stop("a misplaced plist element");
      fPlist = true;
      return;
    }
    if (name == "dict" || name == "array") {
      // The stack holds the containers already open, so exactly kMaxPropertyListDepth levels pass
      // and the next is refused. This also bounds the recursion when a parsed value is written out
      // again.
      if (static_cast<int>(fStack.size()) >= kMaxPropertyListDepth)
        return Stop("nested too deeply");
      // Add would refuse this value too, but only at its end; checking here stops before the whole
      // subtree is read.
      if (!fStack.empty() && fStack.back().value.Is(PrefValue::Kind::Dictionary) &&
          !fStack.back().haveKey)
        return Stop("a dictionary value without a key");
      Frame frame;
      frame.value = name == "dict" ? PrefValue::MakeDictionary() : PrefValue::MakeArray();
      fStack.push_back(std::move(frame));
      return;
    }
    if (!IsLeaf(name))
      return Stop("an unknown element");
    fLeaf = std::string(name);
    fText.clear();
  }

  void End(std::string_view name) {
    if (name == "plist") {
      fPlist = false;
      return;
    }
    if (name == "dict" || name == "array") {
      if (fStack.empty())
        return Stop("an unmatched end");
      // A key still waiting when its dictionary closes has no value, as in a dict that holds just
      // a key element.
      if (fStack.back().haveKey)
        return Stop("a key without a value");
      // The container must leave the stack before Add runs, so that Add sees its parent on top
      // rather than the container itself.
      PrefValue value = std::move(fStack.back().value);
      fStack.pop_back();
      return Add(std::move(value));
    }
    const std::string leaf = std::move(fLeaf);
    // A moved-from string has no specified content, and Start and Text both take an empty fLeaf to
    // mean that no simple element is open.
    fLeaf.clear();
    if (leaf == "key") {
      // Refuses a key outside any dictionary, directly in an array, or right after another key
      // that has no value yet.
      if (fStack.empty() || !fStack.back().value.Is(PrefValue::Kind::Dictionary) ||
          fStack.back().haveKey)
        return Stop("a misplaced key");
      fStack.back().key = std::move(fText);
      fStack.back().haveKey = true;
      return;
    }
    // Strings and keys keep their blanks exactly; dates, booleans and numbers are trimmed, so
    // indentation around them does no harm.
    if (leaf == "string")
      return Add(PrefValue::String(std::move(fText)));
    if (leaf == "date")
      return Add(PrefValue::Date(std::string(Trimmed(fText))));
    if (leaf == "true" || leaf == "false") {
      if (!Trimmed(fText).empty())
        return Stop("text inside a boolean");
      return Add(PrefValue::Boolean(leaf == "true"));
    }
    const std::string_view t = Trimmed(fText);
    if (leaf == "integer") {
      int64_t n = 0;
      // from_chars takes no leading "+", so it is cut off first: "+42" reads as 42. The end check
      // refuses "12x", and a number beyond 64 bits fails through ec.
      std::string_view digits = t.substr(!t.empty() && t[0] == '+' ? 1 : 0);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return Stop("a bad integer");
      return Add(PrefValue::Integer(n));
    }
    if (leaf == "real") {
      double d = 0;
      std::string_view digits = t.substr(!t.empty() && t[0] == '+' ? 1 : 0);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return Stop("a bad real");
      return Add(PrefValue::Real(d));
    }
    // data
    std::string bytes;
    if (!DecodeBase64(fText, bytes))
      return Stop("bad base64 data");
    Add(PrefValue::Data(std::move(bytes)));
  }

  // Expat may deliver one run of text in several pieces, so they are appended and judged only in
  // End. Between elements only blanks are allowed, which covers indentation.
  void Text(std::string_view s) {
    if (fLeaf.empty()) {
      if (!Trimmed(s).empty())
        Stop("text outside a value");
      return;
    }
    fText.append(s);
  }

  // Expat takes plain C functions, so these static handlers find the Reader through the user data
  // set in Parse.
  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
    static_cast<Reader*>(data)->Start(name);
  }
  static void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<Reader*>(data)->End(name); }
  static void XMLCALL OnText(void* data, const XML_Char* s, int len) {
    static_cast<Reader*>(data)->Text(std::string_view(s, static_cast<std::size_t>(len)));
  }
  // Stopping at the declaration means that no entity the document defines is ever expanded, so a
  // small file cannot grow into a huge text. A DOCTYPE that declares none still passes.
  static void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
    static_cast<Reader*>(data)->Stop("an entity declaration");
  }

  // Kept so that Stop can reach the parser from inside a callback; it is freed at the end of
  // Parse.
  XML_Parser fParser = nullptr;
  std::vector<Frame> fStack;
  PrefValue fRoot;
  bool fHaveRoot = false;
  bool fPlist = false;
  std::string fLeaf;
  std::string fText;
  std::string fError;
};

// Writing -----------------------------------------------------------------------------

// Appends text escaped for XML, with what XML cannot carry replaced.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const uint8_t c = s[i];
    if (c < 0x80) {
      switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // An XML reader turns a literal carriage return into a line feed, so it is written as a
      // character reference to come back unchanged.
      case '\r': out += "&#13;"; break;
      case '\t':
      case '\n': out += char(c); break;
      default:
        if (c < 0x20)
          out += kReplacement;
        else
          out += char(c);
      }
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of a character XML allows.
    std::size_t len = 0;
    uint32_t cp = 0;
    // The lead byte gives the length and the top bits. 0xC0 and 0xC1 are left out because they
    // could only start overlong forms, and bytes above 0xF4 would pass U+10FFFF. Any other byte
    // leaves len at 0 and is replaced.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    }
    bool ok = len != 0 && i + len <= n;
    // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    for (std::size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (ok)
      ok = !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
           !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      // Only one byte is skipped, so reading resumes at the very next one. A cut-off E2 82
      // therefore becomes two replacement characters, and a good character after a bad byte is not
      // lost.
      out += kReplacement;
      ++i;
    }
  }
}

// Writes v as lines indented by tabs and calls itself one level deeper for each child. String,
// date and key text passes through AppendEscaped; the other kinds produce only characters XML
// takes as they are.
void WriteValue(std::string& out, const PrefValue& v, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), '\t');
  out += pad;
  switch (v.GetKind()) {
  case PrefValue::Kind::String:
    out += "<string>";
    AppendEscaped(out, v.Text());
    out += "</string>\n";
    break;
  case PrefValue::Kind::Date:
    out += "<date>";
    AppendEscaped(out, v.Text());
    out += "</date>\n";
    break;
  case PrefValue::Kind::Data:
    out += "<data>" + EncodeBase64(v.Text()) + "</data>\n";
    break;
  case PrefValue::Kind::Integer:
    out += "<integer>" + std::to_string(v.IntegerValue()) + "</integer>\n";
    break;
  case PrefValue::Kind::Real: {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back to the same
    // double, whatever the locale: 0.1 becomes "0.1". That is far shorter than the buffer.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.RealValue());
    out += "<real>" + std::string(buffer, r.ptr) + "</real>\n";
    break;
  }
  case PrefValue::Kind::Boolean:
    out += v.BooleanValue() ? "<true/>\n" : "<false/>\n";
    break;
  case PrefValue::Kind::Array:
    if (v.Items().empty()) {
      out += "<array/>\n";
      break;
    }
    out += "<array>\n";
    for (const PrefValue& item : v.Items())
      WriteValue(out, item, indent + 1);
    out += pad + "</array>\n";
    break;
  case PrefValue::Kind::Dictionary:
    if (v.Entries().empty()) {
      out += "<dict/>\n";
      break;
    }
    out += "<dict>\n";
    for (const auto& [key, item] : v.Entries()) {
      out += pad + "\t<key>";
      AppendEscaped(out, key);
      out += "</key>\n";
      WriteValue(out, item, indent + 1);
    }
    out += pad + "</dict>\n";
    break;
  }
}

} // namespace

bool ParsePropertyList(std::string_view xml, PrefValue& out, std::string* error) {
  Reader reader;
  return reader.Parse(xml, out, error);
}

std::string WritePropertyList(const PrefValue& value) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  WriteValue(out, value, 0);
  out += "</plist>\n";
  return out;
}

// Domains -----------------------------------------------------------------------------

namespace {

// The copy in memory of one preference file. loaded tells an empty domain from one not read yet,
// and dirty marks changes the file does not have. Access needs gLock.
struct Domain {
  bool loaded = false;
  bool dirty = false;
  // The file exists but could not be read: never written over.
  bool blocked = false;
  PrefValue::Dictionary entries;
};

// Guards the map and every Domain in it. It is not recursive, so code that holds it must not call
// the public functions that lock it.
std::mutex gLock;
std::map<std::string, Domain>& Domains() {
  static std::map<std::string, Domain> domains;
  return domains;
}

std::string ReadFirstLine(const char* path) {
  std::FILE* f = std::fopen(path, "re");
  if (f == nullptr)
    return std::string();
  char buffer[256] = {};
  std::string line = std::fgets(buffer, sizeof buffer, f) ? buffer : "";
  std::fclose(f);
  return std::string(Trimmed(line));
}

// A leaf name that cannot step out of its folder.
bool IsPlainLeaf(std::string_view s) {
  // Refusing a leading dot rules out "." and ".." along with hidden names. A NUL is refused
  // because the system calls would end the path there and name another file.
  return !s.empty() && s[0] != '.' && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

// Reads a whole file of at most the cap; errno set and false otherwise.
bool ReadFile(const std::string& path, std::string& out, bool& tooLarge) {
  tooLarge = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // close may change errno, which Load reads to tell a missing file from an unreadable one, so
    // it is saved around the call.
    const int e = errno;
    ::close(fd);
    errno = e;
    return false;
  }
  // Too large is reported as success with tooLarge set: the file could be opened, and Load sets it
  // aside like a damaged one.
  if (static_cast<uint64_t>(st.st_size) > kMaxPropertyListBytes) {
    ::close(fd);
    tooLarge = true;
    return true;
  }
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    if (n == 0)
      break;
    out.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading, as the file may have grown since fstat.
    if (out.size() > kMaxPropertyListBytes) {
      tooLarge = true;
      break;
    }
  }
  ::close(fd);
  return true;
}

// Renames a file that cannot be parsed, so that its contents survive when the domain is next saved
// under the old name.
void SetAside(const std::string& path, const std::string& why) {
  for (int i = 1; i < 1000; ++i) {
    const std::string target = path + (i == 1 ? ".damaged" : ".damaged-" + std::to_string(i));
    // RENAME_NOREPLACE keeps earlier set-aside files: if ".damaged" exists, ".damaged-2" is tried
    // next. Any error other than a taken name ends the attempts.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      std::fprintf(stderr, "preferences: %s could not be read (%s); it was renamed to %s\n",
                   path.c_str(), why.c_str(), target.c_str());
      std::fflush(stderr);
      return;
    }
    if (errno != EEXIST)
      break;
  }
  std::fprintf(stderr, "preferences: %s could not be read (%s) nor renamed aside; it is left alone\n",
               path.c_str(), why.c_str());
  std::fflush(stderr);
}

// Replaces the domain's contents with what the file holds, dropping changes in memory. Whatever
// goes wrong, it ends loaded, perhaps empty, and blocked says whether saving is allowed.
void Load(Domain& d, const std::string& path) {
  d.loaded = true;
  d.dirty = false;
  d.blocked = false;
  d.entries.clear();
  if (path.empty())
    return;
  std::string text;
  bool tooLarge = false;
  if (!ReadFile(path, text, tooLarge)) {
    // A file or folder that does not exist is the normal first use: the domain is empty and may be
    // saved. Any other error means that a file may be there, so saving is blocked.
    if (errno != ENOENT && errno != ENOTDIR) {
      d.blocked = true;
      std::fprintf(stderr, "preferences: %s could not be opened (%s); it is left alone\n", path.c_str(),
                   std::strerror(errno));
      std::fflush(stderr);
    }
    return;
  }
  // This reason stands only for the size case, where the parser is not run; otherwise a failed
  // parse puts its own in place.
  std::string why = "it is larger than the store reads";
  PrefValue root;
  if (!tooLarge && ParsePropertyList(text, root, &why)) {
    d.entries = std::move(root.Entries());
    return;
  }
  SetAside(path, why);
  // When the file could not be moved, it must not be written over either.
  struct stat st;
  d.blocked = ::lstat(path.c_str(), &st) == 0;
}

// Writes a temporary file beside the target, flushes it and renames it over, so a reader finds the
// old file or the new one whole. A failure before the rename removes the temporary file and leaves
// the target alone.
bool WriteAtomically(const std::string& path, const std::string& text) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  // Makes only the last folder, such as ByHost; its parent must exist. A folder already there is
  // fine.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // made 0600
  if (fd < 0)
    return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    if (ok)
      done += static_cast<std::size_t>(n);
  }
  // fsync has to come before the rename, or a crash could leave the name on a file without its
  // data.
  ok = ok && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself last through a crash. Its result is not checked,
  // since the new file is already in place.
  const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

std::string DomainId(std::string_view domain, PrefHost host) {
  // A domain has separate entries for this host and for any host. The suffix is always two
  // characters long, so two different names cannot give the same id: "a" gives "a\n1" or "a\n0".
  return std::string(domain) + (host == PrefHost::Current ? "\n1" : "\n0");
}

// The domain, loaded; null for an invalid name. Under gLock.
Domain* Find(std::string_view domain, PrefHost host) {
  if (!IsValidPreferenceDomain(domain))
    return nullptr;
  // The reference, and the pointer returned, are good only while gLock is held: ForgetPreferences
  // may clear the map once it is released.
  Domain& d = Domains()[DomainId(domain, host)];
  if (!d.loaded)
    Load(d, PreferenceDomainFile(domain, host));
  return &d;
}

} // namespace

bool IsValidPreferenceDomain(std::string_view name) { return IsPlainLeaf(name); }

std::string MachineId() {
  // Worked out once and kept, so the ByHost file names stay the same while the process runs even
  // if the host name changes.
  static const std::string id = [] {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      const std::string line = ReadFirstLine(path);
      // The id becomes part of a file name, so an empty line or one with a slash is passed over
      // for the next source.
      if (IsPlainLeaf(line))
        return line;
    }
    char host[256] = {};
    // The size passed leaves the last zero byte alone, so the name is terminated even if it was
    // cut.
    if (::gethostname(host, sizeof host - 1) == 0 && IsPlainLeaf(host))
      return std::string(host);
    return std::string("localhost");
  }();
  return id;
}

// Takes no lock, which lets Find and SynchronizePreferences call it while they hold gLock. An
// empty result means there is no file; Load then leaves the domain empty.
std::string PreferenceDomainFile(std::string_view domain, PrefHost host) {
  if (!IsValidPreferenceDomain(domain))
    return std::string();
  const std::string folder = PreferencesFolder();
  if (folder.empty())
    return std::string();
  if (host == PrefHost::Current)
    return folder + "/ByHost/" + std::string(domain) + "." + MachineId() + ".plist";
  return folder + "/" + std::string(domain) + ".plist";
}

std::optional<PrefValue> CopyPreference(std::string_view domain, std::string_view key, PrefHost host) {
  std::lock_guard<std::mutex> guard(gLock);
  Domain* d = Find(domain, host);
  if (d == nullptr)
    return std::nullopt;
  const auto it = d->entries.find(std::string(key));
  if (it == d->entries.end())
    return std::nullopt;
  // Returns a copy, so the caller can use it after the lock is released.
  return it->second;
}

// Changes memory only; the file follows at SynchronizePreferences. A null value removes the key,
// and removing one that is absent still marks the domain dirty.
bool SetPreference(std::string_view domain, std::string_view key, const PrefValue* value,
                   PrefHost host) {
  std::lock_guard<std::mutex> guard(gLock);
  Domain* d = Find(domain, host);
  if (d == nullptr)
    return false;
  if (value)
    d->entries[std::string(key)] = *value;
  else
    d->entries.erase(std::string(key));
  d->dirty = true;
  return true;
}

std::vector<std::string> PreferenceKeys(std::string_view domain, PrefHost host) {
  std::lock_guard<std::mutex> guard(gLock);
  std::vector<std::string> keys;
  if (Domain* d = Find(domain, host))
    for (const auto& entry : d->entries)
      keys.push_back(entry.first);
  return keys;
}

bool SynchronizePreferences(std::string_view domain, PrefHost host) {
  std::lock_guard<std::mutex> guard(gLock);
  Domain* d = Find(domain, host);
  if (d == nullptr)
    return false;
  const std::string path = PreferenceDomainFile(domain, host);
  // With nothing to save, synchronizing goes the other way: the file is read again, which picks up
  // what other processes wrote.
  if (!d->dirty) {
    Load(*d, path);
    return true;
  }
  if (path.empty() || d->blocked)
    return false;
  // The whole dictionary is written, not just the changed keys. On failure dirty stays set, so the
  // changes remain in memory and a later call tries again.
  if (!WriteAtomically(path, WritePropertyList(PrefValue::MakeDictionary(d->entries))))
    return false;
  d->dirty = false;
  return true;
}

// Drops every cached domain, changes not yet synchronized included; the next use of a domain reads
// its file afresh.
void ForgetPreferences() {
  std::lock_guard<std::mutex> guard(gLock);
  Domains().clear();
}

} // namespace plat::app
