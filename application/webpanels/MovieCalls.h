//===- application/webpanels/MovieCalls.h - Calls into a movie ------------===//
//
// A movie pane's movie (an animation movie or a web component) is called
// through its player with one external-interface request: an "invoke"
// element naming the function, with "xml" as the return type and its
// arguments (none, a number, a string, a boolean or an array of strings
// numbered from 0). Names and texts go in as they stand. Every call
// answers the player's status, 0 for success; a pane without a player
// answers kNoPlayerStatus.
//
// The number answer of a movie loses a leading "<number>" and a trailing
// "</number>" (both in any letter case) and is read as a number; an empty
// answer reads 0. The answer is outside data: text that is no number
// reads 0, and a number outside the float range reads as its limit.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_MOVIECALLS_H
#define APPLICATION_WEBPANELS_MOVIECALLS_H

#include <cstdint>
#include <string>
#include <vector>

namespace KelvraUI {

inline constexpr int32_t kNoPlayerStatus = -50;

/// The player of a movie pane. The web stage implements it; tests record
/// the requests.
class MoviePlayer {
public:
  virtual ~MoviePlayer() = default;
  /// Hands request to the movie; its answer goes to answer. 0 for success.
  virtual int32_t CallExternalInterface(const std::string& request, std::string& answer) = 0;
};

// The request texts
std::string MovieCallRequest(const std::string& name, const std::string& arguments);
std::string MovieNumberArgument(float value);
std::string MovieStringArgument(const std::string& text);
std::string MovieBoolArgument(bool value);
std::string MovieListArgument(const std::vector<std::string>& texts);

// The calls
int32_t InvokeMovieFunction(MoviePlayer* player, const std::string& name);
int32_t InvokeMovieFunctionNumber(MoviePlayer* player, const std::string& name, float value);
int32_t InvokeMovieFunctionString(MoviePlayer* player, const std::string& name,
                                  const std::string& text);
int32_t InvokeMovieFunctionBool(MoviePlayer* player, const std::string& name, bool value);
int32_t InvokeMovieFunctionList(MoviePlayer* player, const std::string& name,
                                const std::vector<std::string>& texts);
/// value is set only when the call succeeds.
int32_t InvokeMovieFunctionGetNumber(MoviePlayer* player, const std::string& name, float& value);

/// The number of a movie's answer text.
float ReadMovieNumberAnswer(const std::string& answer);

} // namespace KelvraUI

#endif
