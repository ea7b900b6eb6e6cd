//===- framework/controls/CEditNumber.h - The number field -----------------===//
//
// A text field that holds a number between a minimum and a maximum: it
// shows the value in its format (integer, decimal with a number of places,
// fixed decimals, zero-padded integers, a plus sign), refuses characters
// that cannot be part of a number, steps with the up and down arrows and
// when a label scrubs it, and checks the range when the text is committed
// or the focus leaves, putting the nearer limit in and telling the user
// with the out-of-range alert.
//
// Its value messages are CValMsg<CNumber> with the new value, the value
// before the change and the value when the gesture began: kind 2 as typing
// changes the value, 3 for a step, 4 for a commit, 5, 6 and 7 for a scrub.
//
// Text that reads as not-a-number counts as out of range and gives the
// minimum. Limits are kept as given: a minimum above the maximum is not put
// in order.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CEDITNUMBER_H
#define FRAMEWORK_CONTROLS_CEDITNUMBER_H

#include "framework/controls/CEditString.h"
#include "framework/runtime/CNumber.h"

namespace Tarvo {

// Number formats (layout and constructors).
enum : unsigned long {
  kNumber_Default = 0,
  kNumber_Integer = 0,
  kNumber_Decimal = 1,
  kNumber_FixedDecimal = 2,
  kNumber_PadInteger = 4,
  kNumber_ShowPlus = 8,
  kNumber_WrapAround = 16
};

class CEditNumber : public CEditString {
public:
  CEditNumber(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
              CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
              CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
              long maxCharacters, CFlags<unsigned long> numberFormat, long decimalDigits,
              CNumber value, CNumber minimum, CNumber maximum, CNumber minorIncrement,
              CNumber majorIncrement);
  /// The builder's constructor.
  CEditNumber(CView& parent, CExpressView& layout);
  ~CEditNumber() override;

  static CViewBuilderBase* GetBuilder();

  // Overrides of the text field and the pane
  void Click(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t count) override;
  bool CanScrub() const override { return IsVisible() && IsActive() && IsAble(); }
  void Scrub(const CMouseState& state, int32_t units, int32_t kind) override {
    ScrubEdit(state, units, kind, true);
  }
  void BullseyeSelect() override { SetValue(GetValue()); }
  void Bullseye_Activate() override { CEditString::Bullseye_Activate(); }
  /// Input methods are off while the field has the focus, so that digits
  /// are typed as they are.
  void Keyboard_Activate() override;
  void Changed() override;
  bool Entered() override;
  bool IsValidKey(const CKeyboardMessage& message) override;
  bool PreprocessKey(const CKeyboardMessage& message, bool& passOn) override;

  // The number field's own operations, in slot order
  virtual CNumber RawValue();
  virtual CNumber GetValue();
  virtual CNumber GetMinimum() const { return fMinimum; }
  virtual CNumber GetMaximum() const { return fMaximum; }
  virtual void SetValue(CNumber value);
  virtual void SetMinimum(CNumber minimum);
  virtual void SetMaximum(CNumber maximum);
  virtual bool GetMixed() const { return fMixed; }
  virtual void SetMixed(bool mixed);
  virtual void SetLimits(CNumber minimum, CNumber maximum);
  virtual void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum);
  virtual void SetDecimalFormat(bool on) { SetFormatFlag(kNumber_Decimal, on); }
  virtual void SetFixedDecimal(bool on) { SetFormatFlag(kNumber_FixedDecimal, on); }
  virtual void SetIntegerPad(bool on) { SetFormatFlag(kNumber_PadInteger, on); }
  virtual void SetShowPlus(bool on) { SetFormatFlag(kNumber_ShowPlus, on); }
  virtual void SetFormatDigits(long digits);
  virtual CNumber IncrementValue(CNumber value, CNumber step);
  virtual void Increment(CNumber step);
  virtual void Decrement(CNumber step) { Increment(CNumber(0) - step); }
  virtual void ScrubEdit(const CMouseState& state, long units, long kind, bool takeFocus);
  bool ConfirmSurrender(bool force) override;
  virtual bool AlertOutOfRange();

  // Inspection
  CNumber Value() const { return fValue; }
  CNumber MinorIncrement() const { return fMinorIncrement; }
  CNumber MajorIncrement() const { return fMajorIncrement; }
  CFlags<unsigned long> NumberFormat() const { return fFormat; }
  long DecimalDigits() const { return fDigits; }

  /// The text of a value in a format (as SetValue writes it).
  static CString FormatValue(double value, CFlags<unsigned long> format, long digits);

protected:
  /// The value pinned into the limits; not-a-number gives the minimum.
  CNumber Pinned(CNumber value) const;
  void SetFormatFlag(unsigned long flag, bool on);
  void SendNumber(long kind, CNumber value, CNumber oldValue, CNumber startValue);
  void SendNumber(const CMouseState& state, long kind, CNumber value, CNumber oldValue,
                  CNumber startValue);

  CNumber fValue;
  CNumber fMinimum;
  CNumber fMaximum;
  bool fMixed = false;
  CNumber fMinorIncrement;
  CNumber fMajorIncrement;
  CNumber fScrubStart;
  CFlags<unsigned long> fFormat;
  long fDigits = 2;
};

template <> class CPaneBuilder<CEditNumber> : public CPaneBuilder<CEditString> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CEditString>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override;
};

} // namespace Tarvo

#endif
