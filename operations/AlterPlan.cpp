// The plan of a structure change and its checked edits.
#include "operations/AlterPlan.h"

#include <algorithm>

#include "engine/Dbase7Numbers.h"
#include "engine/FamilyTableCreate.h"
#include "engine/FieldDesign.h"
#include "foundation/Cp1251Text.h"

namespace {

// Tells whether the type alone decides the width. SetSize then stores length 0, and
// FieldSizeProblem accepts whatever length was asked for. The same letter can differ between
// families: P is fixed in both FoxPro lists but not in the DBase one.
bool HasFixedSize(char type, TTableFamily family) {
  const char* fixed = "DLMBITd";
  switch (family) {
    case TTableFamily::VisualFoxPro: fixed = "DLMIYTBGPW"; break;
    case TTableFamily::FoxPro2: fixed = "DLMGP"; break;
    case TTableFamily::DBase4: fixed = "DLM"; break;
    case TTableFamily::DBase7: fixed = "DLMIO@BG+"; break;
    case TTableFamily::DBase: break;
  }
  return std::string_view(fixed).find(type) != std::string_view::npos;
}

// The types an edit may give a field in a table of the family.
std::string_view AllowedTypes(TTableFamily family, bool binary) {
  // W of Visual FoxPro and + of dBase 7 are fixed-size types but are not offered here, so a plan
  // can carry such a field over from the old table while an edit that asks for the type is
  // refused.
  switch (family) {
    case TTableFamily::VisualFoxPro: return "CNFDLMIYTBVGPQ";
    case TTableFamily::FoxPro2: return "CNFDLMGP";
    case TTableFamily::DBase4: return "CNFDLM";
    case TTableFamily::DBase7: return "CNFDLMIO@BG";
    case TTableFamily::DBase: break;
  }
  // The binary flag matters for this family alone; the cases above return before it is read.
  return binary ? "CNFDLMBITPd" : "CNFDLM";
}

size_t NameLengthOf(TTableFamily family) {
  return family == TTableFamily::DBase7 ? Dbase7LongestName : FieldNameMaxLength;
}

// Takes the message as UTF-8 and converts it, but appends name as it is, because names in a plan
// are already code page 1251.
[[noreturn]] void Refuse(const std::string& utf8Text, const std::string& name = std::string()) {
  throw EDbfError(Utf8ToCp1251(utf8Text) + name);
}

size_t RequireField(const TAlterPlan& plan, const std::string& name) {
  const int index = PlanFieldIndex(plan, name);
  if (index < 0) Refuse("В таблице нет поля ", name);
  return size_t(index);
}

// The names a new one is checked against. Adding passes -1 and skips none; renaming skips the
// field's own entry, so a field is not compared with itself when only its letter case changes.
std::vector<std::string> NamesBesides(const TAlterPlan& plan, int skipped) {
  std::vector<std::string> names;
  for (size_t i = 0; i < plan.Fields.size(); ++i)
    if (int(i) != skipped) names.push_back(plan.Fields[i].Name);
  return names;
}

void RequireSize(const TAlterPlan& plan, char type, uint16_t length, uint8_t decimals) {
  const std::string problem = FieldSizeProblem(type, length, decimals, plan.Binary, plan.Family);
  if (!problem.empty()) throw EDbfError(problem);
}

// Binary data has no text to go through: such a field keeps its type and size.
void RequireNoBinaryData(const TAlterPlan& plan, const TAlterField& field, char type) {
  // Both the present and the wanted type are tested, so a binary field can neither be left nor
  // entered. A resize arrives with the field's own type and is refused here too.
  if (IsBinaryDataType(plan.Family, field.Type) || IsBinaryDataType(plan.Family, type))
    Refuse("Тип и длина поля с двоичными данными не меняются: ", field.Name);
}

// A field of a fixed size keeps none of its own: AddField gives it the type's. A
// new type keeps only the nullable flag: binary text and autoincrement were the old
// type's.
void SetSize(TAlterField& field, char type, uint16_t length, uint8_t decimals, TTableFamily family) {
  // Must run before Type is overwritten below, or the change of type would go unnoticed and the
  // old flags would stay.
  if (type != field.Type) field.Flags = uint8_t(field.Flags & FieldFlagNullable);
  // From here on PlanFieldList builds a new descriptor for the field instead of repeating the
  // stored bytes.
  field.Resized = true;
  field.Type = type;
  field.Length = HasFixedSize(type, family) ? 0 : length;
  field.Decimals = (type == 'N' || type == 'F') ? decimals : 0;
}

// Folds a to z itself, independent of the locale; other bytes must be equal. The sizes are
// compared first because std::equal reads as many characters of b as a has.
bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

}  // namespace

TAlterPlan PlanOfFields(const TDBF_Fields& list, bool binary) {
  return PlanOfFields(list, binary, TTableFamily::DBase);
}

