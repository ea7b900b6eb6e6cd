// SyncBareClient.h - sync-compare's reference: the synchronisation's rows
// written through the embedded server's C API alone.
#ifndef BENCH_SYNCBARECLIENT_H
#define BENCH_SYNCBARECLIENT_H

#include <string>

namespace syncbare {

/// One round in this process, on an empty cache folder: prints "first F
/// whole W found N" as sync-compare's own rounds do, 0 when it ran.
int RunReference(const std::string& tree, const std::string& cacheFolder);

/// Prints the file-system node rows of the store in dataFolder (the
/// columns a new record's insert writes, in id order), one a line, and
/// then each node table's row count: what both sides wrote, compared.
int PrintRows(const std::string& dataFolder);

} // namespace syncbare

#endif
