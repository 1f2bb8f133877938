// Why a file cannot be opened for writing: read-only, held by another open, missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/WriteRefusal.h"
#include "foundation/unitUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TempDir.h"

namespace {

std::string WriteFile(const TTempDir& dir, const std::string& name) {
  const std::string path = dir.Path(name);
  std::ofstream(path, std::ios::binary) << "table bytes";
  return path;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteRefusalTest, WritableFileIsNotRefusedAndStaysAsItWas) {
  TTempDir dir;
  const std::string path = WriteFile(dir, "t.dbf");
  EXPECT_EQ(WriteRefusalOf(path), TWriteRefusal::None);
  EXPECT_EQ(Contents(path), "table bytes");
  // The probe holds nothing afterwards: the next open for writing succeeds.
  TFile file;
  EXPECT_TRUE(file.Open(path, OpenReadWrite));
}

TEST(WriteRefusalTest, FileHeldByAnotherOpenIsInUse) {
  TTempDir dir;
  const std::string path = WriteFile(dir, "t.dbf");
  for (int mode : {OpenRead, OpenReadWrite}) {
    TFile holder;
    ASSERT_TRUE(holder.Open(path, mode));
    EXPECT_EQ(WriteRefusalOf(path), TWriteRefusal::InUse) << "held open in mode " << mode;
  }
  EXPECT_EQ(WriteRefusalOf(path), TWriteRefusal::None) << "released by the holder's close";
}

TEST(WriteRefusalTest, MissingFile) {
  TTempDir dir;
  EXPECT_EQ(WriteRefusalOf(dir.Path("absent.dbf")), TWriteRefusal::Missing);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("absent.dbf"))) << "the probe creates nothing";
}

// The refusal follows the error of the failed open, whichever file class serves it.
TEST(WriteRefusalTest, CauseFollowsTheErrorOfTheOpen) {
  struct TCase {
    int ErrorNumber;
    TWriteRefusal Expected;
  };
  const TCase cases[] = {{EACCES, TWriteRefusal::ReadOnly}, {EPERM, TWriteRefusal::ReadOnly},
                         {EROFS, TWriteRefusal::ReadOnly},  {EWOULDBLOCK, TWriteRefusal::InUse},
                         {ENOENT, TWriteRefusal::Missing},  {EIO, TWriteRefusal::Other}};
  TTempDir dir;
  const std::string path = WriteFile(dir, "t.dbf");
  for (const TCase& c : cases) {
    TFailingFileClass failing(*FileClass);
    TFailRule rule;
    rule.calls = TFileCall::Open;
    rule.errorNumber = c.ErrorNumber;
    failing.AddRule(rule);
    const TFileClassGuard guard(failing);
    EXPECT_EQ(WriteRefusalOf(path), c.Expected) << "errno " << c.ErrorNumber;
  }
}

// A file without write permission, as an ordinary user sees it (root may write any
// file, so the check runs with the rights of "nobody").
TEST(WriteRefusalTest, FileWithoutWritePermissionIsReadOnly) {
  TTempDir dir;
  const std::string path = WriteFile(dir, "t.dbf");
  OpenForEverybody(dir.Dir().string());
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(RunAsOrdinaryUser([&] {
              return WriteRefusalOf(path) == TWriteRefusal::ReadOnly ? 0 : 1;
            }),
            0);
  EXPECT_EQ(Contents(path), "table bytes");
}

}  // namespace
