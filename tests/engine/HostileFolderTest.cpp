// A table's folder as an attacker may hand it over (an archive, a mail, a shared
// folder): switch markers that name files elsewhere, links planted under the
// temporary names, letter-case variants. Opening and packing the table touch the
// table's own files only; its own interrupted switch is still finished, from any
// working folder and after the folder moved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/DBF_File.h"
#include "engine/FileSwitch.h"
#include "operations/BufSort.h"
#include "operations/ReplaceMatches.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> ThreeMemos = {"memo 1", "memo 2", "memo 3"};

void MakeThreeRecords(const std::string& basePath) {
  MakeTable(basePath, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  for (int i = 1; i <= 3; ++i)
    AppendRecord(basePath, {"R" + std::to_string(i), "memo " + std::to_string(i)}, i == 2);
}

// A marker's text from pairs of names, as a crafted file would hold them.
std::string Marker(const std::vector<TSwitchStep>& steps, bool ready) { return SwitchMarkerText(steps, ready); }

// The files an attacker aims at, outside the table's folder, and what they hold.
struct TVictims {
  std::string folder;
  std::map<std::string, std::string> files = {};
  void Plant(const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    WriteFileBytes(folder + "/" + name, bytes);
  }
  void ExpectUntouched() const {
    for (const auto& [name, bytes] : files) {
      ASSERT_TRUE(fs::exists(folder + "/" + name)) << name;
      EXPECT_EQ(ReadFileBytes(folder + "/" + name), bytes) << name;
    }
  }
};

// Crafted markers beside a table: each names something other than the table's own
// set, ready or not. The open (read-only, as a viewer) leaves the marker and every
// file alone, says so, and shows the table as it is; a pack then refuses.
TEST(HostileFolder, MarkersNamingAnythingButTheTablesOwnFilesAreLeftAlone) {
  struct TCase {
    const char* name;
    // Builds the marker's steps from the table folder d and the victims' folder v.
    std::function<std::vector<TSwitchStep>(const std::string& d, const std::string& v)> steps;
    // Extra files in the table's folder the case needs (name, bytes or "->target").
    std::vector<std::pair<std::string, std::string>> plants = {};
  };
  const std::vector<TCase> cases = {
      {"absolute paths elsewhere",
       [](const std::string&, const std::string& v) { return std::vector<TSwitchStep>{{v + "/evil", v + "/victim"}}; }},
      {"absolute temporary elsewhere, own target",
       [](const std::string& d, const std::string& v) { return std::vector<TSwitchStep>{{v + "/victim", d + "/t.dbf"}}; }},
      {"dot-dot",
       [](const std::string&, const std::string& v) {
         const std::string up = "../" + fs::path(v).filename().string();
         return std::vector<TSwitchStep>{{up + "/evil", up + "/victim"}};
       }},
      {"dot-dot of an own name",
       [](const std::string& d, const std::string&) {
         const std::string back = "../" + fs::path(d).filename().string();
         return std::vector<TSwitchStep>{{back + "/t_tmp.dbf", "../victim"}};
       }},
      {"another folder",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"sub/t_tmp.dbf", "sub/t.dbf"}}; },
       {{"sub/t_tmp.dbf", "sub temp"}, {"sub/t.dbf", "sub table"}}},
      {"another table's names",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"u_tmp.dbf", "u.dbf"}}; },
       {{"u_tmp.dbf", "u temp"}, {"u.dbf", "u table"}}},
      {"a temporary not of its target",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"u.dbf", "t.dbf"}}; },
       {{"u.dbf", "u table"}}},
      {"letter case of the data file",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"T_tmp.DBF", "T.DBF"}}; },
       {{"T_tmp.DBF", "upper temp"}, {"T.DBF", "upper table"}}},
      {"letter case of the memo file",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"t_tmp.DBT", "t.DBT"}}; },
       {{"t_tmp.DBT", "upper memo temp"}, {"t.DBT", "upper memo"}}},
      {"the marker itself",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"t_tmp.dbf", "t_tmp.switch"}}; },
       {{"t_tmp.dbf", "temp"}}},
      {"a link under the temporary name",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"t_tmp.dbt", "t.dbt"}}; },
       {{"t_tmp.dbt", "->VICTIM"}}},
      {"a dangling link under the temporary name",
       [](const std::string&, const std::string&) { return std::vector<TSwitchStep>{{"t_tmp.dbf", "t.dbf"}}; },
       {{"t_tmp.dbf", "->VICTIM/none"}}},
  };
  for (const TCase& c : cases) {
    for (const bool ready : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ready ? ", ready" : ", not ready"));
      TTempDir dir;
      const std::string d = dir.Path("table");
      fs::create_directories(d + "/sub");
      TVictims victims{dir.Path("home")};
      fs::create_directories(victims.folder);
      victims.Plant("victim", "the user's file\n");
      victims.Plant("evil", "the attacker's file\n");
      const std::string base = d + "/t";
      MakeThreeRecords(base);
      std::map<std::string, std::string> planted;
      for (const auto& [name, bytes] : c.plants) {
        if (bytes.rfind("->", 0) == 0) {
          const std::string target = victims.folder + (bytes == "->VICTIM" ? "/victim" : "/none");
          fs::create_symlink(target, d + "/" + name);
        } else {
          WriteFileBytes(d + "/" + name, bytes);
          planted[name] = bytes;
        }
      }
      const std::string marker = Marker(c.steps(d, victims.folder), ready);
      WriteFileBytes(base + "_tmp.switch", marker);
      const std::string data = ReadFileBytes(base + ".dbf");
      const std::string memo = ReadFileBytes(base + ".dbt");

      TDBF_Data table;
      ASSERT_TRUE(table.Open(base, "r", 0, true, true));
      EXPECT_NE(table.LeftAloneMarker().find("t_tmp.switch"), std::string::npos) << table.LeftAloneMarker();
      table.Close();
      EXPECT_EQ(ReadColumn(base, 1), ThreeMemos);
      EXPECT_THROW(PackRecords(base), EInOutError);

      victims.ExpectUntouched();
      EXPECT_FALSE(fs::exists(victims.folder + "/none"));
      EXPECT_EQ(ReadFileBytes(base + "_tmp.switch"), marker);
      EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
      EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
      for (const auto& [name, bytes] : planted) EXPECT_EQ(ReadFileBytes(d + "/" + name), bytes) << name;
      for (const auto& [name, bytes] : c.plants)
        if (bytes.rfind("->", 0) == 0) {
          EXPECT_TRUE(fs::is_symlink(d + "/" + name)) << name;
        }
    }
  }
}

