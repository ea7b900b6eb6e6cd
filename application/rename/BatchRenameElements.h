//===- application/rename/BatchRenameElements.h - The kinds of elements ---===//
//
// The thirteen naming element kinds. Text, New Extension, the file-name
// parts, the two sequences and Folder Name take their piece from the name
// or the folder; Date and Metadata from the file's data (and wait for it);
// Compatibility, Auto-Extension and String Substitution act on the whole
// name; Preserve Filename adds no text but prepares writing the current
// name into the file's metadata, which the tool hands to the rename.
//
// Sequence elements advance once per evaluation; ResetSequence restarts
// them. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEELEMENTS_H
#define APPLICATION_RENAME_BATCHRENAMEELEMENTS_H

#include "application/rename/BatchRenameElement.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

class UserInputElement : public BatchRenameElement {
public:
  explicit UserInputElement(int32_t type = kBatchRenameText) : BatchRenameElement(type) {}
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool SetValue(const Tarvo::CString& value) override;
  unsigned long GetValueLength() const override { return fValue.Count(); }
  unsigned long GetMaxValueLength() const override { return 255; }
};

class NewExtensionElement : public UserInputElement {
public:
  NewExtensionElement() : UserInputElement(kBatchRenameNewExtension) {}
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool ProvidesExtension() const override { return true; }
};

class CurrentFilenameElement : public BatchRenameElement {
public:
  explicit CurrentFilenameElement(int32_t type = kBatchRenameCurrentFilename);
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool ProvidesExtension() const override;
  bool IsValidFormat(int32_t option) const override;
  bool IsValidOption(int32_t format) const override;

protected:
  /// The Name, Extension, Number Suffix and case steps over a file name.
  void TakePart(const Tarvo::CString& fileName, Tarvo::CString& out) const;
};

class PreservedFilenameElement : public CurrentFilenameElement {
public:
  PreservedFilenameElement() : CurrentFilenameElement(kBatchRenamePreservedFilename) {}
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
};

class SequenceNumberElement : public BatchRenameElement {
public:
  SequenceNumberElement();
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  /// 0 to 999999; the value becomes its decimal text ("007" is "7").
  bool SetValue(const Tarvo::CString& value) override;
  void ResetSequence() override;
  bool IsValidOption(int32_t format) const override {
    return format >= kFormatOneDigit && format <= kFormatSixDigits;
  }
  Tarvo::CString GetPresetValue() const override { return fNextNumber; }

private:
  Tarvo::CString fNextNumber;
  int32_t fStart = 0;
  int32_t fCurrent = 0;
};

class SequenceLetterElement : public BatchRenameElement {
public:
  SequenceLetterElement();
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  void ResetSequence() override { fCounter = 97; }
  bool IsValidOption(int32_t format) const override {
    return format == kFormatUppercase || format == kFormatLowercase;
  }

private:
  int32_t fCounter = 97;
};

class DateElement : public BatchRenameElement {
public:
  /// What "now" is: fills the date-time as FillCurrent does.
  using Clock = void (*)(XMP_DateTime& date);
  /// Today and Yesterday read the clock (the system's by default).
  explicit DateElement(Clock clock = &FillCurrent);
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool SetFormat(int32_t option) override;
  bool SetOption(int32_t format) override;
  bool IsValidFormat(int32_t option) const override {
    return option >= kOptionDateCreated && option <= kOptionYesterday;
  }
  bool IsValidOption(int32_t format) const override;
  const XMP_DateTime& GetLastDate() const { return fDate; }

  /// The text of a date in one of the thirteen layouts (any other as 1).
  static Tarvo::CString Format(const XMP_DateTime& date, int32_t format);
  /// The day before the date (Gregorian), time of day kept.
  static XMP_DateTime DayBefore(const XMP_DateTime& date);
  /// The current local date-time: whole seconds, has-time set, nanosecond 0;
  /// the other fields of the record are left as they are.
  static void FillCurrent(XMP_DateTime& date);

private:
  Clock fClock;
  XMP_DateTime fDate;
};

class MetadataElement : public BatchRenameElement {
public:
  MetadataElement();
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool IsValidFormat(int32_t option) const override {
    return option >= kOptionAperture && option <= kOptionTitle;
  }
  bool IsSequence() const override { return fOption == kOptionImageUniqueID; }
};

class CompatibilityElement : public BatchRenameElement {
public:
  CompatibilityElement();
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool TransformsWholeName() const override { return true; }
  bool IsValidFormat(int32_t option) const override {
    return option >= kOptionWindows && option <= kOptionUnix;
  }
};

class PreserveFilenameElement : public BatchRenameElement {
public:
  explicit PreserveFilenameElement(BatchRenameTool* tool);
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool ContributesText() const override { return false; }
  bool IsValidFormat(int32_t option) const override {
    return option == kOptionYes || option == kOptionNo;
  }

private:
  BatchRenameTool* fTool; // not owned
};

class AutoExtensionElement : public BatchRenameElement {
public:
  AutoExtensionElement() : BatchRenameElement(kBatchRenameAutoExtension) {}
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool TransformsWholeName() const override { return true; }
};

class FolderNameElement : public BatchRenameElement {
public:
  FolderNameElement();
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool IsValidOption(int32_t format) const override {
    return format >= kFormatOriginalCase && format <= kFormatLowercase;
  }
};

class StringSubstitutionElement : public BatchRenameElement {
public:
  StringSubstitutionElement();
  void WriteSettings(BatchRenameSettings& settings) const override;
  void ReadSettings(const BatchRenameSettings& settings) override;
  bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node, Tarvo::CString& out) override;
  bool ValidateValue(Tarvo::CString& message, int32_t& kind) override;
  bool TransformsWholeName() const override { return fOption == kOptionIntermediateFilename; }
  bool IsValidFormat(int32_t option) const override {
    return option == kOptionOriginalFilename || option == kOptionIntermediateFilename;
  }

  // Set directly by the dialog's substitution row.
  Tarvo::CString find;
  Tarvo::CString replaceWith;
  bool ignoreCase = false;
  bool replaceAll = true;
  bool useRegularExpression = false;
};

} // namespace KelvraUI

#endif
