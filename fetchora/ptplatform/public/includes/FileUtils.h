//===- fetchora/ptplatform/public/includes/FileUtils.h --------------------===//
//
// Folder and file chores of the download: free names, folders along a path,
// copies.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_FILEUTILS_H
#define FETCHORA_PTPLATFORM_FILEUTILS_H

class QDir;
class QString;

// Static helpers only. Results are booleans; nothing is thrown to the
// caller. No locks: two searches in one folder are kept apart by the
// exclusive creation of the probe file, and a copy is placed under its final
// name only where no file exists, so no file at a destination is ever
// replaced, unlocked or deleted.
class FileUtils {
public:
  FileUtils() = delete;

  // Whether the process may write to path.
  static bool isFolderWritable(const QString& path);
  // Makes every folder named by a prefix of path that ends at a separator
  // ('/' or '\\'; a doubled backslash at the start counts as one), shortest
  // first; a trailing part without a separator is not made. False as soon
  // as a folder cannot be made.
  static bool createSubDirectories(const QString& path);
  // Makes the folder and, first, its missing parents. True when it exists.
  static bool mkdirFromAbsPath(const QString& path);
  // Removes a folder tree. Hidden entries and symbolic links are neither
  // visited, followed nor deleted, and a folder that keeps them stays.
  static void removeDir(const QString& path);
  // path, plus "/" and the local time as "yyyy-MM-dd-hhmm-ss" when asked.
  static QDir buildDirectoryName(QString path, bool withTimeStamp);
  // A name free in folder: outName (when not empty on entry) or name,
  // else stem "-" number extension, numbers from firstNumber; the stem is
  // shortened to keep a numbered name at 253 characters. Up to 10000
  // attempts, each proved by creating the file exclusively and deleting it
  // again. A name that is empty, "." or "..", or holds '/' or NUL, is
  // refused.
  static bool generateUniqueFileName(const QString& folder, const QString& name, QString& outName,
                                     unsigned int firstNumber, bool alwaysNumber);
  // Copies sourceFolder/name into targetFolder under a free name (outName
  // may carry a wanted name on entry), with its data, extended attributes
  // and times, readable and writable by the owner only. The copy is
  // written to a temporary file in the target folder, flushed to disk and
  // then given its final name without replacing anything; a name taken
  // meanwhile moves on to the next free one.
  static bool copyFileIntoTargetFolder(const QString& sourceFolder, const QString& name,
                                       const QString& targetFolder, QString& outName);
  // Makes a new folder only the user can enter (mkdtemp, mode 0700) in
  // parentFolder, or in the process's private temporary folder when
  // parentFolder is empty. Its path goes to outPath.
  static bool createTemporaryFolder(const QString& parentFolder, QString& outPath);
};

#endif
