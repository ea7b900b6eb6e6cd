//===- platform/desktopsearch/PlatDesktopSearch.cpp - The desktop's file index ===//

#include "platform/desktopsearch/PlatDesktopSearch.h"

#include <libtracker-sparql/tracker-sparql.h>

#include <memory>

namespace plat::desktopsearch {

namespace {

constexpr const char kMinerService[] = "org.freedesktop.Tracker3.Miner.Files";

// ~text is the search text, ~scope a URL prefix ("" for everything); both
// sides of each comparison are lower-cased and unaccented. A file matches
// by its own name or by a property of what is stored in it. Mail
// messages, and calendar events and to-dos (one type, iCalendar), are
// told by their content type: the index has no classes of their own.
constexpr const char kQuery[] =
    "SELECT DISTINCT ?url WHERE {"
    "  ?file a nfo:FileDataObject ; nie:url ?url ."
    "  FILTER (STRSTARTS(?url, ~scope))"
    "  BIND (tracker:unaccent(lcase(~text)) AS ?folded)"
    "  OPTIONAL { ?file nfo:fileName ?name }"
    "  OPTIONAL { ?element nie:isStoredAs ?file }"
    "  OPTIONAL { ?element nie:keyword ?keyword }"
    "  OPTIONAL { ?element nie:copyright ?copyright }"
    "  OPTIONAL { ?element nie:comment ?comment }"
    "  FILTER (CONTAINS(tracker:unaccent(lcase(COALESCE(?name, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?keyword, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?copyright, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?comment, ''))), ?folded))"
    "  FILTER NOT EXISTS { ?stored nie:isStoredAs ?file ; nie:mimeType ?type ."
    "                      FILTER (?type IN ('message/rfc822', 'text/calendar', 'text/x-vcalendar')) }"
    "}";

struct Unref {
  void operator()(gpointer object) const {
    if (object)
      g_object_unref(object);
  }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

std::string Message(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error)
    g_error_free(error);
  return text;
}

} // namespace

Result Search(const std::string& scopeUrl, const std::string& text, std::size_t batchSize,
              const std::function<bool(const std::vector<std::string>& paths)>& batch,
              const std::atomic<bool>* stop, std::string* why) {
  GError* error = nullptr;
  Ref<TrackerSparqlConnection> connection(
      tracker_sparql_connection_bus_new(kMinerService, nullptr, nullptr, &error));
  if (!connection) {
    if (why)
      *why = Message(error);
    return kUnavailable;
  }
  Ref<TrackerSparqlStatement> statement(
      tracker_sparql_connection_query_statement(connection.get(), kQuery, nullptr, &error));
  if (!statement) {
    if (why)
      *why = Message(error);
    return kFailed;
  }
  tracker_sparql_statement_bind_string(statement.get(), "text", text.c_str());
  tracker_sparql_statement_bind_string(statement.get(), "scope", scopeUrl.c_str());
  Ref<TrackerSparqlCursor> cursor(tracker_sparql_statement_execute(statement.get(), nullptr, &error));
  if (!cursor) {
    // A bus without the miner answers here, when the query is sent.
    const bool missing = error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                                   g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
    if (why)
      *why = Message(error);
    else if (error)
      g_error_free(error);
    return missing ? kUnavailable : kFailed;
  }
  std::vector<std::string> paths;
  const std::size_t size = batchSize == 0 ? 1 : batchSize;
  while (tracker_sparql_cursor_next(cursor.get(), nullptr, &error)) {
    if (stop && stop->load())
      return kStopped;
    const gchar* url = tracker_sparql_cursor_get_string(cursor.get(), 0, nullptr);
    gchar* path = url ? g_filename_from_uri(url, nullptr, nullptr) : nullptr;
    if (path) {
      paths.emplace_back(path);
      g_free(path);
    }
    if (paths.size() == size) {
      if (!batch(paths))
        return kStopped;
      paths.clear();
    }
  }
  if (error) {
    if (why)
      *why = Message(error);
    else
      g_error_free(error);
    return kFailed;
  }
  if (!paths.empty() && !batch(paths))
    return kStopped;
  return kFinished;
}

} // namespace plat::desktopsearch