TAlterPlan PlanOfFields(const TDBF_Fields& list, bool binary, TTableFamily family) {
  TAlterPlan plan;
  plan.Binary = binary;
  plan.Family = family;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    const TDBF_Field& field = list.Items[i];
    TAlterField planned;
    planned.Name = field.Name;
    planned.Type = field.FieldType;
    const bool numeric = field.FieldType == 'N' || field.FieldType == 'F';
    // Outside N and F the decimals byte becomes the high byte of the length: stored bytes 44 and 1
    // give 44 + 256 = 300. PlanFieldList splits them again, so an unedited field gets back both
    // bytes.
    planned.Length = numeric ? field.Length : uint16_t(field.Length | (uint16_t(field.Decimals) << 8));
    planned.Decimals = numeric ? field.Decimals : 0;
    // Source keeps pointing into the old list while edits move, rename or drop entries around it;
    // the record copy finds the old values through it.
    planned.Source = int(i);
    planned.Flags = field.Flags;
    plan.Fields.push_back(planned);
  }
  return plan;
}

std::string FieldSizeProblem(char type, uint16_t length, uint8_t decimals, bool binary) {
  return FieldSizeProblem(type, length, decimals, binary, TTableFamily::DBase);
}

bool IsBinaryDataType(TTableFamily family, char type) {
  if (IsFoxProFamily(family)) return type == 'G' || type == 'P' || type == 'W' || type == 'Q';
  return family == TTableFamily::DBase7 && (type == 'B' || type == 'G');
}

std::string FieldSizeProblem(char type, uint16_t length, uint8_t decimals, bool binary, TTableFamily family) {
  const std::string_view allowed = AllowedTypes(family, binary);
  if (type == 0 || allowed.find(type) == std::string_view::npos) {
    std::string listed;
    for (const char t : allowed) listed += (listed.empty() ? "" : ", ") + std::string(1, t);
    return Utf8ToCp1251("Тип поля ") + std::string(1, type) +
           Utf8ToCp1251(" не хранится в таблице этого формата (") + listed + ").";
  }
  // Length 0 asks for the default, which is filled in when PlanFieldList builds the list. The
  // decimals are not examined in either case.
  if (HasFixedSize(type, family) || length == 0) return std::string();
  const bool foxText = family != TTableFamily::DBase && (type == 'V' || type == 'Q');
  if ((type == 'C' || type == 'P' || foxText) && length > 254)
    return Utf8ToCp1251("Длина символьного поля от 1 до 254, а не ") + std::to_string(length) + ".";
  if (type == 'N' || type == 'F') {
    if (length > 20)
      return Utf8ToCp1251("Длина числового поля от 1 до 20, а не ") + std::to_string(length) + ".";
    // Decimals need room for the point and one digit before it: length 10 takes 8 decimals (8 + 2
    // = 10) but not 9. With no decimals, a length of 1 is enough.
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

// All checks come before the push_back, so a refused field leaves the plan untouched. Source stays
// -1, which makes the field blank in each record.
void AddPlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals) {
  const std::string problem = FieldNameProblem(name, NamesBesides(plan, -1), NameLengthOf(plan.Family));
  if (!problem.empty()) throw EDbfError(problem);
  RequireSize(plan, type, length, decimals);
  // PlanFieldList narrows the number of fields to one byte for Count, so the limit has to hold
  // before the field goes in.
  if (plan.Fields.size() >= MaxFieldCount)
    Refuse("В таблице может быть не больше 255 полей.");
  TAlterField field;
  field.Name = name;
  field.Type = type;
  SetSize(field, type, length, decimals, plan.Family);
  // Visual FoxPro's varbinary holds bytes without a code page.
  if (plan.Family == TTableFamily::VisualFoxPro && type == 'Q') field.Flags = FieldFlagBinary;
  plan.Fields.push_back(field);
}

void DropPlanField(TAlterPlan& plan, const std::string& name) {
  const size_t index = RequireField(plan, name);
  if (plan.Fields.size() == 1) Refuse("Нельзя удалить последнее поле таблицы ", name);
  plan.Fields.erase(plan.Fields.begin() + std::ptrdiff_t(index));
}

// Source and Resized stay as they were, so a rename by itself does not cause the values to be
// converted.
void RenamePlanField(TAlterPlan& plan, const std::string& oldName, const std::string& newName) {
  const size_t index = RequireField(plan, oldName);
  const std::string problem = FieldNameProblem(newName, NamesBesides(plan, int(index)), NameLengthOf(plan.Family));
  if (!problem.empty()) throw EDbfError(problem);
  plan.Fields[index].Name = newName;
}

void ResizePlanField(TAlterPlan& plan, const std::string& name, uint16_t length, uint8_t decimals) {
  const size_t index = RequireField(plan, name);
  // Passing the field's own type keeps its flags in SetSize. A type that AllowedTypes does not
  // offer, such as dBase 7's +, is refused even though the field already has it.
  RetypePlanField(plan, name, plan.Fields[index].Type, length, decimals);
}

// Source is kept, so the old values are carried into the new type. Both checks precede SetSize,
// which is the first change to the plan.
void RetypePlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals) {
  const size_t index = RequireField(plan, name);
  RequireNoBinaryData(plan, plan.Fields[index], type);
  RequireSize(plan, type, length, decimals);
  SetSize(plan.Fields[index], type, length, decimals, plan.Family);
}

