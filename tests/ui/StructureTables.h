// Helpers of the structure and code page window tests: tables written through the
// engine with raw text bytes, and what their files hold afterwards.
#pragma once

#include <QAction>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/TableCreation.h"
#include "ui/TableWindow.h"
#include "ui/dialogs/LossListDialog.h"

// The whole file, empty when it is not there.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table of list in the text format, marked codePage, with one record for each row of
// values: value i (raw bytes, numbers as text) goes into field i.
inline void MakeRawTable(const std::string& base, TDBF_Fields list, const std::vector<std::vector<std::string>>& rows,
                         TTableCodePage codePage = TableCodePage866) {
  CreateTableFileWithoutLog(base, list, false, codePage);
  TDBF_Data db(base, "rw", 0, true, true);
  db.CodePage = 0;
  for (const std::vector<std::string>& values : rows) {
    db.Append(true);
    for (size_t i = 0; i < values.size(); ++i) db.SetFieldByIndex(uint8_t(i), Variant(values[i]));
    db.WriteCurrent(true, false);
  }
  db.Close();
}

// The table's fields as the engine reads them: "NAME C 20 0" each.
inline std::vector<std::string> StoredFields(const std::string& base) {
  TDBF_Data db(base, "r", 0, true, true);
  TDBF_Fields list;
  db.GetFieldList(list);
  std::vector<std::string> fields;
  for (const TDBF_Field& field : list.Items) {
    std::ostringstream text;
    text << field.Name << ' ' << field.FieldType << ' ' << int(field.Length) << ' ' << int(field.Decimals);
    fields.push_back(text.str());
  }
  return fields;
}

// The value of field name in record (from 1) as the files hold it, unconverted: a
// memo's text, else the field's bytes in the record without leading and trailing
// blanks.
inline std::string StoredValue(const std::string& base, uint32_t record, const std::string& name) {
  TDBF_Data db(base, "r", 0, true, true);
  db.CodePage = 0;
  TDBF_Fields list;
  db.GetFieldList(list);
  db.GoToRecord(record);
  for (size_t i = 0; i < list.Items.size(); ++i) {
    const TDBF_Field& field = list.Items[i];
    if (field.Name != name) continue;
    if (field.FieldType == 'M') {
      Variant value;
      db.GetFieldByIndex(uint8_t(i), value);
      return value.StringValue();
    }
    std::vector<uint8_t> buffer(db.RecordSize() + 1);
    db.ReadRecord(buffer.data(), true);
    std::string bytes(reinterpret_cast<const char*>(buffer.data()) + field.Offset, field.Length);
    const size_t first = bytes.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
  }
  return "(no field " + name + ")";
}

// The window's command of that objectName, triggered as its menu item is.
inline void RunCommand(TTableWindow* window, const char* name) {
  QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
  if (!action) qFatal("no command %s", name);
  action->trigger();
}

// The rows the loss list shows, cell by cell.
inline QList<QStringList> ListedRows(const TLossListDialog* dialog) {
  QList<QStringList> rows;
  for (int r = 0; r < dialog->List()->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < dialog->List()->columnCount(); ++c) cells << dialog->List()->item(r, c)->text();
    rows << cells;
  }
  return rows;
}
