//===- core/services/KelvraURI.cpp - Node URIs ----------------------------===//

#include "core/services/KelvraURI.h"

#include <string>
#include <string_view>

#include "core/services/TextScan.h"

namespace KelvraCore {

using Tarvo::CString;

using TextScan::BytesOf;
using TextScan::FindMark;

KelvraURI::KelvraURI(const CString& text) { Parse(text); }

KelvraURI& KelvraURI::operator=(const KelvraURI& other) {
  if (this == &other)
    return *this;
  fExtension = other.fExtension;
  fURL = other.fURL;
  fOpaquePath = other.fOpaquePath;
  fCachedText = other.fCachedText;
  return *this;
}

void KelvraURI::Parse(const CString& text) {
  fExtension.Clear();
  fURL.Clear();
  fCachedText.Clear();
  try {
    const std::string_view t = BytesOf(text);
    const size_t first = FindMark(t, 0, ":");
    if (first == std::string_view::npos || t.substr(0, first) != "kelvra")
      throw InvalidURI();
    const size_t second = FindMark(t, first + 1, ":");
    if (second == std::string_view::npos) {
      fExtension = CString::FromUTF8(t.substr(first + 1));
      return;
    }
    fExtension = CString::FromUTF8(t.substr(first + 1, second - first - 1));
    const std::string_view rest = t.substr(second + 1);
    if (rest.empty())
      return;
    const CString restText = CString::FromUTF8(rest);
    try {
      URL url(restText, URL::kURLMode);
      url.DropPassword();
      fURL = url;
    } catch (...) {
      fURL.Clear();
      fOpaquePath = restText;
    }
  } catch (const InvalidURI&) {
    fExtension.Clear();
    fURL.Clear();
    fCachedText.Clear();
  }
}

void KelvraURI::SetExtension(const CString& extension) {
  fExtension = extension;
  fCachedText.Clear();
}

void KelvraURI::SetURL(const URL& url) {
  fURL = url;
  fURL.DropPassword();
  fCachedText.Clear();
}

CString KelvraURI::AsString() {
  if (fExtension.IsEmpty())
    return CString();
  // A built text is never empty: it holds at least "kelvra:" and the
  // extension.
  if (fCachedText.IsEmpty()) {
    // Built as bytes and made a string once. The URL holds no password
    // here, and its text is taken without being cached in it: this text
    // holds it whole, and every listed item's model keeps a URI.
    const CString urlText = fURL.AsStringWithoutPassword();
    const CString& rest = urlText.NotEmpty() ? urlText : fOpaquePath;
    // Built in this thread's room, kept from the last one.
    thread_local std::string text;
    text.clear();
    text.reserve(8 + fExtension.Bytes() + rest.Bytes());
    text += "kelvra:";
    text += BytesOf(fExtension);
    if (rest.NotEmpty()) {
      text.push_back(':');
      text += BytesOf(rest);
    }
    fCachedText = CString::FromUTF8(text);
    if (text.capacity() > 64 * 1024)
      std::string().swap(text); // a rare long text's room is not kept
  }
  return fCachedText;
}

bool KelvraURI::operator==(const KelvraURI& other) const {
  if (fExtension.IsEmpty() || other.fExtension.IsEmpty() ||
      BytesOf(fExtension) != BytesOf(other.fExtension))
    return false;
  if (fURL.IsEmpty())
    return BytesOf(fOpaquePath) == BytesOf(other.fOpaquePath);
  return fURL == other.fURL;
}

} // namespace KelvraCore
