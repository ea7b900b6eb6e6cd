//===- wendlin/fonts/UIFont.h - Script fonts -------------------------------===//
//
// A script font is a family with a style (0 regular, 1 bold, 2 italic, 3
// bold italic) and a point size, and optionally a substitute family for when
// the first is not installed. Scripts make fonts with the Wendlin object's
// "newFont" from a font text, family[||substitute][-style][:size], or from
// an object with "family", "substitute", "style" and "size", optionally
// followed by a size, or by a style and a size. A family that names an
// application font ("dialog", any case) takes that font's family, style and
// size.
//
// UIFont is the platform-independent part: parsing, validation, the members
// and the shut-down listening. The platform subclass finds the native font
// and measures text; its constructor calls construct() and then
// findNativeFont(), and on a missing family tries useSubstitute().
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_FONTS_UIFONT_H
#define WENDLIN_FONTS_UIFONT_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

class UIWidget;

/// Class id of fonts (getAs).
constexpr uint32_t kFontID = 0x55666E74; // 'Ufnt'

enum FontStyle : int32_t { kFontRegular = 0, kFontBold = 1, kFontItalic = 2, kFontBoldItalic = 3 };

class UIFont : public NbCore::LiveObject {
public:
  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// Same family, style and size (a size that is not a number equals
  /// nothing).
  bool operator==(const NbCore::LiveObject& other) const override;
  /// The full name, ":" and the size with one decimal.
  int32_t toString(NbCore::String& out) override;
  /// 'WnXt' detaches the font.
  bool notify(const NbCore::Message& message) override;

  /// Sets the font up again with the substitute family (resolved through
  /// the application fonts); false without a substitute.
  virtual bool useSubstitute();
  /// The family in mixed case, with "-" and the style name unless regular.
  virtual NbCore::String getFullName() const;
  virtual const NbCore::String& getFamily() const { return fFamily; }
  virtual const NbCore::String& getSubstitute() const { return fSubstitute; }
  virtual int32_t getStyle() const { return fStyle; }
  /// "", "Bold", "Italic" or "BoldItalic".
  virtual NbCore::String getStyleName() const;
  virtual double getSize() const { return fSize; }
  virtual double getBaseline() const { return fBaseline; }
  /// The size of text in this font; width comes in as the room there is
  /// (0: unlimited).
  virtual void measureText(UIWidget* widget, const NbCore::String& text, double& width, double& height,
                           bool flag) = 0;
  /// Throws 510 or 511 when the platform has no such font.
  virtual void findNativeFont() = 0;
  virtual void detachFromWendlin();

  /// The number of live fonts.
  static int32_t liveCount();

protected:
  UIFont();
  ~UIFont() override;
  /// Reads the arguments of "newFont" and sets the font up; throws the
  /// RuntimeError of a bad argument.
  void construct(const NbCore::Array& arguments);
  /// Checks and stores; throws 41, 511 or 19.
  void setUp(const NbCore::String& family, const NbCore::String& substitute, const NbCore::Variant& style,
             double size);
  void setBaseline(double baseline) { fBaseline = baseline; }

private:
  NbCore::String fFamily;
  NbCore::String fSubstitute;
  int32_t fStyle = 0;
  double fSize = 10;
  double fBaseline = 0;
};

/// "REGULAR" 0 ... "BOLDITALIC" 3.
class FontStyleObject : public NbCore::LiveObject {
public:
  FontStyleObject();
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

protected:
  ~FontStyleObject() override;
};

/// The Wendlin object's group with "newFont" and "FontStyle".
class WendlinFontProperties : public NbCore::LiveComponent {
public:
  WendlinFontProperties();
  using NbCore::LiveComponent::call;
  using NbCore::LiveComponent::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~WendlinFontProperties() override;
};

} // namespace Wendlin

#endif
