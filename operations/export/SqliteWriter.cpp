// sqlite: one table of the SQL types (FormatWriters.h) in a database file, filled
// through one prepared INSERT in one transaction. The file is flushed once by the
// replacing file at the end, so SQLite keeps no journal and does not sync.
#include <charconv>
#include <sqlite3.h>

#include "operations/export/FormatWriters.h"

namespace {

// Significant digits a double holds exactly through text and back.
constexpr size_t ExactDoubleDigits = 15;

// Counts digits from the first nonzero one, skipping sign and point: "0.00120" gives 3, "-100"
// gives 3 and "0" gives 0. Trailing zeros count, so the result can exceed what the value needs but
// does not fall below it.
size_t SignificantDigits(std::string_view digits) {
  size_t count = 0;
  bool leading = true;
  for (const char c : digits) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++count;
  }
  return count;
}

// Fills the database through one connection and one prepared statement. The constructor opens the
// transaction, Begin creates the table and prepares the INSERT, Row runs it for each record, and
// Finish commits and closes. A failing SQLite step ends in Fail, which throws.
class TSqliteWriter : public TExportWriter {
public:
  TSqliteWriter(const TWriterSetting& setting, const std::string& path)
      : encoder_(setting.Encoder), path_(path), tableName_(QuotedName(setting.Encoder.Encoded(setting.TableName))) {
    // Without SQLITE_OPEN_CREATE the file must already exist; the export passes the path of its
    // temporary file.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail("open");
    Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  }

  // Releases what is left when an export stops before Finish, which nulls both handles so that
  // nothing is released twice.
  ~TSqliteWriter() override {
    if (insert_) sqlite3_finalize(insert_);
    if (db_) sqlite3_close(db_);
  }

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    withDeleted_ = withDeleted;
    std::string create = "CREATE TABLE " + tableName_ + " (";
    std::string insert = "INSERT INTO " + tableName_ + " VALUES (";
    bool first = true;
    if (withDeleted) {
      create += "\"_DELETED\" BOOLEAN";
      insert += "?";
      first = false;
    }
    for (const TExportColumn& column : columns) {
      if (!first) {
        create += ", ";
        insert += ", ";
      }
      first = false;
      create += QuotedName(encoder_.Encoded(column.Name)) + " " + SqlTypeOf(column);
      insert += "?";
    }
    // The table must exist before the INSERT is prepared, as SQLite resolves its name then.
    Execute(create + ");");
    insert += ")";
    if (sqlite3_prepare_v2(db_, insert.c_str(), int(insert.size()), &insert_, nullptr) != SQLITE_OK) Fail("prepare");
    // Bind hands SQLite pointers into these strings, so each column needs its own; one shared
    // buffer would be overwritten by the next column before the step.
    texts_.resize(columns.size());
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    int parameter = 1;
    if (withDeleted_) sqlite3_bind_int(insert_, parameter++, deleted ? 1 : 0);
    // SQLite numbers parameters from 1. With the deletion mark bound to 1, values[0] goes to
    // parameter 2.
    for (size_t i = 0; i < values.size(); ++i, ++parameter) Bind(parameter, values[i], texts_[i]);
    if (sqlite3_step(insert_) != SQLITE_DONE) Fail("insert");
    // A stepped statement has to be reset before it takes new bindings.
    sqlite3_reset(insert_);
  }

  void Finish() override {
    Execute("COMMIT;");
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK) Fail("close");
    db_ = nullptr;
  }

private:
  void Bind(int parameter, const TExportValue& value, std::string& text) {
    switch (value.Kind) {
      case TValueKind::Null: sqlite3_bind_null(insert_, parameter); return;
      case TValueKind::Boolean: sqlite3_bind_int(insert_, parameter, value.Flag ? 1 : 0); return;
      case TValueKind::Number: return BindNumber(parameter, value.Text);
      case TValueKind::Date:
        text.clear();
        AppendDate(text, value, false);
        break;
      case TValueKind::DateTime:
        text.clear();
        AppendDateTime(text, value, false, ' ');
        break;
      case TValueKind::Text:
        text.clear();
        encoder_.Append(text, value.Text);
        break;
    }
    // SQLITE_STATIC makes no copy, so text must stay unchanged until Row has stepped the
    // statement.
    sqlite3_bind_text(insert_, parameter, text.data(), int(text.size()), SQLITE_STATIC);
  }

  // Whole numbers that fit 64 bits as integers, others of up to 15 significant
  // digits as reals (which hold them exactly), longer ones as their digits, text,
  // so that no digit is lost.
  void BindNumber(int parameter, std::string_view digits) {
    const char* end = digits.data() + digits.size();
    if (digits.find('.') == std::string_view::npos) {
      int64_t whole = 0;
      const auto result = std::from_chars(digits.data(), end, whole);
      // The whole text must have been read. "123" passes; a 20-digit number overflows int64_t and
      // goes on to the digit count, and "+5" fails both conversions, as from_chars takes no plus
      // sign, and is bound as text.
      if (result.ec == std::errc() && result.ptr == end) {
        sqlite3_bind_int64(insert_, parameter, whole);
        return;
      }
    }
    if (SignificantDigits(digits) <= ExactDoubleDigits) {
      double real = 0;
      const auto result = std::from_chars(digits.data(), end, real);
      if (result.ec == std::errc() && result.ptr == end) {
        sqlite3_bind_double(insert_, parameter, real);
        return;
      }
    }
    // The digits have no buffer in texts_, so SQLite is told to copy them.
    sqlite3_bind_text(insert_, parameter, digits.data(), int(digits.size()), SQLITE_TRANSIENT);
  }

  void Execute(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail("execute");
  }

  [[noreturn]] void Fail(const char* step) {
    // A failed open normally still yields a handle that holds the message; it is null only when
    // SQLite could not allocate one.
    const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
    throw EInOutError(std::string("write the SQLite database (") + step + ")", path_, text);
  }

  const TTextEncoder& encoder_;
  std::string path_;
  std::string tableName_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool withDeleted_ = false;
  std::vector<std::string> texts_;
};

}  // namespace

std::unique_ptr<TExportWriter> MakeSqliteWriter(const TWriterSetting& setting, const std::string& path) {
  return std::make_unique<TSqliteWriter>(setting, path);
}
