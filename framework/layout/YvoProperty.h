//===- framework/layout/YvoProperty.h - Variable property records ---------===//
//
// A property record names one variable of a layout scope: a name with an
// optional identifier, data type, enumeration name, value and two flags,
// every part of which may be absent. A scope lists its variables as a
// CYvoVariablePropertyList, whose entries are numbered by their position.
//
// Type mismatches (an integer asked of a text property and so on) throw
// std::invalid_argument with an empty text and leave the record unchanged.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_YVOPROPERTY_H
#define FRAMEWORK_LAYOUT_YVOPROPERTY_H

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/layout/YvoTypes.h"

namespace Tarvo {

class CYvoProperty {
public:
  CYvoProperty() = default;
  explicit CYvoProperty(const char* name);
  CYvoProperty(const char* name, Yvo::DataType type, const std::string& enumName);
  CYvoProperty(const CYvoProperty& other) { *this = other; }
  virtual ~CYvoProperty();

  virtual void dummy() = 0;
  virtual CYvoProperty& operator=(const CYvoProperty& other);

  virtual int GetId() const { return fId; }
  virtual void SetId(int id) { fId = id; }
  virtual void DestroyId() { fId = -1; }

  virtual const std::string* GetName() const { return fName.get(); }
  virtual void SetName(const char* name);
  virtual void DestroyName() { fName.reset(); }

  virtual const Yvo::DataType* GetDataType() const { return fDataType.get(); }
  virtual void SetDataType(Yvo::DataType type);
  virtual void DestroyDataType() { fDataType.reset(); }

  virtual const std::string& GetEnumName() const { return fEnumName; }
  virtual void SetEnumName(const std::string& name);
  virtual void DestroyEnumName() { fEnumName.clear(); }

private:
  int32_t fId = -1;
  std::unique_ptr<std::string> fName;
  std::unique_ptr<Yvo::DataType> fDataType;
  std::string fEnumName;
};

class CYvoVariableProperty : public CYvoProperty {
public:
  explicit CYvoVariableProperty(const char* name);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       long value);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       const char* value);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       long value, bool required);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       const char* value, bool required);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       long value, bool required, bool repeated);
  CYvoVariableProperty(const char* name, Yvo::DataType type, const std::string& enumName,
                       const char* value, bool required, bool repeated);
  CYvoVariableProperty(const CYvoVariableProperty& other);
  ~CYvoVariableProperty() override = default;

  void dummy() override {}
  using CYvoProperty::operator=;
  virtual CYvoVariableProperty& operator=(const CYvoVariableProperty& other);

  virtual const std::string* GetValueAsString() const;
  virtual const int32_t* GetValueAsLong() const;
  virtual void SetValue(const char* text);
  virtual void SetValue(long value);
  virtual void DestroyValue();

  virtual const bool* GetRequiredFlag() const { return fRequired.get(); }
  virtual void SetRequiredFlag(bool flag) { fRequired = std::make_unique<bool>(flag); }
  virtual void DestroyRequiredFlag() { fRequired.reset(); }
  virtual const bool* GetRepeatedFlag() const { return fRepeated.get(); }
  virtual void SetRepeatedFlag(bool flag) { fRepeated = std::make_unique<bool>(flag); }
  virtual void DestroyRepeatedFlag() { fRepeated.reset(); }

private:
  bool IsIntegerType() const;
  std::unique_ptr<int32_t> fInteger;
  std::unique_ptr<std::string> fText;
  std::unique_ptr<bool> fRequired;
  std::unique_ptr<bool> fRepeated;
};

