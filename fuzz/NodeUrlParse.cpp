//===- fuzz/NodeUrlParse.cpp ----------------------------------------------===//
//
// Fuzzes the URL and node URI parsers with outside text.
//
//===----------------------------------------------------------------------===//
#include "core/services/KelvraURI.h"
#include "core/services/URL.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using KelvraCore::KelvraURI;
using KelvraCore::URL;
using Tarvo::CString;

static bool SameBytes(const CString& a, const CString& b) {
  return a.Bytes() == b.Bytes() &&
         (a.Bytes() == 0 || std::memcmp(a.UTF8Bytes(), b.UTF8Bytes(), a.Bytes()) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  CString text;
  text.AssignUTF8(data, size);

  // Escaping never grows a text more than threefold and always decodes back.
  const CString escaped = URL::Escape(text);
  if (escaped.Bytes() > text.Bytes() * 3 || !SameBytes(URL::Unescape(escaped), text))
    std::abort();

  // A parsed URL prints a canonical text that parses and prints the same.
  for (int mode : {URL::kPathMode, URL::kURLMode}) {
    try {
      URL url(text, mode);
      const CString printed = url.AsString();
      if (printed.NotEmpty()) {
        URL again(printed, URL::kURLMode);
        if (!SameBytes(again.AsString(), printed))
          std::abort();
        if (mode == URL::kPathMode && !SameBytes(again.GetPath(), text))
          std::abort();
      }
    } catch (const URL::InvalidURL&) {
    } catch (const URL::InvalidPath&) {
    }
  }

  // A node URI never throws, never keeps a password, and prints stably.
  KelvraURI uri(text);
  if (uri.GetURL().GetPassword().NotEmpty())
    std::abort();
  const CString printed = uri.AsString();
  KelvraURI again(printed);
  if (!SameBytes(again.AsString(), printed))
    std::abort();
  return 0;
}