// The marker itself a link (to a marker text of the table's own names elsewhere):
// not the table's marker, left alone.
TEST(HostileFolder, MarkerThatIsALinkIsLeftAlone) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeThreeRecords(base);
  WriteFileBytes(dir.Path("elsewhere.switch"), Marker({{"t_tmp.dbf", "t.dbf"}}, true));
  WriteFileBytes(base + "_tmp.dbf", "not a table");
  fs::create_symlink(dir.Path("elsewhere.switch"), base + "_tmp.switch");
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base, "r", 0, true, true));
  EXPECT_FALSE(table.LeftAloneMarker().empty());
  table.Close();
  EXPECT_EQ(ReadFileBytes(base + "_tmp.dbf"), "not a table");
  EXPECT_TRUE(fs::is_symlink(base + "_tmp.switch"));
  EXPECT_EQ(ReadColumn(base, 1), ThreeMemos);
}

// Runs body with the working folder changed to folder, and back.
void InFolder(const std::string& folder, const std::function<void()>& body) {
  const fs::path saved = fs::current_path();
  fs::current_path(folder);
  try {
    body();
  } catch (...) {
    fs::current_path(saved);
    throw;
  }
  fs::current_path(saved);
}

// The table's own ready switch (a memo pack stopped after its memo file's rename:
// new memo file, old data file) is finished by the open however the table is
// reached: a marker written by a command run with a relative path, opened from
// another working folder, after the folder moved, and a marker of earlier versions
// with absolute names of the folder.
TEST(HostileFolder, OwnSwitchIsFinishedFromAnyWorkingFolderAndAfterAMove) {
  struct TCase {
    const char* name;
    bool absoluteNames;
    bool moveFolder;
    bool openRelative;  // open through a path relative to the parent of the folder
  };
  const TCase cases[] = {{"relative names, from the parent", false, false, true},
                         {"relative names, from elsewhere", false, false, false},
                         {"relative names, folder moved", false, true, false},
                         {"absolute names of the folder", true, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string d = dir.Path("table");
    fs::create_directories(d);
    const std::string base = d + "/t";
    MakeThreeRecords(base);
    // The packed pair, made beside, stands for the switch's temporary files.
    const std::string packed = dir.Path("packed");
    MakeThreeRecords(packed);
    TDBF_Data grow(packed, "rw", 0, true, true);
    grow.GoToRecord(1);
    grow.SetFieldByIndex(1, Variant(std::string(2000, 'x')));  // the packed memo file's blocks differ
    grow.WriteCurrent(true, false);
    grow.Close();
    ASSERT_GT(PackMemo(packed), 0);
    fs::rename(packed + ".dbt", d + "/t_tmp.dbt");
    fs::rename(packed + ".dbf", d + "/t_tmp.dbf");
    // Interrupted after the memo file's rename: new memo file, old data file.
    fs::rename(d + "/t_tmp.dbt", base + ".dbt");
    const std::string prefix = c.absoluteNames ? d + "/" : std::string();
    WriteFileBytes(base + "_tmp.switch",
                   Marker({{prefix + "t_tmp.dbt", prefix + "t.dbt"}, {prefix + "t_tmp.dbf", prefix + "t.dbf"}}, true));
    std::string opened = base;
    if (c.moveFolder) {
      fs::rename(d, dir.Path("moved"));
      opened = dir.Path("moved") + "/t";
    }
    const std::vector<std::string> expected = {std::string(2000, 'x'), "memo 2", "memo 3"};
    if (c.openRelative) {
      InFolder(dir.Dir().string(), [&] { EXPECT_EQ(ReadColumn("table/t", 1), expected); });
    } else {
      InFolder("/", [&] { EXPECT_EQ(ReadColumn(opened, 1), expected); });
    }
    const std::string folder = c.moveFolder ? dir.Path("moved") : d;
    for (const char* left : {"/t_tmp.dbf", "/t_tmp.dbt", "/t_tmp.switch"})
      EXPECT_FALSE(fs::exists(folder + left)) << left;
  }
}

// A symbolic link planted under a temporary name (dangling, or to a file elsewhere)
// is never followed: every command that writes a temporary file refuses with the
// name in the way, writes nothing through the link and leaves the table and the link
// as they were.
TEST(HostileFolder, LinksUnderTemporaryNamesAreNeverFollowed) {
  struct TCommand {
    const char* name;
    const char* table;  // the base name the command's temporary names derive from
    bool writesMemo;    // it claims the memo file's temporary name too
    std::function<void(const std::string&)> run;
  };
  const std::vector<TCommand> commands = {
      {"record pack", "t", false, [](const std::string& d) { PackRecords(d + "/t"); }},
      {"memo pack", "t", true, [](const std::string& d) { PackMemo(d + "/t"); }},
      {"sort", "t", false,
       [](const std::string& d) {
         CBufSort sort;
         sort.Load(d + "/t", "NAME", "", "", "");
         sort.Sort(true, nullptr);
         sort.WriteBack(d + "/t");
       }},
      {"replace", "t", false,
       [](const std::string& d) {
         TReplaceRequest request;
         request.FieldName = "NAME";
         request.SearchText = "R";
         request.NewText = "Q";
         request.Options = Context;
         ReplaceMatches(d + "/t", request);
       }},
      {"create over the table", "t", true,
       [](const std::string& d) {
         TDBF_Fields list;
         AddField(list, "A", 'C', 5, 0, false);
         AddField(list, "M", 'M', 10, 0, false);
         CreateTableFile(d + "/t", list, false);
       }},
      {"create a new table", "n", true,
       [](const std::string& d) {
         TDBF_Fields list;
         AddField(list, "A", 'C', 5, 0, false);
         AddField(list, "M", 'M', 10, 0, false);
         CreateTableFile(d + "/n", list, false);
       }},
  };
  for (const TCommand& command : commands) {
    for (const char* suffix : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"}) {
      for (const bool dangling : {true, false}) {
        SCOPED_TRACE(std::string(command.name) + ", " + suffix + (dangling ? ", dangling" : ", to a file"));
        TTempDir dir;
        const std::string d = dir.Path("table");
        fs::create_directories(d);
        MakeThreeRecords(d + "/t");
        const std::string outside = dir.Path("outside");
        if (!dangling) WriteFileBytes(outside, "the user's file\n");
        const std::string link = d + "/" + command.table + suffix;
        fs::create_symlink(outside, link);
        const std::string data = ReadFileBytes(d + "/t.dbf");
        const std::string memo = ReadFileBytes(d + "/t.dbt");
        // A name the command does not claim (the memo file's, for a command that
        // rewrites the data file only) is not in its way.
        const bool claimed = command.writesMemo || std::string(suffix) != "_tmp.dbt";
        try {
          command.run(d);
          EXPECT_FALSE(claimed) << "the command went through the link";
        } catch (const EInOutError& error) {
          EXPECT_TRUE(claimed) << error.what();
          EXPECT_NE(std::string(error.what()).find(link), std::string::npos) << error.what();
        }
        EXPECT_TRUE(fs::is_symlink(link));
        if (dangling) {
          EXPECT_FALSE(fs::exists(outside));
        } else {
          EXPECT_EQ(ReadFileBytes(outside), "the user's file\n");
        }
        if (claimed) {
          EXPECT_EQ(ReadFileBytes(d + "/t.dbf"), data);
          EXPECT_EQ(ReadFileBytes(d + "/t.dbt"), memo);
          EXPECT_FALSE(fs::exists(d + "/n.dbf"));
        }
      }
    }
  }
}

// A FIFO or a device given as a table is refused at once: no open waits for a
// writer, whatever the retry kind.
TEST(HostileFolder, FifoOrDeviceGivenAsATableIsRefusedAtOnce) {
  TTempDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(mkfifo((fifo + ".dbf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.Path("zero.dbf"));
  for (const std::string& base : {fifo, dir.Path("zero")}) {
    for (const char* mode : {"r", "rw"}) {
      for (const uint8_t retryKind : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(base + " " + mode + " retry " + std::to_string(retryKind));
        TDBF_Data table;
        table.WaitLimit = 60000;  // a retry would outlast the test's time limit
        EXPECT_FALSE(table.Open(base, mode, retryKind, true, true));
        EXPECT_TRUE(errno == ESPIPE || errno == ENODEV) << errno;
      }
    }
    EXPECT_THROW(PackRecords(base), EInOutError);
  }
}

}  // namespace
