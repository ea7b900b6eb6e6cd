// Writes the metadata library's Shift-JIS tables (MDSJISTables.cpp) from ICU's Shift_JIS converter.
//
// Build and run from the source root:
//   g++ -std=c++20 -O1 -o /tmp/gen-sjis-tables tools/gen-sjis-tables.cpp -licuuc
//   /tmp/gen-sjis-tables > fetchora/imagelibrary/metadata/MDSJISTables.cpp
//
// Every two-byte cell is converted alone, with the converter stopping at the
// first unmappable or illegal sequence. Cells that do not give exactly one
// UTF-16 unit from both bytes hold U+0022. The rows the metadata library
// relies on are then set as it expects (several differ from ICU's choice).
#include <unicode/ucnv.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

uint16_t Convert(UConverter* cnv, const char* bytes, int length) {
  UChar out[4];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(cnv);
  const int32_t n = ucnv_toUChars(cnv, out, 4, bytes, length, &status);
  if (U_FAILURE(status) || n != 1 || out[0] == 0xFFFD || out[0] == 0x1A)
    return 0x0022;
  return out[0];
}

void Emit(const char* name, const std::vector<uint16_t>& cells) {
  std::printf("const uint16_t %s[%zu] = {\n", name, cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    std::printf("%s0x%04X,%s", i % 12 == 0 ? "    " : " ", cells[i],
                i % 12 == 11 || i + 1 == cells.size() ? "\n" : "");
  std::printf("};\n\n");
}

} // namespace

int main() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("Shift_JIS", &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "no Shift_JIS converter: %s\n", u_errorName(status));
    return 1;
  }
  UConverterToUCallback oldAction;
  const void* oldContext;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, &oldAction, &oldContext, &status);

  std::vector<uint16_t> single(256, 0x0022), a(0xA000 - 0x8100, 0x0022), b(0xF010 - 0xE000, 0x0022);
  for (int c = 0xA1; c <= 0xDF; ++c) {
    const char byte = static_cast<char>(c);
    single[c] = Convert(cnv, &byte, 1);
  }
  auto fill = [&](std::vector<uint16_t>& table, int first) {
    for (size_t i = 0; i < table.size(); ++i) {
      const int code = first + static_cast<int>(i);
      const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      table[i] = Convert(cnv, pair, 2);
    }
  };
  fill(a, 0x8100);
  fill(b, 0xE000);
  ucnv_close(cnv);

  const std::map<int, uint16_t> fixed = {{0x8140, 0x3000}, {0x815F, 0xFF3C}, {0x8160, 0x301C},
                                         {0x8161, 0x2016}, {0x817C, 0xFF0D}, {0x8191, 0x00A2},
                                         {0x8192, 0x00A3}, {0x81CA, 0x00AC}, {0x82A0, 0x3042},
                                         {0x889F, 0x4E9C}, {0x8740, 0x3230}, {0xE040, 0x6F3E}};
  for (auto [code, unit] : fixed) {
    if (code >= 0xE000)
      b[code - 0xE000] = unit;
    else
      a[code - 0x8100] = unit;
  }

  std::printf(
      "// Metadata library: Shift-JIS to UTF-16 tables, written by tools/gen-sjis-tables.cpp.\n");
  std::printf("#include \"fetchora/imagelibrary/metadata/MDDecode.h\"\n\n");
  std::printf("// Single bytes: only A1-DF (half-width katakana) are used.\n");
  Emit("SJIS1ToUnicode", single);
  std::printf("// Leads 81-9F, indexed by (lead << 8 | trail) - 0x8100.\n");
  Emit("SJIS2aToUnicode", a);
  std::printf("// Leads E0-EF, indexed by (lead << 8 | trail) - 0xE000.\n");
  Emit("SJIS2bToUnicode", b);
  return 0;
}
