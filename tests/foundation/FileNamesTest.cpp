// Operations by file name: letter-case lookup, and TFileHandle forwarding to FileClass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/PathCase.h"
#include "foundation/unitUtils.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TempDir.h"

namespace {

// A name given in the wrong letter case must reach the one file that exists, whether it is opened,
// created, renamed, deleted or measured. Most tests fill a temporary folder, act on it by name and
// then list the folder, since a second file differing only in case would show up there. The last
// two tests cover TFileHandle, which passes its calls to the class that the global FileClass
// points to, so any replacement must be undone before other tests run.
std::vector<std::string> FolderNames(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no set order, and the callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileNamesTest, FindsNameThatDiffersOnlyInLetterCase) {
  TTempDir dir;
  WriteFileBytes(dir.Path("DATA.DBF"), "upper");
  EXPECT_EQ(ResolveExistingName(dir.Path("data.Dbf")), dir.Path("DATA.DBF"));
  EXPECT_EQ(ResolveExistingName(dir.Path("data.dbt")), dir.Path("data.dbt")) << "no match: name unchanged";
  EXPECT_TRUE(TFile::ExistsByName(dir.Path("DATA.dbf")));
  EXPECT_EQ(TFile::SizeOfName(dir.Path("data.dbf")), 5);

  TFile file;
  ASSERT_TRUE(file.Open(dir.Path("DATA.dbf"), OpenReadWrite));
  EXPECT_EQ(file.Path, dir.Path("DATA.dbf")) << "Path keeps the name as given";
  EXPECT_EQ(file.Write("U", 1), 1);
  TFile other;
  EXPECT_FALSE(other.Open(dir.Path("data.dbf"), OpenRead)) << "both names are one locked file";
  // The lock shown above would also refuse CreateNew, so the file is closed first. CreateNew then
  // empties DATA.DBF and keeps its spelling.
  file.Close();
  ASSERT_TRUE(file.CreateNew(dir.Path("Data.dbf")));
  file.Close();
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"DATA.DBF"}) << "CreateNew wrote a second file";
  EXPECT_EQ(ReadFileBytes(dir.Path("DATA.DBF")), "");
}

TEST(FileNamesTest, RelativeNameWithoutFolderIsLookedUpInTheWorkingFolder) {
  TTempDir dir;
  WriteFileBytes(dir.Path("MEMO.DBT"), "m");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.Dir());
  const std::string resolved = ResolveExistingName("memo.dbt");
  // The working folder belongs to the whole process, so it is put back before the check and before
  // dir goes away.
  std::filesystem::current_path(saved);
  EXPECT_EQ(resolved, "MEMO.DBT");
}

// Needs a file system that tells letter cases apart, as both names must exist side by side. The
// contents differ in length, 5 and 6 bytes, so the size shows which file was reached.
TEST(FileNamesTest, ExactNameWinsOverCaseVariant) {
  TTempDir dir;
  WriteFileBytes(dir.Path("DATA.DBF"), "upper");
  WriteFileBytes(dir.Path("data.dbf"), "lower!");
  EXPECT_EQ(ResolveExistingName(dir.Path("data.dbf")), dir.Path("data.dbf"));
  EXPECT_EQ(ResolveExistingName(dir.Path("DATA.DBF")), dir.Path("DATA.DBF"));
  EXPECT_EQ(TFile::SizeOfName(dir.Path("data.dbf")), 6);
  ASSERT_TRUE(TFile::DeleteByName(dir.Path("data.dbf")));
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"DATA.DBF"});
}

TEST(FileNamesTest, RenameReplacesTargetUnderItsExistingLetterCase) {
  TTempDir dir;
  WriteFileBytes(dir.Path("DATA.DBF"), "old");
  WriteFileBytes(dir.Path("DATA_tmp.dbf"), "packed");
  // The target resolves to the existing DATA.DBF, which takes the new content. Using the name as
  // given would leave both DATA.DBF and DATA.dbf.
  ASSERT_TRUE(TFile::RenameByName(dir.Path("DATA_tmp.dbf"), dir.Path("DATA.dbf")));
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"DATA.DBF"});
  EXPECT_EQ(ReadFileBytes(dir.Path("DATA.DBF")), "packed");
  EXPECT_FALSE(TFile::RenameByName(dir.Path("gone.dbf"), dir.Path("x.dbf")));
}

// Here the lookup of the target finds the source itself. Renaming to that found name would change
// nothing, so the spelling asked for has to win.
TEST(FileNamesTest, RenameToOwnCaseVariantChangesTheCase) {
  TTempDir dir;
  WriteFileBytes(dir.Path("data.dbf"), "d");
  ASSERT_TRUE(TFile::RenameByName(dir.Path("data.dbf"), dir.Path("DATA.DBF")));
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"DATA.DBF"});
}

TEST(FileNamesTest, MissingNamesGiveDefinedResults) {
  TTempDir dir;
  EXPECT_FALSE(TFile::ExistsByName(dir.Path("none.dbf")));
  EXPECT_FALSE(TFile::DeleteByName(dir.Path("none.dbf")));
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(TFile::SizeOfName(dir.Path("none.dbf")), -1);
  EXPECT_FALSE(TFile::ExistsByName(dir.Dir().string())) << "a folder is no file";
  EXPECT_EQ(ResolveExistingName(dir.Path("no/such/folder.dbf")), dir.Path("no/such/folder.dbf"));
}

