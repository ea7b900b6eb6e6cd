//===- core/cachedb/SqlStoreSearch.cpp - Searches of the cached records ----===//
//
// A search becomes one prepared statement: the folder scope, then one
// clause per condition joined by AND or OR. Column names come only from
// the field table below; every operand, pattern and day bound is a "?"
// parameter, and LIKE patterns are escaped with an explicit ESCAPE. The
// statement is made for the search and closed after its rows were copied.
//
// Operands are compared in the form their column holds: keywords and
// swatch names are stored decomposed (form D), so their operands are
// decomposed; names, paths and metadata are stored as the file system and
// the packet give them, so their operands are bound as given.
//
//===----------------------------------------------------------------------===//

#include <cstring>
#include <ctime>
#include <string>

#include "core/cachedb/SqlResultSets.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreText.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace SS = SqlStatements;

namespace {

// The kind picks the clause builder in BuildConditionClause: plain and metadata columns go to
// PlainClause, dates to DateClause, and keywords and swatches to LinkedClause, since a record can
// have several of those. A new kind needs a case in that switch, or its fields yield an empty
// clause and the search finds nothing.
enum class FieldKind { kPlain, kMeta, kDate, kColorMode, kKeyword, kSwatchGroup, kSwatchName };

struct Field {
  const char* name;
  const char* column;
  FieldKind kind;
};

// The prefix of each column is a table alias that must be in scope where the clause lands: "f" is
// the main table, "fm" exists only when Search adds the metadata join, and "s" only inside
// LinkedClause's subquery. The keyword field has no column because LinkedClause supplies its own.
const Field kFields[] = {
    {"filename", "f.name", FieldKind::kPlain},
    {"filesize", "f.size", FieldKind::kPlain},
    {"datemodified", "f.modified", FieldKind::kDate},
    {"datecreated", "f.bestCreated", FieldKind::kDate},
    {"filetype", "f.docKind", FieldKind::kPlain},
    {"description", "f.description", FieldKind::kPlain},
    {"rating", "f.rating", FieldKind::kPlain},
    {"label", "f.label", FieldKind::kPlain},
    {"width", "f.width", FieldKind::kPlain},
    {"height", "f.height", FieldKind::kPlain},
    {"keyword", nullptr, FieldKind::kKeyword},
    {"xmp", "f.xmpText", FieldKind::kPlain},
    {"title", "fm.title", FieldKind::kMeta},
    {"bitDepth", "f.bitDepth", FieldKind::kPlain},
    {"colorProfile", "f.colorProfile", FieldKind::kPlain},
    {"colorMode", "f.colorMode", FieldKind::kColorMode},
    {"copyright", "fm.copyright", FieldKind::kMeta},
    {"colorSpace", "fm.colorSpace", FieldKind::kMeta},
    {"mimetype", "f.mimeType", FieldKind::kPlain},
    {"cameraModel", "fm.cameraModel", FieldKind::kMeta},
    {"serialNumber", "fm.serialNumber", FieldKind::kMeta},
    {"preservedFilename", "fm.preservedFilename", FieldKind::kMeta},
    {"urgency", "fm.urgency", FieldKind::kMeta},
    {"exposure", "fm.exposure", FieldKind::kMeta},
    {"exposureMode", "fm.exposureMode", FieldKind::kMeta},
    {"exposureBias", "fm.exposureBias", FieldKind::kMeta},
    {"exposureProgram", "fm.exposureProgram", FieldKind::kMeta},
    {"flash", "fm.flash", FieldKind::kMeta},
    {"ISO", "fm.ISO", FieldKind::kMeta},
    {"whiteBalance", "fm.whiteBalance", FieldKind::kMeta},
    {"focalLength", "fm.focalLength", FieldKind::kMeta},
    {"focalLength35", "fm.focalLength35", FieldKind::kMeta},
    {"gpsAltitude", "fm.gpsAltitude", FieldKind::kMeta},
    {"swatchGroup", "s.groupName", FieldKind::kSwatchGroup},
    {"swatchName", "s.swatchName", FieldKind::kSwatchName},
};

// The match is exact and case-sensitive, so "ISO" is found and "iso" is not. A null result ends in
// an empty clause, which makes the whole search come back without rows.
const Field* FindField(const std::string& name) {
  for (const Field& field : kFields)
    if (name == field.name)
      return &field;
  return nullptr;
}

// The C++ literal puts two backslashes between the SQL quotes, and MySQL's own string parsing
// reduces them to the single escape character.
const char kEscape[] = " ESCAPE '\\\\'";

/// The LIKE pattern of a pattern operator (8 to 11), its text escaped.
std::string Pattern(int op, const std::string& operand) {
  // Escaping comes before the outer "%" signs are added, so only those act as wildcards. For
  // kContains, the operand 50% gives %50\%%, which finds the literal text "50%".
  std::string escaped = EscapeLike(operand);
  switch (op) {
  case SearchCondition::kStartsWith:
    return escaped + "%";
  case SearchCondition::kEndsWith:
    return "%" + escaped;
  default:
    return "%" + escaped + "%";
  }
}

// Tells the contains branches when to switch to a binary comparison; a "_" or "%" elsewhere in the
// operand does not count. The emptiness test must come first, because back() on an empty string is
// undefined.
bool EndsWithWildcard(const std::string& operand) {
  return !operand.empty() && (operand.back() == '_' || operand.back() == '%');
}

/// year, month and day: three numbers with one character between each.
bool ReadDate(const std::string& text, int& year, int& month, int& day) {
  int* parts[3] = {&year, &month, &day};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size())
        return false;
      // Whatever character stands here is skipped unchecked, so 2024-3-5 and 2024/3/5 read alike.
      // Text after the day is ignored too, which lets a date with a time behind it pass.
      ++at;
    }
    size_t digits = 0;
    long value = 0;
    // Six digits at most keep the value within an int. A date without separators fails: 20240305
    // reads 202403 as the year, skips the 0, takes 5 as the month and then has no text left for
    // the day.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0)
      return false;
    *parts[i] = static_cast<int>(value);
  }
  // Days up to 31 pass for every month; the length of the month is not looked at here. The year
  // limit of 9998 leaves room for the following day to fall in 9999, still four digits.
  return year >= 1000 && year <= 9998 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

