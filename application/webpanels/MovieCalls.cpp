//===- application/webpanels/MovieCalls.cpp - Calls into a movie ----------===//

#include "application/webpanels/MovieCalls.h"

#include <cmath>
#include <limits>

#include "framework/text/CString.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

namespace {

// Builds the XML text of a call into a movie, sends it through the player and, for one kind of
// call, reads a number from the answer. The argument builders wrap values in elements,
// MovieCallRequest sets them into the request, and the Invoke functions pass it to Call, the one
// place where a null player is handled. Only InvokeMovieFunctionGetNumber uses the answer; the
// others return just the status. StartsWithNoCase lowers the case of the text but not of the word,
// so the word must be given in lower case, and its start must not lie past the text's end.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word, size_t length) {
  if (text.size() - at < length)
    return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i])
      return false;
  }
  return true;
}

int32_t Call(MoviePlayer* player, const std::string& request, std::string& answer) {
  if (player == nullptr)
    return kNoPlayerStatus;
  return player->CallExternalInterface(request, answer);
}

// For calls whose answer nobody needs: the player still gets a string to fill, which is dropped
// here.
int32_t Call(MoviePlayer* player, const std::string& request) {
  std::string answer;
  return Call(player, request, answer);
}

} // namespace

// The arguments must be finished elements already, as the Movie...Argument functions make them; an
// empty string gives a call without arguments.
std::string MovieCallRequest(const std::string& name, const std::string& arguments) {
  return "<invoke name='" + name + "' returntype='xml'><arguments>" + arguments +
         "</arguments></invoke>";
}

std::string MovieNumberArgument(float value) {
  return "<number>" + Tarvo::FloatToString(value).UTF8String() + "</number>";
}

std::string MovieStringArgument(const std::string& text) { return "<string>" + text + "</string>"; }

std::string MovieBoolArgument(bool value) { return value ? "<true/>" : "<false/>"; }

// The property ids are the list positions, so two texts get ids 0 and 1; an empty list gives an
// array element with nothing in it.
std::string MovieListArgument(const std::vector<std::string>& texts) {
  std::string out = "<array>";
  for (size_t i = 0; i < texts.size(); ++i)
    out += "<property id='" + std::to_string(i) + "'>" + MovieStringArgument(texts[i]) + "</property>";
  out += "</array>";
  return out;
}

int32_t InvokeMovieFunction(MoviePlayer* player, const std::string& name) {
  return Call(player, MovieCallRequest(name, std::string()));
}

int32_t InvokeMovieFunctionNumber(MoviePlayer* player, const std::string& name, float value) {
  return Call(player, MovieCallRequest(name, MovieNumberArgument(value)));
}

int32_t InvokeMovieFunctionString(MoviePlayer* player, const std::string& name,
                                  const std::string& text) {
  return Call(player, MovieCallRequest(name, MovieStringArgument(text)));
}

int32_t InvokeMovieFunctionBool(MoviePlayer* player, const std::string& name, bool value) {
  return Call(player, MovieCallRequest(name, MovieBoolArgument(value)));
}

int32_t InvokeMovieFunctionList(MoviePlayer* player, const std::string& name,
                                const std::vector<std::string>& texts) {
  return Call(player, MovieCallRequest(name, MovieListArgument(texts)));
}

int32_t InvokeMovieFunctionGetNumber(MoviePlayer* player, const std::string& name, float& value) {
  std::string answer;
  const int32_t status = Call(player, MovieCallRequest(name, std::string()), answer);
  if (status == 0)
    value = ReadMovieNumberAnswer(answer);
  return status;
}

// Each tag is stripped on its own, so an answer with just one of them is read too. With both
// around "42" the length is 19: begin moves to 8, end to 10, and the two digits remain.
float ReadMovieNumberAnswer(const std::string& answer) {
  static constexpr char kOpen[] = "<number>";
  static constexpr char kClose[] = "</number>";
  size_t begin = 0;
  size_t end = answer.size();
  if (StartsWithNoCase(answer, 0, kOpen, sizeof kOpen - 1))
    begin = sizeof kOpen - 1;
  // The length is tested first so that the subtraction cannot reach back into the opening tag. For
  // an answer that is only the opening tag, begin and end are both 8 and this is skipped.
  if (end - begin >= sizeof kClose - 1 &&
      StartsWithNoCase(answer, end - (sizeof kClose - 1), kClose, sizeof kClose - 1))
    end -= sizeof kClose - 1;
  if (begin == end)
    return 0.0f;
  const double number =
      Tarvo::StringToFloat(Tarvo::CString::FromUTF8(std::string_view(answer).substr(begin, end - begin)));
  // Tested before the limits, because NaN compares false with both and would slip through to the
  // cast.
  if (std::isnan(number))
    return 0.0f;
  // Converting a double beyond the float range is undefined, so it is clamped first: 1e39 gives
  // the largest float, and infinities are caught as well.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (number > kMax)
    return std::numeric_limits<float>::max();
  if (number < -kMax)
    return -std::numeric_limits<float>::max();
  return static_cast<float>(number);
}

} // namespace KelvraUI
