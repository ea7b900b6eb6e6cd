//===- core/fs/LabelsAndRatingsFile.h - Side file of labels ----===//
//
// Labels and ratings of files that do not hold them in XMP, kept per folder
// in a small XML text that the folder's file-system model stores (the
// hidden ".KelvraLabelsAndRatings" or the per-user store). One process-wide
// cache holds the tables of one folder at a time; selecting another folder
// writes the previous one first when it changed.
//
// The text, UTF-8 with "\n" line ends:
//
//   <?xml version='1.0' encoding='UTF-8' standalone='yes' ?>
//   <kelvradata version='1'>
//   \t<labels version='1'>
//   \t\t<item key='a.tif' label='Red'/>
//   \t</labels>
//   \t<ratings version='1'>
//   \t\t<item key='b.tif' rating='3'/>
//   \t</ratings>
//   </kelvradata>
//
// A section is left out when it holds nothing; with neither the text is
// empty. Entries are listed in the order of the tables' buckets (1021,
// keyed by the file name's bytes). Reading takes every "item" element:
// a key and a label store the label; a key, no label and a rating store
// the rating. Reads are capped at the folder data's 1 MiB and never load
// external entities.
//
// Threads: any. One process-wide re-entrant lock guards every operation
// for its whole run, the reading and writing of the text included.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_LABELSANDRATINGSFILE_H
#define CORE_EXTENSIONS_FS_LABELSANDRATINGSFILE_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/services/KeyValueTable.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class FileSystemModel;
class KelvraNode;

class LabelsAndRatingsFile {
public:
  /// The instance, made empty on first use.
  static LabelsAndRatingsFile& GetInstance();
  /// Saves the current folder when it changed, then lets the instance go.
  static void Shutdown();

  /// Writes the current folder's text when it changed; false without one.
  bool Save();
  /// The file's label (empty when none) and rating (0 when none); false
  /// without a model.
  bool GetLabelAndRating(const boost::shared_ptr<FileSystemModel>& file, Tarvo::CString& label,
                         int32_t& rating);
  bool GetLabelAndRating(const boost::shared_ptr<KelvraNode>& file, Tarvo::CString& label,
                         int32_t& rating);
  bool GetLabelAndRating(FileSystemModel& file, Tarvo::CString& label, int32_t& rating);
  /// An empty label or rating 0 removes the entry. False without a model
  /// or for a locked file.
  bool SetLabel(const boost::shared_ptr<FileSystemModel>& file, const Tarvo::CString& label);
  bool SetRating(const boost::shared_ptr<FileSystemModel>& file, int32_t rating);
  bool SetLabel(const boost::shared_ptr<KelvraNode>& file, const Tarvo::CString& label);
  bool SetRating(const boost::shared_ptr<KelvraNode>& file, int32_t rating);
  /// Moves the file's entries to its new name; false when it has none.
  bool RenameItem(const FileSystemModel& file, const Tarvo::CString& newName);
  /// For imported data: the entry of the file at a full path.
  bool SetLabelForPath(const Tarvo::CString& path, const Tarvo::CString& label);
  bool SetRatingForPath(const Tarvo::CString& path, int32_t rating);

  /// The text of the tables as it is stored.
  Tarvo::CString MakeText() const;
  /// Fills the tables from a stored text; entries before an error stay.
  void ReadText(const Tarvo::CString& text);
  bool IsDirty() const { return fDirty; }

  LabelsAndRatingsFile() = default;
  LabelsAndRatingsFile(const LabelsAndRatingsFile&) = delete;
  LabelsAndRatingsFile& operator=(const LabelsAndRatingsFile&) = delete;

private:
  bool SetFolder(const Tarvo::CString& key);
  bool ChangeLabel(const std::string& name, const Tarvo::CString& label);
  bool ChangeRating(const std::string& name, int32_t rating);
  int32_t RatingOf(const std::string& name) const;
  Tarvo::CString LabelOf(const std::string& name) const;
  void UpdateQuickMetadata(const boost::shared_ptr<FileSystemModel>& file,
                           const std::string& name);

  boost::shared_ptr<FileSystemModel> fFolder;
  Tarvo::CString fFolderKey;
  bool fHasFolder = false;
  Tarvo::CString fText;
  KeyValueTable fLabels{1021};
  KeyValueTable fRatings{1021}; // ratings as decimal text
  bool fDirty = false;
};

} // namespace KelvraCore

#endif