/// An ordered list of copies of properties; each copy's identifier is its
/// position when it was added.
template <class T> class CYvoPropertyList {
public:
  CYvoPropertyList() = default;
  CYvoPropertyList(const CYvoPropertyList& other) { *this = other; }
  virtual ~CYvoPropertyList() = default;

  virtual CYvoPropertyList& operator=(const CYvoPropertyList& other) {
    if (this != &other) {
      std::vector<std::unique_ptr<T>> items;
      items.reserve(other.fItems.size());
      for (const auto& item : other.fItems)
        items.push_back(std::make_unique<T>(*item));
      fItems = std::move(items);
    }
    return *this;
  }
  int GetSize() const { return static_cast<int>(fItems.size()); }
  void Erase() { fItems.clear(); }
  virtual void AddItem(const T& item) {
    auto copy = std::make_unique<T>(item);
    copy->SetId(GetSize());
    fItems.push_back(std::move(copy));
  }
  virtual void AddItem(const char* name) { AddItem(T(name)); }
  virtual void AddItem(const char* name, Yvo::DataType type, const std::string& enumName) {
    AddItem(T(name, type, enumName));
  }
  /// Copies of count items, each numbered by its new position; a null
  /// array throws std::invalid_argument.
  void AddItems(const T* items, int count) {
    if (items == nullptr)
      throw std::invalid_argument("");
    for (int i = 0; i < count; ++i)
      AddItem(items[i]);
  }
  /// A new list: copies of this list's items (numbers kept), then copies of
  /// the other's, numbered by their new positions.
  CYvoPropertyList operator+(const CYvoPropertyList& other) const {
    CYvoPropertyList sum(*this);
    sum.AppendCopies(other);
    return sum;
  }
  /// A negative index or one beyond the end throws std::invalid_argument,
  /// the index equal to the size the container's std::out_of_range.
  const T* GetItemAt(int index) const {
    if (index < 0 || index > GetSize())
      throw std::invalid_argument("");
    return fItems.at(static_cast<size_t>(index)).get();
  }
  const T* GetFirstItem() const { return fItems.empty() ? nullptr : fItems.front().get(); }
  const T* GetNextItem(const T& item) const { return GetNextItem(&item); }
  const T* GetNextItem(const T* item) const {
    if (item == nullptr)
      return GetFirstItem();
    int next = item->GetId() + 1;
    if (next > GetSize())
      throw std::invalid_argument("");
    return next == GetSize() ? nullptr : fItems[static_cast<size_t>(next)].get();
  }
  const T* FindByName(const char* name) const {
    for (const auto& item : fItems)
      if (item->GetName() != nullptr && name != nullptr && *item->GetName() == name)
        return item.get();
    return nullptr;
  }

protected:
  void AppendCopies(const CYvoPropertyList& other) {
    for (const auto& item : other.fItems)
      AddItem(*item);
  }

private:
  std::vector<std::unique_ptr<T>> fItems;
};

class CYvoVariablePropertyList : public CYvoPropertyList<CYvoVariableProperty> {
public:
  using Base = CYvoPropertyList<CYvoVariableProperty>;
  CYvoVariablePropertyList() = default;
  CYvoVariablePropertyList(const CYvoVariablePropertyList& other) : Base(other) {}
  CYvoVariablePropertyList& operator=(const Base& other) override {
    Base::operator=(other);
    return *this;
  }
  CYvoVariablePropertyList& operator=(const CYvoVariablePropertyList& other) {
    Base::operator=(other);
    return *this;
  }
  CYvoVariablePropertyList operator+(const Base& other) const {
    CYvoVariablePropertyList sum(*this);
    sum.AppendCopies(other);
    return sum;
  }

  using Base::AddItem;
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName,
               const char* value) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value));
  }
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName, long value) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value));
  }
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName, const char* value,
               bool required) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value, required));
  }
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName, long value,
               bool required) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value, required));
  }
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName, const char* value,
               bool required, bool repeated) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value, required, repeated));
  }
  void AddItem(const char* name, Yvo::DataType type, const std::string& enumName, long value,
               bool required, bool repeated) {
    Base::AddItem(CYvoVariableProperty(name, type, enumName, value, required, repeated));
  }
};

} // namespace Tarvo

#endif