/// The UTC times of the local midnight starting the day and the next one.
bool DayBounds(const std::string& text, MYSQL_TIME& start, MYSQL_TIME& end) {
  int year, month, day;
  if (!ReadDate(text, year, month, day))
    return false;
  std::time_t midnight = LocalMidnight(year, month, day);
  if (midnight == static_cast<std::time_t>(-1))
    return false;
  for (int i = 0; i < 2; ++i) {
    // With a local zone two hours ahead of UTC, 2024-03-05 gives a start of 2024-03-04 22:00:00
    // and an end of 2024-03-05 22:00:00. Callers may use the two values only when the function
    // returned true.
    std::time_t t = midnight + i * 86400;
    struct tm utc;
    if (!gmtime_r(&t, &utc))
      return false;
    MYSQL_TIME& out = i == 0 ? start : end;
    // Clears the fields not set below, such as the fraction of a second and the sign, which would
    // otherwise hold stack garbage.
    std::memset(&out, 0, sizeof(out));
    out.year = static_cast<unsigned>(utc.tm_year + 1900);
    out.month = static_cast<unsigned>(utc.tm_mon + 1);
    out.day = static_cast<unsigned>(utc.tm_mday);
    out.hour = static_cast<unsigned>(utc.tm_hour);
    out.minute = static_cast<unsigned>(utc.tm_min);
    out.second = static_cast<unsigned>(utc.tm_sec);
    out.time_type = MYSQL_TIMESTAMP_DATETIME;
  }
  return true;
}