void MovePlanField(TAlterPlan& plan, const std::string& name, size_t position) {
  const size_t index = RequireField(plan, name);
  // A copy, since the erase below destroys the entry.
  const TAlterField field = plan.Fields[index];
  plan.Fields.erase(plan.Fields.begin() + std::ptrdiff_t(index));
  // The position counts the fields left after the removal. In A, B, C, moving A to 1 leaves B, C
  // and gives B, A, C; position 9 is cut to 2, the end.
  position = std::min(position, plan.Fields.size());
  plan.Fields.insert(plan.Fields.begin() + std::ptrdiff_t(position), field);
}

namespace {

// The list of a table of another family, as its open reads it: every field in its
// width, the offsets adding them up, and in Visual FoxPro the bits of _NullFlags
// handed out in field order (a V or Q field's length bit, then a nullable field's
// null bit).
TDBF_Fields FamilyFieldList(const TAlterPlan& plan) {
  TDBF_Fields list;
  // Byte 0 of a record is the deletion mark, so fields begin at 1.
  uint16_t offset = 1;
  int16_t bits = 0;
  for (const TAlterField& planned : plan.Fields) {
    TDBF_Field field;
    field.Name = planned.Name;
    field.FieldType = planned.Type;
    const bool numeric = planned.Type == 'N' || planned.Type == 'F';
    if (planned.Source < 0 || planned.Resized) {
      field.Length = FamilyFieldWidth(plan.Family, planned.Type, uint8_t(planned.Length));
      // A width of 0 from FamilyFieldWidth means the default is chosen here: 11 for N, 15 for F
      // and 10 for the rest. The next lines pair a numeric length of 0 with 1 decimal for N and 4
      // for F.
      if (field.Length == 0) field.Length = planned.Type == 'N' ? 11 : planned.Type == 'F' ? 15 : 10;
      field.Decimals = numeric ? planned.Decimals : 0;
      if (numeric && planned.Length == 0) field.Decimals = planned.Type == 'N' ? 1 : 4;
    } else {
      // Undoes the packing of PlanOfFields: 300 becomes length 44 and decimals byte 1.
      field.Length = uint8_t(planned.Length & 0xFF);
      field.Decimals = numeric ? planned.Decimals : uint8_t(planned.Length >> 8);
    }
    field.Flags = plan.Family == TTableFamily::VisualFoxPro ? planned.Flags : 0;
    field.BinarySize = field.Length;
    field.Offset = offset;
    offset = uint16_t(offset + field.Length);
    if (plan.Family == TTableFamily::VisualFoxPro) {
      // The length bit is taken before the null bit. A nullable V followed by a nullable N gives V
      // bits 0 and 1, and N bit 2. Changing this order would tie the flags to the wrong fields.
      if (field.FieldType == 'V' || field.FieldType == 'Q') field.LengthBit = bits++;
      if (field.Flags & FieldFlagNullable) field.NullBit = bits++;
    }
    list.Items.push_back(field);
  }
  list.Count = uint8_t(list.Items.size());
  return list;
}

}  // namespace

TDBF_Fields PlanFieldList(const TAlterPlan& plan) {
  if (plan.Family != TTableFamily::DBase) return FamilyFieldList(plan);
  TDBF_Fields list;
  for (const TAlterField& field : plan.Fields) {
    if (field.Source < 0 || field.Resized) {
      // AddField turns a length of 0 into the type's own size, which is why SetSize may leave it
      // at 0.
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
  // In the text format the offsets are set anew from the length bytes alone: a field of 10 and one
  // of 5 start at 1 and 11, and the next at 16.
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

// Compares the finished descriptors, so resizing a field to the size it already has counts as no
// change. Flags and Recoding are not compared; a caller that recodes texts has to look at Recoding
// itself.
bool PlanChangesNothing(const TAlterPlan& plan, const TDBF_Fields& list) {
  const TDBF_Fields planned = PlanFieldList(plan);
  if (planned.Items.size() != list.Items.size()) return false;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    const TDBF_Field& a = planned.Items[i];
    const TDBF_Field& b = list.Items[i];
    // The Source test catches what the descriptors cannot show, such as a field dropped and added
    // again in the same place with the same name and size: its Source is -1 and its values would
    // be lost. Names are compared exactly, so a change of letter case is a change.
    if (plan.Fields[i].Source != int(i) || a.Name != b.Name || a.FieldType != b.FieldType ||
        a.Length != b.Length || a.Decimals != b.Decimals)
      return false;
  }
  return true;
}
