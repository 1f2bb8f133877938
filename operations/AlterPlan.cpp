// The plan of a structure change and its checked edits.
#include "operations/AlterPlan.h"

#include <algorithm>

#include "engine/FieldDesign.h"
#include "foundation/Cp1251Text.h"

namespace {

bool HasFixedSize(char type) { return std::string_view("DLMBITd").find(type) != std::string_view::npos; }

[[noreturn]] void Refuse(const std::string& utf8Text, const std::string& name = std::string()) {
  throw EDbfError(Utf8ToCp1251(utf8Text) + name);
}

size_t RequireField(const TAlterPlan& plan, const std::string& name) {
  const int index = PlanFieldIndex(plan, name);
  if (index < 0) Refuse("В таблице нет поля ", name);
  return size_t(index);
}

std::vector<std::string> NamesBesides(const TAlterPlan& plan, int skipped) {
  std::vector<std::string> names;
  for (size_t i = 0; i < plan.Fields.size(); ++i)
    if (int(i) != skipped) names.push_back(plan.Fields[i].Name);
  return names;
}

void RequireSize(char type, uint16_t length, uint8_t decimals, bool binary) {
  const std::string problem = FieldSizeProblem(type, length, decimals, binary);
  if (!problem.empty()) throw EDbfError(problem);
}

// A field of a fixed size keeps none of its own: AddField gives it the type's.
void SetSize(TAlterField& field, char type, uint16_t length, uint8_t decimals) {
  field.Resized = true;
  field.Type = type;
  field.Length = HasFixedSize(type) ? 0 : length;
  field.Decimals = (type == 'N' || type == 'F') ? decimals : 0;
}

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

}  // namespace

TAlterPlan PlanOfFields(const TDBF_Fields& list, bool binary) {
  TAlterPlan plan;
  plan.Binary = binary;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    const TDBF_Field& field = list.Items[i];
    TAlterField planned;
    planned.Name = field.Name;
    planned.Type = field.FieldType;
    const bool numeric = field.FieldType == 'N' || field.FieldType == 'F';
    planned.Length = numeric ? field.Length : uint16_t(field.Length | (uint16_t(field.Decimals) << 8));
    planned.Decimals = numeric ? field.Decimals : 0;
    planned.Source = int(i);
    plan.Fields.push_back(planned);
  }
  return plan;
}

std::string FieldSizeProblem(char type, uint16_t length, uint8_t decimals, bool binary) {
  const std::string allowed = binary ? "CNFDLMBITPd" : "CNFDLM";
  if (allowed.find(type) == std::string::npos)
    return Utf8ToCp1251("Тип поля ") + std::string(1, type) +
           Utf8ToCp1251(binary ? " не хранится в таблице этого формата." : " не хранится в таблице этого формата (C, N, F, D, L, M).");
  if (HasFixedSize(type) || length == 0) return std::string();
  if ((type == 'C' || type == 'P') && length > 254)
    return Utf8ToCp1251("Длина символьного поля от 1 до 254, а не ") + std::to_string(length) + ".";
  if (type == 'N' || type == 'F') {
    if (length > 20)
      return Utf8ToCp1251("Длина числового поля от 1 до 20, а не ") + std::to_string(length) + ".";
    if (decimals > 15 || (decimals > 0 && decimals + 2 > length))
      return Utf8ToCp1251("Знаков после запятой ") + std::to_string(decimals) +
             Utf8ToCp1251(": их должно быть не больше 15 и на два меньше длины поля.");
  }
  return std::string();
}

int PlanFieldIndex(const TAlterPlan& plan, const std::string& name) {
  for (size_t i = 0; i < plan.Fields.size(); ++i)
    if (SameLetters(plan.Fields[i].Name, name)) return int(i);
  return -1;
}

void AddPlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals) {
  const std::string problem = FieldNameProblem(name, NamesBesides(plan, -1));
  if (!problem.empty()) throw EDbfError(problem);
  RequireSize(type, length, decimals, plan.Binary);
  if (plan.Fields.size() >= MaxFieldCount)
    Refuse("В таблице может быть не больше 255 полей.");
  TAlterField field;
  field.Name = name;
  SetSize(field, type, length, decimals);
  plan.Fields.push_back(field);
}

void DropPlanField(TAlterPlan& plan, const std::string& name) {
  const size_t index = RequireField(plan, name);
  if (plan.Fields.size() == 1) Refuse("Нельзя удалить последнее поле таблицы ", name);
  plan.Fields.erase(plan.Fields.begin() + std::ptrdiff_t(index));
}

void RenamePlanField(TAlterPlan& plan, const std::string& oldName, const std::string& newName) {
  const size_t index = RequireField(plan, oldName);
  const std::string problem = FieldNameProblem(newName, NamesBesides(plan, int(index)));
  if (!problem.empty()) throw EDbfError(problem);
  plan.Fields[index].Name = newName;
}

void ResizePlanField(TAlterPlan& plan, const std::string& name, uint16_t length, uint8_t decimals) {
  const size_t index = RequireField(plan, name);
  RetypePlanField(plan, name, plan.Fields[index].Type, length, decimals);
}

void RetypePlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals) {
  const size_t index = RequireField(plan, name);
  RequireSize(type, length, decimals, plan.Binary);
  SetSize(plan.Fields[index], type, length, decimals);
}

void MovePlanField(TAlterPlan& plan, const std::string& name, size_t position) {
  const size_t index = RequireField(plan, name);
  const TAlterField field = plan.Fields[index];
  plan.Fields.erase(plan.Fields.begin() + std::ptrdiff_t(index));
  position = std::min(position, plan.Fields.size());
  plan.Fields.insert(plan.Fields.begin() + std::ptrdiff_t(position), field);
}

TDBF_Fields PlanFieldList(const TAlterPlan& plan) {
  TDBF_Fields list;
  for (const TAlterField& field : plan.Fields) {
    if (field.Source < 0 || field.Resized) {
      AddField(list, field.Name, field.Type, field.Length, field.Decimals, plan.Binary);
      continue;
    }
    // The stored bytes: PlanOfFields put a character field's decimals byte into the
    // length's high byte.
    const bool numeric = field.Type == 'N' || field.Type == 'F';
    TDBF_Field stored;
    stored.Name = field.Name;
    stored.FieldType = field.Type;
    stored.Length = uint8_t(field.Length & 0xFF);
    stored.Decimals = numeric ? field.Decimals : uint8_t(field.Length >> 8);
    list.Items.push_back(stored);
  }
  list.Count = uint8_t(list.Items.size());
  ComputeOffsets(list);
  if (!plan.Binary) {
    uint16_t offset = 1;
    for (TDBF_Field& field : list.Items) {
      field.BinarySize = 0;
      field.Offset = offset;
      offset = uint16_t(offset + field.Length);
    }
  }
  return list;
}

bool PlanChangesNothing(const TAlterPlan& plan, const TDBF_Fields& list) {
  const TDBF_Fields planned = PlanFieldList(plan);
  if (planned.Items.size() != list.Items.size()) return false;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    const TDBF_Field& a = planned.Items[i];
    const TDBF_Field& b = list.Items[i];
    if (plan.Fields[i].Source != int(i) || a.Name != b.Name || a.FieldType != b.FieldType ||
        a.Length != b.Length || a.Decimals != b.Decimals)
      return false;
  }
  return true;
}