// The padded form, 2024-03-04 22:00:00, serves the LIKE patterns of DateClause; the short form,
// 2024-3-4 22:0:0, is what GetUtcDayBounds hands out.
std::string TimeText(const MYSQL_TIME& t, bool padded) {
  char text[64];
  std::snprintf(text, sizeof(text), padded ? "%04u-%02u-%02u %02u:%02u:%02u" : "%u-%u-%u %u:%u:%u", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

/// A column compared with the operand; empty for an unknown operator.
std::string PlainClause(const std::string& column, int op, const std::string& operand, Params& params) {
  // Each case adds exactly as many parameters as its text has "?" marks, in the same order.
  // Parameters are matched by position, so one too many or too few would shift the operands of the
  // conditions that follow.
  switch (op) {
  case SearchCondition::kExists:
    return column + " IS NOT NULL";
  case SearchCondition::kDoesNotExist:
    return column + " IS NULL";
  case SearchCondition::kEquals:
    params.Bytes(operand);
    return column + " = ?";
  case SearchCondition::kDoesNotEqual:
    params.Bytes(operand);
    // In SQL a comparison with NULL is never true, so records without a value would drop out of
    // "does not equal" unless they were let in by name. The negated LIKE below needs the same
    // test.
    return "(" + column + " IS NULL OR " + column + " <> ?)";
  case SearchCondition::kLess:
    params.Bytes(operand);
    return column + " < ?";
  case SearchCondition::kLessThanOrEqual:
    params.Bytes(operand);
    return column + " <= ?";
  case SearchCondition::kGreater:
    params.Bytes(operand);
    return column + " > ?";
  case SearchCondition::kGreaterThanOrEqual:
    params.Bytes(operand);
    return column + " >= ?";
  case SearchCondition::kContains:
    // A trailing wildcard character: lowered bytes on both sides.
    if (EndsWithWildcard(operand)) {
      params.Bytes(Pattern(op, StoreText::LowerAscii(operand)));
      return "LOWER(" + column + ") LIKE BINARY ?" + kEscape;
    }
    params.Bytes(Pattern(op, operand));
    return column + " LIKE ?" + kEscape;
  case SearchCondition::kDoesNotContain:
    params.Bytes(Pattern(op, operand));
    return "(" + column + " IS NULL OR " + column + " NOT LIKE ?" + kEscape + ")";
  case SearchCondition::kStartsWith:
  case SearchCondition::kEndsWith:
    params.Bytes(Pattern(op, operand));
    return column + " LIKE ?" + kEscape;
  default:
    return std::string();
  }
}

std::string DateClause(const std::string& column, int op, const std::string& operand, Params& params) {
  // These two need no operand, so they are answered before the text is read as a date.
  if (op == SearchCondition::kExists || op == SearchCondition::kDoesNotExist)
    return PlainClause(column, op, operand, params);
  // An unknown operator gives an empty clause and ends the whole search, while an unreadable date
  // below makes only its own condition false. In an OR search the other conditions can then still
  // match.
  if (op < 0 || op > SearchCondition::kEndsWith)
    return std::string();
  MYSQL_TIME start, end;
  // A text that is no date matches nothing.
  if (!DayBounds(operand, start, end))
    return "(1 = 0)";
  // A day is the half-open range from start up to but not including end. So "less than or equal"
  // tests against end with "<", and "greater" begins at end with ">=": a file changed at noon on
  // the day counts as equal, and neither as less nor as greater.
  switch (op) {
  case SearchCondition::kEquals:
    params.DateTime(&start);
    params.DateTime(&end);
    return "(" + column + " >= ? AND " + column + " < ?)";
  case SearchCondition::kDoesNotEqual:
    params.DateTime(&start);
    params.DateTime(&end);
    return "(" + column + " IS NULL OR " + column + " < ? OR " + column + " >= ?)";
  case SearchCondition::kLess:
    params.DateTime(&start);
    return column + " < ?";
  case SearchCondition::kLessThanOrEqual:
    params.DateTime(&end);
    return column + " < ?";
  case SearchCondition::kGreater:
    params.DateTime(&end);
    return column + " >= ?";
  case SearchCondition::kGreaterThanOrEqual:
    params.DateTime(&start);
    return column + " >= ?";
  default:
    return PlainClause(column, op, TimeText(start, true), params);
  }
}

/// A condition on the rows linked to the record: keywords or swatches.
std::string LinkedClause(const Field& field, int op, const std::string& operand, Params& params) {
  // The subquery refers to f.id of the outer statement. EXISTS keeps a record with many keywords
  // from being returned many times, and it lets a negation speak of all the linked rows at once.
  std::string from, column;
  if (field.kind == FieldKind::kKeyword) {
    from = "SELECT 1 FROM FileSystem_NodesKeywords fk JOIN Keywords k ON k.id = fk.keywordId WHERE fk.nodeId = f.id";
    column = "k.keyword";
  } else {
    from = "SELECT 1 FROM FileSystem_NodesSwatches s WHERE s.id = f.id";
    column = field.column;
  }
  // Negation wraps the subquery and leaves its comparison positive. A record with the keywords red
  // and blue fails "does not equal red"; a "<>" inside the subquery would have let it through
  // because of blue. A record with no linked rows passes each negated operator.
  bool negated = false;
  std::string condition;
  switch (op) {
  case SearchCondition::kExists:
  case SearchCondition::kDoesNotExist:
    negated = op == SearchCondition::kDoesNotExist;
    // Whether a keyword is linked can be told from the link table alone, so the join is dropped.
    // For swatch groups a row is not enough: its group name must also be filled in. A swatch name
    // needs only a row.
    if (field.kind == FieldKind::kKeyword)
      from = "SELECT 1 FROM FileSystem_NodesKeywords fk WHERE fk.nodeId = f.id";
    else if (field.kind == FieldKind::kSwatchGroup)
      condition = "s.groupName IS NOT NULL AND s.groupName <> ''";
    break;
  case SearchCondition::kEquals:
  case SearchCondition::kDoesNotEqual: {
    negated = op == SearchCondition::kDoesNotEqual;
    // Cut as the stored keywords and names are.
    size_t width = field.kind == FieldKind::kSwatchGroup ? 76 : 255;
    // Without the cut, an operand of 300 characters could never equal a keyword that was shortened
    // to 255 when it was stored.
    params.Bytes(StoreText::CutToCharacters(operand, width));
    condition = column + " = ?";
    break;
  }
  case SearchCondition::kContains:
  case SearchCondition::kDoesNotContain:
  case SearchCondition::kStartsWith:
  case SearchCondition::kEndsWith:
    negated = op == SearchCondition::kDoesNotContain;
    // The comparison with kDoesNotContain relies on the order of the operator values: starts-with
    // and ends-with are numbered above it and so take the plain LIKE branch.
    if (op <= SearchCondition::kDoesNotContain && EndsWithWildcard(operand)) {
      if (field.kind == FieldKind::kKeyword) {
        params.Bytes(Pattern(op, StoreText::LowerAscii(operand)));
        condition = "LOWER(" + column + ") LIKE BINARY ?" + kEscape;
      } else {
        params.Bytes(Pattern(op, operand));
        condition = column + " LIKE BINARY ?" + kEscape;
      }
    } else {
      params.Bytes(Pattern(op, operand));
      condition = column + " LIKE ?" + kEscape;
    }
    break;
  default:
    return std::string();
  }
  return std::string(negated ? "NOT EXISTS (" : "EXISTS (") + from + (condition.empty() ? "" : " AND " + condition) +
         ")";
}

/// The clause of one condition; empty when its field or operator is
/// unknown. needsMeta is set when it uses the metadata-column table.
std::string BuildConditionClause(const SearchCondition& condition, bool& needsMeta, Params& params) {
  const Field* field = FindField(condition.searchField.UTF8String());
  int op = condition.operatorType;
  // Relies on kExists being the lowest operator value and kEndsWith the highest.
  if (!field || op < SearchCondition::kExists || op > SearchCondition::kEndsWith)
    return std::string();
  std::string operand = condition.operand.UTF8String();
  switch (field->kind) {
  case FieldKind::kPlain:
    return PlainClause(field->column, op, operand, params);
  case FieldKind::kMeta:
    // Set but never cleared here, so one metadata condition among several is enough for Search to
    // add the join that defines "fm".
    needsMeta = true;
    return PlainClause(field->column, op, operand, params);
  case FieldKind::kDate:
    return DateClause(field->column, op, operand, params);
  // The absence of a color mode is marked by -1 in this column, so the two existence operators
  // test for that value where PlainClause would test for NULL.
  case FieldKind::kColorMode:
    if (op == SearchCondition::kExists)
      return "f.colorMode <> -1";
    if (op == SearchCondition::kDoesNotExist)
      return "f.colorMode = -1";
    return PlainClause(field->column, op, operand, params);
  case FieldKind::kKeyword:
  case FieldKind::kSwatchGroup:
  case FieldKind::kSwatchName:
    // Decomposing happens before LinkedClause cuts the operand, so the width limit applies to the
    // decomposed text.
    return LinkedClause(*field, op, StoreText::Decompose(operand), params);
  }
  return std::string();
}

} // namespace

// When the date cannot be read, the result is false and both outputs keep their old values. The
// caller may pass a null end if it wants only the start.
bool SqlStore::GetUtcDayBounds(const CString& date, CString& start, CString* end) {
  MYSQL_TIME first, next;
  if (!DayBounds(date.UTF8String(), first, next))
    return false;
  start = CString::FromUTF8(TimeText(first, false));
  if (end)
    *end = CString::FromUTF8(TimeText(next, false));
  return true;
}

// The three outcomes differ: a null reference when the extension belongs to another family, a
// result set built with true when the search ran or could match nothing, and one built with false
// when the connection or the statement failed.
QueryResultSetRef SqlStore::Search(const CString& extension, const CString& folder,
                                   const std::vector<SearchCondition>& conditions, bool matchAny,
                                   bool includeSubfolders) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return QueryResultSetRef();
  bool timing = KelvraCommon::GetLogLevel() > 0;
  double started = timing ? Tarvo::CSystemTime::Now().Seconds() : 0;

  // Room for the most parameters there can be: the scope uses up to three and a condition up to
  // two, for the two ends of a day. Two conditions give 7.
  Params params(static_cast<int>(3 + 2 * conditions.size()));
  std::string scope = "(f.parentPathHash = ? AND f.parentPath = BINARY ?)";
  // Fills the two "?" marks of the scope. The scope stands before the conditions in the statement,
  // so its parameters must be added first. Comparing the path as well as its hash keeps out
  // folders that merely share the hash.
  PathKey(params, folder);
  if (includeSubfolders) {
    scope = "(" + scope + " OR f.parentPath LIKE BINARY ?" + kEscape + ")";
    // The folder's own "%" and "_" are escaped, so a folder named 50%_x matches only itself; the
    // "%" added last is the one wildcard.
    params.Bytes(EscapeLike(FolderPrefix(folder)) + "%");
  }
  bool needsMeta = false;
  std::string clauses;
  for (const SearchCondition& condition : conditions) {
    std::string clause = BuildConditionClause(condition, needsMeta, params);
    // An unknown field or operator: the search has no rows.
    if (clause.empty())
      return QueryResultSetRef(new SqlSimpleResultSet(true));
    if (!clauses.empty())
      clauses += matchAny ? " OR " : " AND ";
    clauses += clause;
  }
  // A search without conditions finds nothing; it does not list the folder.
  if (clauses.empty())
    return QueryResultSetRef(new SqlSimpleResultSet(true));
  std::string text = "SELECT DISTINCT f.id, f.path, f.name, f.parentPath, f.modifiedOrig FROM FileSystem_Nodes f";
  if (needsMeta)
    text += " JOIN FileSystem_NodesMeta fm ON fm.id = f.id";
  // AND binds tighter than OR, so without the inner parentheses a matchAny search would apply the
  // scope to its first condition only and return records from other folders for the rest.
  text += " WHERE " + scope + " AND (" + clauses + ")";

  Impl& d = *fImpl;
  QueryResultSetRef set;
  {
    // Held from getting the connection until the rows are copied. The text and parameters are
    // built before it, so that work does not keep other threads waiting.
    ServerLock lock(d.mutex);
    MYSQL* connection = nullptr;
    try {
      connection = d.Connection();
    } catch (const Tarvo::CError&) {
    }
    if (!connection) {
      KelvraCommon::LogString("The cache search could not run: no connection");
      return QueryResultSetRef(new SqlSimpleResultSet(false));
    }
    // The rows are copied out, so the handle is free for the next search
    // of the same text (a walk's next folder) as soon as this one is read.
    try {
      // The text carries no operands or folder, only "?" marks, which is why searches of the same
      // shape can share a handle.
      MYSQL_STMT* statement = d.SearchHandle(text);
      try {
        d.BindAndExecute(statement, params);
        set.reset(new SqlSimpleResultSet(d, statement));
      } catch (const Tarvo::CError&) {
        // A handle that failed is dropped, so the next search of this text does not pick it up
        // again. The rethrow leads to the outer catch, which logs the error and returns the failed
        // result.
        d.DropSearchHandle(text);
        throw;
      }
    } catch (const Tarvo::CError& e) {
      CString message;
      e.GetError(message);
      KelvraCommon::LogString("The cache search failed: %s", message.UTF8String().c_str());
      set.reset(new SqlSimpleResultSet(false));
    }
  }
  if (timing)
    KelvraCommon::LogString("Query completed in %f seconds", Tarvo::CSystemTime::Now().Seconds() - started);
  return set;
}

} // namespace KelvraCore
