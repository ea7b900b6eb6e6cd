// PtBatchRenameData.h - the Advanced Rename rules: one rule, the rule list, its vocabulary and its
// rule string.
#ifndef FETCHORA_DIALOG_RENAME_PTBATCHRENAMEDATA_H
#define FETCHORA_DIALOG_RENAME_PTBATCHRENAMEDATA_H

#include <QString>

#include <string>
#include <utility>
#include <vector>

// The rule type; -1 nothing chosen.
enum PrimaryComboState : int {
  Text = 0,
  NewExtension = 1,
  CurrentFilename = 2,
  PreservedFilename = 3,
  SequenceNumber = 4,
  SequenceLetter = 5,
  Date = 6,
  Metadata = 7,
};

// The value choice, one numbering across all types; -1 nothing chosen.
enum SecondaryComboState : int {
  NameExtension = 0,
  Name = 1,
  Extension = 2,
  // 3 has a label in the rule row but no type offers it.
  UPPERCASE_Value = 4,
  lowercase_Value = 5,
  DateCreated = 6,
  DateModified = 7,
  Today = 8,
  Yesterday = 9,
  Aperture = 10,
  ExposureTime = 11,
  ExposureBias = 12,
  ISORating = 13,
  BrightnessValue = 14,
  Lens = 15,
  FocalLength = 16,
  Width = 17,
  Height = 18,
  Resolution = 19,
  ColorProfile = 20,
  WhiteBalance = 21,
  ImageUniqueID = 22,
  Creator = 23,
  Headline = 24,
  Urgency = 25,
  Title = 26,
};

// The format choice, numbered the same way; -1 nothing chosen.
enum ThirdComboState : int {
  OriginalCase = 0,
  UPPERCASE_Format = 1,
  lowercase_Format = 2,
  OneDigit = 3,
  TwoDigits = 4,
  ThreeDigits = 5,
  FourDigits = 6,
  FiveDigits = 7,
  SixDigits = 8,
  MMDDYYYY = 9,
  MMDDYY = 10,
  YYYYMMDD = 11,
  YYMMDD = 12,
  DDMMYYYY = 13,
  DDMMYY = 14,
  YYYY = 15,
  YY = 16,
  MM = 17,
  DD = 18,
  HHMMSS = 19,
  HHMM = 20,
  MS = 21,
};

// The range of value and format choices each type offers.
class helperInitQueryBoundsArray {
public:
  helperInitQueryBoundsArray();
  // (first, last) of the type's range; (-1, -1) for a type without one and
  // for any number that is not a type.
  std::pair<int, int> getSecondComboBounds(int type) const;
  std::pair<int, int> getThirdComboBounds(int type) const;

private:
  std::pair<int, int> mValues[8];
  std::pair<int, int> mFormats[8];
};
extern const helperInitQueryBoundsArray initQueryObject;

// One rule: a plain value.
struct PtBatchRenameWidgetState {
  int type = -1;
  // The typed text: Text's text, NewExtension's extension (no dot),
  // SequenceNumber's start number.
  QString value;
  // A Text or NewExtension value counts only while this is set.
  bool valueEntered = false;
  int valueIndex = -1;
  int formatIndex = -1;
  // Position in its list from 0.
  int id = -1;

  bool operator==(const PtBatchRenameWidgetState& o) const {
    return type == o.type && value == o.value && valueEntered == o.valueEntered &&
           valueIndex == o.valueIndex && formatIndex == o.formatIndex && id == o.id;
  }
};

// The ordered rule list with its three compatibility options. The editing
// operations keep it at ten rules at most; reading a rule string takes every
// rule it finds.
class PtBatchRenameData {
public:
  enum { kMaxRules = 10 };

  void insertNewComponentAtEnd(const PtBatchRenameWidgetState& state);
  void insertNewComponentBefore(int position, const PtBatchRenameWidgetState& state);
  void modifyRenameComponentAt(int position, const PtBatchRenameWidgetState& state);
  void deleteRenameComponentAt(int position);

  // Appends the rule string of every rule to out (out is not emptied). The
  // compatibility flags are not written.
  void operator>>(std::string& out) const;
  // Empties the list and reads it from a rule string; any bytes are taken,
  // damaged parts give shortened or default rules. The flags stay.
  void operator<<(const std::string& in);

  std::vector<PtBatchRenameWidgetState> rules;
  bool windowsCompatible = false;
  bool macCompatible = false;
  bool unixCompatible = false;

private:
  void renumber();
};

#endif
