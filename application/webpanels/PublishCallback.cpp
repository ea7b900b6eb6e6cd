//===- application/webpanels/PublishCallback.cpp - Calls of the publish movie =//

#include "application/webpanels/PublishCallback.h"

#include <cstring>

#include <expat.h>

#include "core/cachedb/StoreText.h"

namespace KelvraUI {

namespace {

// Turns the publish movie's XML into arguments and options, and writes the asset list that goes
// back to it. Parse runs expat over a whole text, and the callbacks share one CallbackReader
// through the user data pointer: the start handler opens a string or url, the text handler gathers
// into it, and the end handler moves it to the call's list. ParsePublishOptions uses the same
// parser with no handlers, purely as a check before the core reads the text. A failed parse
// reaches the caller as PublishCallbackError.
struct CallbackReader {
  PublishCallback call;
  bool inString = false;
  bool inUrl = false;
  std::string stringText;
  std::string urlText;
};

void XMLCALL CallbackStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* reader = static_cast<CallbackReader*>(data);
  if (std::strcmp(name, "invoke") == 0) {
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
      if (std::strcmp(a[0], "name") == 0)
        reader->call.name = a[1];
  } else if (std::strcmp(name, "string") == 0) {
    reader->inString = true;
    reader->stringText.clear();
  } else if (std::strcmp(name, "url") == 0) {
    reader->inUrl = true;
    reader->urlText.clear();
  }
}

void XMLCALL CallbackEnd(void* data, const XML_Char* name) {
  auto* reader = static_cast<CallbackReader*>(data);
  if (std::strcmp(name, "string") == 0 && reader->inString) {
    // Pushed even when empty, so an empty element still holds its place in the argument order.
    reader->call.strings.push_back(std::move(reader->stringText));
    reader->stringText.clear();
    reader->inString = false;
  } else if (std::strcmp(name, "url") == 0 && reader->inUrl) {
    reader->call.urls.push_back(std::move(reader->urlText));
    reader->urlText.clear();
    reader->inUrl = false;
  }
}

void XMLCALL CallbackText(void* data, const XML_Char* text, int length) {
  auto* reader = static_cast<CallbackReader*>(data);
  // Appended, not assigned: expat may deliver one run of text in several calls, for instance split
  // around an entity.
  if (reader->inString)
    reader->stringText.append(text, static_cast<size_t>(length));
  if (reader->inUrl)
    reader->urlText.append(text, static_cast<size_t>(length));
}

// An error status makes expat stop, so a document whose content refers to an external entity fails
// to parse instead of having it read.
int XMLCALL NoExternalEntities(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*) {
  return XML_STATUS_ERROR;
}

/// Parses text in one piece with the handlers; false when it is not
/// well-formed.
bool Parse(const std::string& text, void* data, XML_StartElementHandler start,
           XML_EndElementHandler end, XML_CharacterDataHandler characters, const char* base) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr)
    return false;
  XML_SetUserData(parser, data);
  XML_SetBase(parser, base);
  XML_SetElementHandler(parser, start, end);
  XML_SetCharacterDataHandler(parser, characters);
  XML_SetExternalEntityRefHandler(parser, NoExternalEntities);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // XML_Parse takes an int length, so a longer text is refused before the cast. XML_TRUE marks the
  // text as complete, which makes a cut-off or empty document an error.
  const bool ok = text.size() <= static_cast<size_t>(INT32_MAX) &&
                  XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) ==
                      XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

} // namespace

PublishCallback ParsePublishCallback(const std::string& request) {
  CallbackReader reader;
  if (!Parse(request, &reader, CallbackStart, CallbackEnd, CallbackText, "Publish Callback XML"))
    throw PublishCallbackError("Error: An error occurred while parsing the publish callback XML");
  return std::move(reader.call);
}

KelvraCore::PublishOptions ParsePublishOptions(const std::string& text) {
  if (!Parse(text, nullptr, nullptr, nullptr, nullptr, "Publish Options Callback XML"))
    throw PublishCallbackError(
        "Error: An error occurred while parsing the publish options callback XML");
  return KelvraCore::ParsePublishOptions(text);
}

std::string EscapeXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands written for entities are not escaped again.
  for (const char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string BuildPublishAssetList(const std::vector<PublishAsset>& assets) {
  std::string out = "<publish>";
  for (const PublishAsset& asset : assets) {
    out += "<asset><source>";
    out += EscapeXmlText(KelvraCore::StoreText::Compose(asset.first));
    out += "</source><rendition>";
    out += EscapeXmlText(KelvraCore::StoreText::Compose(asset.second));
    out += "</rendition></asset>";
  }
  out += "</publish>";
  return out;
}

std::string RewriteServerFileUrl(std::string url) {
  static constexpr char kFour[] = "file:////";
  size_t at = 0;
  // With a match at 0 the fifth slash goes in at 9 and the search resumes at 10, just past it.
  // Resuming at the match itself would find the same four slashes again and never end.
  while ((at = url.find(kFour, at)) != std::string::npos) {
    url.insert(at + sizeof kFour - 1, "/");
    at += sizeof kFour;
  }
  return url;
}

} // namespace KelvraUI