// The one existence test serves the file layer, the change log and the dialogs: a
// file in any letter case counts, a folder does not.
TEST(FileNamesTest, FileExistsInAnyCaseFindsFilesNotFolders) {
  TTempDir dir;
  WriteFileBytes(dir.Path("DATA.LOG"), "");
  // The folder bears exactly the name asked for below, so only its type can make the answer false.
  std::filesystem::create_directory(dir.Path("data.dbt"));
  EXPECT_TRUE(FileExistsInAnyCase(dir.Path("data.log")));
  EXPECT_TRUE(FileExistsInAnyCase(dir.Path("DATA.LOG")));
  EXPECT_FALSE(FileExistsInAnyCase(dir.Path("data.dbt"))) << "a folder is no file";
  EXPECT_FALSE(FileExistsInAnyCase(dir.Path("data.dbf")));
  EXPECT_EQ(TFile::ExistsByName(dir.Path("data.log")), FileExistsInAnyCase(dir.Path("data.log")));
}

// Each case runs the same operation once through TFileHandle (FileClass) and once
// through TFile, on two identical folders, and compares results and folders.
TEST(FileNamesTest, ClassLevelOperationsOfTFileHandleEqualThoseOfTFile) {
  // The comparison means something only while the handle leads to the POSIX class, so a
  // replacement left behind by another test stops this one.
  ASSERT_EQ(FileClass, &PosixFileClass());
  struct TCase {
    const char* what;
    // Results come back as text, so flags and sizes compare in the same way. viaHandle picks which
    // of the two interfaces is called.
    std::function<std::string(const TTempDir&, bool viaHandle)> run;
  };
  const std::vector<TCase> cases = {
      {"exists", [](const TTempDir& d, bool h) {
         // In turn: a case variant, the exact name, a missing file and a folder, which by the
         // rules tested above give "1100".
         const std::string names[] = {"a.dbf", "A.DBF", "b.dbf", "sub"};
         std::string out;
         for (const auto& n : names) out += (h ? TFileHandle::Exists(d.Path(n)) : TFile::ExistsByName(d.Path(n))) ? "1" : "0";
         return out;
       }},
      {"size", [](const TTempDir& d, bool h) {
         const std::string names[] = {"a.dbf", "A.DBF", "b.dbf"};
         std::string out;
         for (const auto& n : names) out += std::to_string(h ? TFileHandle::SizeByName(d.Path(n)) : TFile::SizeOfName(d.Path(n))) + ";";
         return out;
       }},
      {"rename", [](const TTempDir& d, bool h) {
         const bool a = h ? TFileHandle::Rename(d.Path("a.dbf"), d.Path("c.dbf")) : TFile::RenameByName(d.Path("a.dbf"), d.Path("c.dbf"));
         // b.dbf does not exist, so the failing call is compared too.
         const bool b = h ? TFileHandle::Rename(d.Path("b.dbf"), d.Path("d.dbf")) : TFile::RenameByName(d.Path("b.dbf"), d.Path("d.dbf"));
         return std::to_string(a) + std::to_string(b);
       }},
      {"delete", [](const TTempDir& d, bool h) {
         const bool a = h ? TFileHandle::Delete(d.Path("A.dbf")) : TFile::DeleteByName(d.Path("A.dbf"));
         const bool b = h ? TFileHandle::Delete(d.Path("b.dbf")) : TFile::DeleteByName(d.Path("b.dbf"));
         return std::to_string(a) + std::to_string(b);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rename and delete change the folder, so each case gets two fresh ones.
    TTempDir viaHandle, viaFile;
    for (const TTempDir* d : {&viaHandle, &viaFile}) {
      WriteFileBytes(d->Path("A.DBF"), "12345");
      std::filesystem::create_directory(d->Path("sub"));
    }
    EXPECT_EQ(c.run(viaHandle, true), c.run(viaFile, false));
    EXPECT_EQ(FolderNames(viaHandle), FolderNames(viaFile));
  }
}

TEST(FileNamesTest, TFileHandleForwardsToTheInstalledClass) {
  TMemoryFileClass memory;
  memory.SetFile("mem.dbf", "abc");
  {
    TFileClassGuard guard(memory);
    EXPECT_TRUE(TFileHandle::Exists("mem.dbf"));
    EXPECT_EQ(TFileHandle::SizeByName("mem.dbf"), 3);
    auto file = TFileHandle::NewFile();
    EXPECT_TRUE(file->Open("mem.dbf", OpenRead));
    // The object not being a TFile shows that NewFile asked the installed class for it.
    EXPECT_EQ(dynamic_cast<TFile*>(file.get()), nullptr);
  }
  EXPECT_EQ(FileClass, &PosixFileClass());
  // mem.dbf exists only in memory, so it vanishes once the guard has restored the POSIX class.
  EXPECT_FALSE(TFileHandle::Exists("mem.dbf"));
  EXPECT_NE(dynamic_cast<TFile*>(TFileHandle::NewFile().get()), nullptr);
}

}  // namespace
