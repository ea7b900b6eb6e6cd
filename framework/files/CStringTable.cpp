//===- framework/files/CStringTable.cpp - Localised texts and their keys --===//
#include "framework/files/CStringTable.h"

#include <string>

#include "framework/files/CContainer.h"
#include "framework/files/CResourcePort.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CService.h"
#include "framework/text/NumberConversion.h"
#include "framework/text/UTF8.h"

namespace Tarvo {
namespace {

constexpr unsigned long kBuckets = 1021;
constexpr uint32_t kDictionaryType = 0x5A537472; // 'ZStr'
constexpr unsigned long kChunkUnits = 32768;

// Worker threads convert keys too, so the first Get may race.
CMutex& ServiceLock() {
  static CMutex lock;
  return lock;
}

// The text a "^" escape stands for; null when the character is none.
const char* HatEscape(unsigned long c, unsigned long& codePoint) {
  codePoint = 0;
  switch (c) {
  case '!': codePoint = 0x00AC; break;
  case '"':
  case 'U': codePoint = 0x0022; break;
  case '#': codePoint = 0x2318; break;
  case '*': codePoint = 0x2605; break;
  case 'A': codePoint = 0x0027; break;
  case 'B': codePoint = 0x2022; break;
  case 'C': codePoint = 0x00A9; break;
  case 'D': codePoint = 0x00B0; break;
  case 'E': codePoint = 0x00EA; break;
  case 'F': codePoint = 0x002F; break;
  case 'I': codePoint = 0x2206; break;
  case 'L':
  case 'l': codePoint = 0x005C; break;
  case 'N':
  case 'r': codePoint = 0x000D; break;
  case 'O': return "Command";
  case 'P': return "Option";
  case 'Q': codePoint = 0x003F; break;
  case 'R': codePoint = 0x00AE; break;
  case 'S': codePoint = 0x2211; break;
  case 'T': codePoint = 0x2122; break;
  case 'V': codePoint = 0x007C; break;
  case '[': codePoint = 0x201C; break;
  case ']': codePoint = 0x201D; break;
  case '^': codePoint = 0x005E; break;
  case '`': codePoint = 0x0060; break;
  case 'b': codePoint = 0x0008; break;
  case 'e': codePoint = 0x00E9; break;
  case 'n': codePoint = 0x000A; break;
  case 'o': return "command";
  case 'p': return "option";
  case 't': codePoint = 0x0009; break;
  case '{': codePoint = 0x2018; break;
  case '}': codePoint = 0x2019; break;
  default: break;
  }
  return "";
}

bool HasHatEscape(unsigned long c) {
  unsigned long cp;
  const char* text = HatEscape(c, cp);
  return cp != 0 || *text != 0;
}

int HexValue(unsigned long c) {
  if (c >= '0' && c <= '9')
    return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f')
    return static_cast<int>(c - 'a' + 10);
  return 0;
}

void AppendCodePoint(std::string& out, unsigned long cp) {
  unsigned char bytes[6];
  unsigned long n = EncodeUTF8(cp, bytes);
  out.append(reinterpret_cast<const char*>(bytes), n);
}

// The parser's state for one line.
struct LineState {
  CArray<char> key{0, 1024};
  CArray<unsigned short> value{0, 1024};
  bool keyBegun = false;
  bool inValue = false;
};

void EndLine(CStringTable& table, LineState& line, bool replace) {
  if (line.value.Count() != 0 && line.value.Last() == '"')
    line.value.Shrink(1);
  line.key.Append(0);
  table.AddDictionaryLine(line.key, line.value, replace);
  line.key.BaseFree();
  line.value.BaseFree();
  line.keyBegun = line.inValue = false;
}

} // namespace

// The table -----------------------------------------------------------------------------------

CStringTable* CStringTable::Get(bool create) {
  static CServiceT<CStringTable> holder;
  CMutexLocker guard(ServiceLock());
  return holder.Get(create);
}

CStringTable::CStringTable() : fTable(kBuckets) {
  // The dictionaries of the program's resource file.
  CResourcePort port(GetModuleResourcePort(), true);
  const unsigned long count = port.ResourceCount(kDictionaryType);
  for (unsigned long i = 0; i < count; ++i) {
    CMemoryBlock block(0, 1);
    if (!port.GetByIndex(block, kDictionaryType, i, true) || block.Size() == 0)
      continue;
    AddDictionary(block, true);
  }
}

CStringTable::~CStringTable() { RemoveAll(); }

bool CStringTable::Find(const char* key, CString& out) const {
  CMutexLocker guard(fLock);
  return fTable.Find(key, out);
}

bool CStringTable::Add(const char* key, const CString& value, bool replace) {
  CMutexLocker guard(fLock);
  return fTable.Add(key, value, replace);
}

void CStringTable::RemoveAll() {
  CMutexLocker guard(fLock);
  fTable.RemoveAll();
}

void CStringTable::AddDictionary(CContainer& text, bool replace) {
  uint64_t units = text.GetLength() / 2;
  if (units < 2)
    return;
  text.SetReadPosition(0);
  unsigned char mark[2];
  text.Get(mark, 2);
  const bool little = mark[0] == 0xFF && mark[1] == 0xFE;
  const bool big = mark[0] == 0xFE && mark[1] == 0xFF;
  if (little || big)
    --units;
  else
    text.SetReadPosition(0);
  // The stream's own order is the machine's; swapping gives the other.
  const bool machineLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  text.fByteSwap = little ? !machineLittle : machineLittle;

  LineState line;
  CArray<unsigned short, CMemoryBlock> chunk;
  while (units > 0) {
    const unsigned long n = units < kChunkUnits ? static_cast<unsigned long>(units) : kChunkUnits;
    chunk.Allocate(n);
    text.GetArrayN<2>(chunk.Base(), n);
    units -= n;
    for (unsigned long i = 0; i < n; ++i) {
      const unsigned short u = chunk[i];
      if (u == 0x0D || u == 0x0A) {
        EndLine(*this, line, replace);
      } else if (line.inValue) {
        line.value.Append(u);
      } else if (u == '=') {
        line.inValue = true;
      } else if (!line.keyBegun && (u == '"' || u == '$')) {
        // skipped before the key
      } else {
        line.key.Append(static_cast<char>(u & 0xFF));
        line.keyBegun = true;
      }
    }
  }
  EndLine(*this, line, replace);
}

void CStringTable::AddDictionary(CBlock& text, bool replace) {
  CBlockContainer container(text);
  AddDictionary(container, replace);
}

void CStringTable::AddDictionaryLine(const CArray<char>& key, const CArray<unsigned short>& value,
                                     bool replace) {
  if (key.Count() < 2 || key[0] == 0)
    return;
  CString text;
  text.SetUTF16(value);
  text.ConvertEscapeSequences();
  Add(key.Base(), text, replace);
}

// Localised-string keys ---------------------------------------------------------------------------

bool CString::IsZString() const { return Bytes() > 2 && StartsWithASCII("$$$", true); }

CString& CString::ConvertZString() {
  if (!IsZString())
    return *this;
  const unsigned char* bytes = UTF8Bytes();
  const unsigned long length = Bytes();
  unsigned long equals = 3;
  while (equals < length && bytes[equals] != '=')
    ++equals;
  const std::string key(reinterpret_cast<const char*>(bytes) + 3, equals - 3);
  if (key.empty()) {
    Clear();
    return *this;
  }
  CProcess* process = CProcess::Get();
  const bool selfLocalized = process != nullptr && process->IsSelfLocalized();
  CStringTable* table = CStringTable::Get(true);
  CString found;
  if (table->Find(key.c_str(), found)) {
    *this = found;
    return *this;
  }
  // Taken before the process sees the string: a translator that declines
  // may still have changed it.
  CString fallback;
  if (equals < length)
    fallback.AssignUTF8(bytes, equals + 1, length - equals - 1);
  if (selfLocalized || process == nullptr || !process->TranslateZString(*this)) {
    fallback.ConvertEscapeSequences();
    *this = fallback;
  }
  table->Add(key.c_str(), *this, false);
  return *this;
}

CString& CString::ConvertEscapeSequences() {
  const unsigned long length = Bytes();
  if (length == 0)
    return *this;
  const unsigned char* bytes = UTF8Bytes();
  std::string out;
  out.reserve(length);
  bool converted = false;
  unsigned long i = 0;
  // Steps over one character, never past the end.
  auto next = [&](unsigned long at, unsigned long& size) {
    return DecodeUTF8Bounded(bytes + at, length - at, size);
  };
  while (i < length) {
    unsigned long size;
    const unsigned long c = next(i, size);
    if (size == 0)
      size = 1;
    if ((c != '^' && c != '\\') || i + size >= length) {
      out.append(reinterpret_cast<const char*>(bytes) + i, size);
      i += size;
      continue;
    }
    unsigned long nextSize;
    const unsigned long d = next(i + 1, nextSize);
    if (nextSize == 0)
      nextSize = 1;
    if (c == '\\') {
      const char* produced = d == 'n'    ? "\n"
                             : d == 'r'  ? "\r"
                             : d == 't'  ? "\t"
                             : d == '"'  ? "\""
                             : d == '\\' ? "\\"
                                         : nullptr;
      if (produced != nullptr) {
        out += produced;
        converted = true;
      } else {
        out.append(reinterpret_cast<const char*>(bytes) + i, 1 + nextSize);
      }
      i += 1 + nextSize;
      continue;
    }
    if (d == '+') {
      unsigned long j = i + 2, value = 0;
      for (int place = 0; place < 4; ++place) {
        int digit = 0;
        if (j < length) {
          unsigned long s;
          digit = HexValue(next(j, s));
          j += s == 0 ? 1 : s;
        }
        value = (value << 4) | static_cast<unsigned long>(digit);
      }
      if (value != 0)
        AppendCodePoint(out, value);
      converted = true;
      i = j;
      continue;
    }
    if (HasHatEscape(d)) {
      unsigned long cp;
      const char* text = HatEscape(d, cp);
      if (cp != 0)
        AppendCodePoint(out, cp);
      else
        out += text;
      converted = true;
    } else {
      out.append(reinterpret_cast<const char*>(bytes) + i, 1 + nextSize);
    }
    i += 1 + nextSize;
  }
  if (converted)
    AssignUTF8(reinterpret_cast<const unsigned char*>(out.data()), out.size());
  return *this;
}

CString& CString::ReplaceHatParam(unsigned long index, const CString& value) {
  CString marker("^");
  marker.Append(UInt32ToString(static_cast<uint32_t>(index)));
  CStrPos at = First();
  if (!at.SearchForward(marker))
    return *this;
  CString localized(value);
  localized.ConvertZString();
  Replace(at, marker.Count(), localized);
  return *this;
}

bool CString::WillReplace(unsigned long index) const {
  CString marker("^");
  marker.Append(UInt32ToString(static_cast<uint32_t>(index)));
  CStrPos at = First();
  return at.SearchForward(marker);
}

} // namespace Tarvo
