#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/FileSystem.h"
#include "support/Pictures.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class RealFileSystemWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("morvex-write-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  RealFileSystem files_;
};

TEST_F(RealFileSystemWrite, ANewerShorterFileReplacesTheOlderWholeAndLeavesNoTemporaryFile) {
  const std::string path = (folder_ / "CAT0.VID").string();
  testing::WriteBytes(path, Bytes(700, 0xAA));
  files_.WriteFile(path, Bytes{1, 2, 3});
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(), std::vector<std::string>{"CAT0.VID"});
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(RealFileSystemWrite, AWriteThatFailsNamesTheFileAndLeavesNothingBehind) {
  // A folder of the same name cannot be replaced by a file.
  const fs::path target = folder_ / "VPLAYER.BIN";
  fs::create_directory(target);
  try {
    files_.WriteFile(target.string(), Bytes(256, 0x11));
    FAIL() << "the write succeeded";
  } catch (const FileOperationError& error) {
    EXPECT_EQ(error.Path(), target.string());
  }
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(Names(), std::vector<std::string>{"VPLAYER.BIN"});
}

TEST_F(RealFileSystemWrite, ANewFileNeverReplacesOneThatIsThere) {
  const std::string path = (folder_ / "B001.bmp").string();
  files_.WriteNewFile(path, Bytes{1, 2, 3});
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{1, 2, 3}));
  EXPECT_THROW(files_.WriteNewFile(path, Bytes{9}), FileOperationError);
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(), std::vector<std::string>{"B001.bmp"});
}

// A second name is given only to a regular file that has no other; where it is refused, nothing
// is left at the new name and the file is as it was.
TEST_F(RealFileSystemWrite, AHardLinkOnlyForARegularFileWithOneName) {
  const fs::path picture = folder_ / "B002.bmp";
  testing::WriteBytes(picture, Bytes{7, 7});
  struct Case {
    const char* what;
    std::function<fs::path()> make;  // returns the name to link
    bool linked;
  };
  const Case cases[] = {
      {"a file with one name", [&] { return picture; }, true},
      {"a file with another name already",
       [&] {
         fs::path also = folder_ / "also.bmp";
         fs::create_hard_link(picture, also);
         return also;
       },
       false},
      {"a symbolic link",
       [&] {
         fs::path link = folder_ / "link.bmp";
         fs::create_symlink(picture, link);
         return link;
       },
       false},
      {"a name that is not there", [&] { return folder_ / "none.bmp"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    testing::WriteBytes(picture, Bytes{7, 7});
    const fs::path from = c.make();
    const fs::path to = folder_ / "backup.bmp";
    EXPECT_EQ(files_.TryHardLink(from.string(), to.string()), c.linked);
    EXPECT_EQ(fs::exists(fs::symlink_status(to)), c.linked);
    EXPECT_EQ(testing::ReadBytes(picture), (Bytes{7, 7}));
    if (c.linked) {
      EXPECT_TRUE(fs::equivalent(from, to));
    }
  }
  // An existing name is never replaced.
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  testing::WriteBytes(picture, Bytes{7, 7});
  testing::WriteBytes(folder_ / "backup.bmp", Bytes{1});
  EXPECT_FALSE(files_.TryHardLink(picture.string(), (folder_ / "backup.bmp").string()));
  EXPECT_EQ(testing::ReadBytes(folder_ / "backup.bmp"), Bytes{1});
}

}  // namespace
}  // namespace morvex
