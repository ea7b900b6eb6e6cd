//===- framework/layout/YvoProperty.cpp - Variable property records -------===//
#include "framework/layout/YvoProperty.h"

namespace Tarvo {

CYvoProperty::CYvoProperty(const char* name) { SetName(name); }

CYvoProperty::CYvoProperty(const char* name, Yvo::DataType type, const std::string& enumName) {
  SetName(name);
  SetDataType(type);
  SetEnumName(enumName);
}

CYvoProperty::~CYvoProperty() { fId = -1; }

CYvoProperty& CYvoProperty::operator=(const CYvoProperty& other) {
  if (this == &other)
    return *this;
  SetId(other.GetId());
  if (other.GetName() != nullptr)
    SetName(other.GetName()->c_str());
  else
    DestroyName();
  if (other.GetDataType() != nullptr)
    SetDataType(*other.GetDataType());
  else
    DestroyDataType();
  SetEnumName(other.GetEnumName());
  return *this;
}

void CYvoProperty::SetName(const char* name) {
  fName = std::make_unique<std::string>(name != nullptr ? name : "");
}

void CYvoProperty::SetDataType(Yvo::DataType type) {
  fDataType = std::make_unique<Yvo::DataType>(type);
}

void CYvoProperty::SetEnumName(const std::string& name) {
  fEnumName.clear();
  fEnumName = name;
}

CYvoVariableProperty::CYvoVariableProperty(const char* name) : CYvoProperty(name) {}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName)
    : CYvoProperty(name, type, enumName) {}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, long value)
    : CYvoProperty(name, type, enumName) {
  SetValue(value);
}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, const char* value)
    : CYvoProperty(name, type, enumName) {
  SetValue(value);
}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, long value, bool required)
    : CYvoVariableProperty(name, type, enumName, value) {
  SetRequiredFlag(required);
}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, const char* value,
                                           bool required)
    : CYvoVariableProperty(name, type, enumName, value) {
  SetRequiredFlag(required);
}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, long value, bool required,
                                           bool repeated)
    : CYvoVariableProperty(name, type, enumName, value, required) {
  SetRepeatedFlag(repeated);
}

CYvoVariableProperty::CYvoVariableProperty(const char* name, Yvo::DataType type,
                                           const std::string& enumName, const char* value,
                                           bool required, bool repeated)
    : CYvoVariableProperty(name, type, enumName, value, required) {
  SetRepeatedFlag(repeated);
}

CYvoVariableProperty::CYvoVariableProperty(const CYvoVariableProperty& other) : CYvoProperty() {
  *this = other;
}

CYvoVariableProperty& CYvoVariableProperty::operator=(const CYvoVariableProperty& other) {
  if (this == &other)
    return *this;
  CYvoProperty::operator=(other);
  if (other.fRepeated)
    SetRepeatedFlag(*other.fRepeated);
  else
    DestroyRepeatedFlag();
  if (other.fRequired)
    SetRequiredFlag(*other.fRequired);
  else
    DestroyRequiredFlag();
  DestroyValue();
  if (const Yvo::DataType* type = other.GetDataType()) {
    if ((*type == Yvo::kInteger || *type == Yvo::kInteger2) && other.fInteger)
      fInteger = std::make_unique<int32_t>(*other.fInteger);
    else if (*type == Yvo::kString && other.fText)
      fText = std::make_unique<std::string>(*other.fText);
  }
  return *this;
}

bool CYvoVariableProperty::IsIntegerType() const {
  const Yvo::DataType* type = GetDataType();
  return type != nullptr && (*type == Yvo::kInteger || *type == Yvo::kInteger2);
}

const int32_t* CYvoVariableProperty::GetValueAsLong() const {
  if (!IsIntegerType())
    throw std::invalid_argument("");
  return fInteger.get();
}

const std::string* CYvoVariableProperty::GetValueAsString() const {
  const Yvo::DataType* type = GetDataType();
  if (type == nullptr || *type != Yvo::kString)
    throw std::invalid_argument("");
  return fText.get();
}

void CYvoVariableProperty::SetValue(long value) {
  if (!IsIntegerType())
    throw std::invalid_argument("");
  auto stored = std::make_unique<int32_t>(static_cast<int32_t>(value));
  DestroyValue();
  fInteger = std::move(stored);
}

void CYvoVariableProperty::SetValue(const char* text) {
  const Yvo::DataType* type = GetDataType();
  if (type != nullptr && *type != Yvo::kString)
    throw std::invalid_argument("");
  auto stored = std::make_unique<std::string>(text != nullptr ? text : "");
  DestroyValue();
  fText = std::move(stored);
}

void CYvoVariableProperty::DestroyValue() {
  fInteger.reset();
  fText.reset();
}

} // namespace Tarvo
