#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>

#include "cli/CommandLine.h"
#include "conversion/ConversionRun.h"
#include "conversion/PictureScan.h"
#include "conversion/StartUp.h"
#include "support/FailingFileSystem.h"
#include "support/Pictures.h"
#include "support/RecordingWindow.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kReady = "Information|Ready|Video file successfully created";

// Everything under `root`: each entry's kind, and a file's bytes, so that "unchanged" means
// unchanged byte for byte.
void AddToSnapshot(const fs::path& root, const fs::path& folder,
                   std::map<std::string, std::string>& entries) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(root).string();
    fs::file_status status = fs::symlink_status(entry.path());
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      Bytes bytes = ReadBytes(entry.path());
      entries[name] = std::string(bytes.begin(), bytes.end());
    } else if (fs::is_directory(status)) {
      entries[name] = "folder";
      AddToSnapshot(root, entry.path(), entries);
    } else {
      entries[name] = "special";
    }
  }
}

// Everything under `root`: each entry's kind, and a file's bytes, so that "unchanged" means
// unchanged byte for byte. Links are not followed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  AddToSnapshot(root, root, entries);
  return entries;
}

// Seven pictures with merges in them, so that the compression would change the folder.
std::vector<Bytes> PicturesWithMerges() {
  std::vector<Bytes> pictures;
  for (int n = 1; n <= 7; ++n)
    pictures.push_back(testing::NumberedBitmap(n == 3 || n == 4 ? 2 : n == 6 ? 5 : n));
  return pictures;
}

class DamagedFolderTest : public ::testing::Test {
 protected:
  DamagedFolderTest() {
    StartUpProgramState(state, window);
    state.PictureFolder = Folder().string();
    fs::create_directory(Folder());
    window.videoName = "cat";
    window.SetChecked(CheckBox::CheckvPlay, true);
    window.SetChecked(CheckBox::CheckStartBas, true);
  }

  fs::path Folder() const { return root.Path() / "clip"; }

  void WritePictures(const std::vector<Bytes>& pictures) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
      WriteBytes(Folder() / PictureFileName(static_cast<int>(i) + 1), pictures[i]);
  }

  RunOutcome Run(FileSystem& with) {
    window.calls.clear();
    return Eingabe_Click(state, window, with);
  }
  RunOutcome Run() { return Run(files); }

  testing::TempFolder root;
  ProgramState state;
  testing::RecordingWindow window;
  RealFileSystem files;
};

Bytes WithByte(Bytes picture, std::size_t offset, uint8_t value) {
  picture[offset] = value;
  return picture;
}

struct BrokenCase {
  const char* what;
  std::function<void(const fs::path& picture)> make;
  std::string text;    // the box's text; PATH stands for the picture's path
  std::string reason;  // the detail's reason
};

TEST_F(DamagedFolderTest, ABrokenPictureEndsTheRunNamingItAndChangesNothing) {
  const Bytes good = testing::NumberedBitmap(2);
  const std::string unreadable =
      "The picture PATH cannot be read:\r\nREASON\r\nNothing was written.";
  const std::string format = "Wrong .bmp format!";
  const BrokenCase cases[] = {
      {"empty", [](const fs::path& p) { WriteBytes(p, {}); }, unreadable, "the file is empty"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, unreadable,
       "it is a folder, not a file"},
      {"a link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, unreadable,
       "Too many levels of symbolic links"},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink("nowhere.bmp", p); },
       unreadable, "it is a link to a file that does not exist"},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, unreadable,
       "it is a FIFO (named pipe), not a regular file"},
      {"one byte", [](const fs::path& p) { WriteBytes(p, {'B'}); }, format,
       "it is 1 byte long, a picture has 704"},
      {"701 bytes", [&](const fs::path& p) { WriteBytes(p, Bytes(good.begin(), good.end() - 3)); },
       format, "it is 701 bytes long, a picture has 704"},
      {"800 bytes",
       [&](const fs::path& p) {
         Bytes longer = good;
         longer.resize(800);
         WriteBytes(p, longer);
       },
       format, "it is 800 bytes long, a picture has 704"},
      {"magic", [&](const fs::path& p) { WriteBytes(p, WithByte(good, 0, 'P')); }, format,
       "it does not begin with \"B\""},
      {"width", [&](const fs::path& p) { WriteBytes(p, WithByte(good, 18, 160)); }, format,
       "its width is 160 pixels, not 156"},
      {"top-down rows",
       [&](const fs::path& p) {
         Bytes topDown = good;
         for (int i = 22; i < 26; ++i) topDown[i] = i == 22 ? 0xE0 : 0xFF;
         WriteBytes(p, topDown);
       },
       format, "its height is -32 pixels, not 32 (its rows run top-down)"},
      {"bits per pixel", [&](const fs::path& p) { WriteBytes(p, WithByte(good, 28, 8)); }, format,
       "it has 8 bits per pixel, not 1"},
  };
  window.SetChecked(CheckBox::CheckVKomp, true);
  for (int position : {2, 5}) {
    for (const BrokenCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at position " + std::to_string(position));
      fs::remove_all(Folder());
      fs::create_directory(Folder());
      WritePictures(PicturesWithMerges());
      fs::path broken = Folder() / PictureFileName(position);
      fs::remove(broken);
      c.make(broken);
      std::map<std::string, std::string> before = Snapshot(root.Path());

      EXPECT_EQ(Run(), RunOutcome::Ended);
      std::string text = c.text;
      if (auto at = text.find("PATH"); at != std::string::npos)
        text.replace(at, 4, broken.string());
      if (auto at = text.find("REASON"); at != std::string::npos) text.replace(at, 6, c.reason);
      EXPECT_EQ(window.Messages(), std::vector<std::string>{"Warning|Error|" + text});
      EXPECT_EQ(window.Details(),
                std::vector<std::string>{"Picture: " + broken.string() + ": " + c.reason});
      EXPECT_EQ(Snapshot(root.Path()), before);
    }
  }
}

TEST_F(DamagedFolderTest, AnUnreadablePictureIsNamedWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WritePictures(PicturesWithMerges());
  fs::permissions(Folder() / "B004.bmp", fs::perms::none);
  EXPECT_EQ(Run(), RunOutcome::Ended);
  EXPECT_EQ(window.Details(),
            std::vector<std::string>{"Picture: " + (Folder() / "B004.bmp").string() +
                                     ": Permission denied"});
  fs::permissions(Folder() / "B004.bmp", fs::perms::owner_all);
}

TEST_F(DamagedFolderTest, TheCompressionNeverMeetsAUsersFileWithATemporaryLookingName) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  WritePictures(originals);
  const Bytes users = {'m', 'i', 'n', 'e'};
  for (const char* name : {"B001_.bmp", "B002_.bmp", "B004_.bmp"})
    WriteBytes(Folder() / name, users);
  window.SetChecked(CheckBox::CheckVKomp, true);
  EXPECT_EQ(Run(), RunOutcome::Ready);
  EXPECT_EQ(state.PictureCount, 4);
  for (const char* name : {"B001_.bmp", "B002_.bmp", "B004_.bmp"})
    EXPECT_EQ(ReadBytes(Folder() / name), users) << name;
  std::vector<Bytes> kept = {originals[0], originals[1], originals[4], originals[6]};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadBytes(Folder() / PictureFileName(n)), kept[n - 1]);
  EXPECT_FALSE(fs::exists(Folder() / "B005.bmp"));
}

TEST_F(DamagedFolderTest, ConvertDotPutsTheBackupBesideTheFolder) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  WritePictures(originals);
  fs::path before = fs::current_path();
  fs::current_path(Folder());
  const char* argv[] = {"morvex1600-cli", "convert", ".", "--name", "cat"};
  std::ostringstream out, err;
  int status = RunCommandLine(5, argv, out, err);
  fs::current_path(before);
  EXPECT_EQ(status, 0) << out.str() << err.str();
  EXPECT_FALSE(fs::exists(Folder() / "_org"));
  fs::path backup = root.Path() / "clip_org";
  EXPECT_NE(out.str().find("Backup: " + backup.string() + "\n"), std::string::npos) << out.str();
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(ReadBytes(backup / PictureFileName(n)), originals[n - 1]);
}

TEST_F(DamagedFolderTest, AFailedBackupIsRemovedAgainAndTheNextRunUsesTheSameName) {
  WritePictures(PicturesWithMerges());
  window.SetChecked(CheckBox::CheckVKomp, true);
  std::map<std::string, std::string> before = Snapshot(root.Path());
  for (int copy = 1;; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy) + " comes out short");
    testing::FailingFileSystem failing;
    failing.shortCopyAt = copy;
    RunOutcome outcome = Run(failing);
    if (failing.copies < copy) {  // every copy of the backup has come out short once
      EXPECT_GT(copy, 1);
      EXPECT_EQ(outcome, RunOutcome::Ready);
      break;
    }
    EXPECT_EQ(outcome, RunOutcome::Ended);
    EXPECT_NE(window.Messages().back().find("The unfinished backup was removed again."),
              std::string::npos)
        << window.Messages().back();
    EXPECT_EQ(Snapshot(root.Path()), before);
    EXPECT_TRUE(state.BackupFolder.empty());
  }
  EXPECT_EQ(state.BackupFolder, Folder().string() + "_org");
}

// A file system that cannot remove folders: the unfinished backup is then named.
class NoFolderRemoval : public testing::FailingFileSystem {
 public:
  void RemoveFolder(const std::string& path) override { FileSystem::RemoveFolder(path); }
};

TEST_F(DamagedFolderTest, ABackupThatCannotBeRemovedIsNamed) {
  WritePictures(PicturesWithMerges());
  window.SetChecked(CheckBox::CheckVKomp, true);
  NoFolderRemoval failing;
  failing.shortCopyAt = 3;
  EXPECT_EQ(Run(failing), RunOutcome::Ended);
  std::string backup = Folder().string() + "_org";
  EXPECT_NE(
      window.Messages().back().find("The unfinished backup " + backup + " could not be removed"),
      std::string::npos)
      << window.Messages().back();
  EXPECT_TRUE(fs::is_directory(backup));
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(fs::exists(Folder() / PictureFileName(n)));
}

// Each delete or rename of the compression fails in turn: the message names the backup and says
// how to start again, and copying the backup back gives the folder as it was.
TEST_F(DamagedFolderTest, AFailedRenumberingNamesTheBackupAndWhatToDo) {
  const std::vector<Bytes> originals = PicturesWithMerges();
  window.SetChecked(CheckBox::CheckVKomp, true);
  for (const char* operation : {"delete", "rename"}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(operation) + " " + std::to_string(nth) + " fails");
      fs::remove_all(root.Path());
      fs::create_directories(Folder());
      WritePictures(originals);
      testing::FailingFileSystem probe;
      int index = 0, seen = 0;
      probe.onOperation = [&](const std::string& name) {
        ++index;
        if (name.rfind(operation, 0) == 0 && ++seen == nth) probe.failAt = index;
      };
      RunOutcome outcome = Run(probe);
      if (seen < nth) {
        EXPECT_EQ(outcome, RunOutcome::Ready);
        break;
      }
      EXPECT_EQ(outcome, RunOutcome::Ended);
      const std::string message = window.Messages().back();
      if (std::string(operation) == "delete" && nth == 1) {  // the folder is still as it was
        EXPECT_NE(message.find("No picture was deleted or renamed: all pictures are still in " +
                               Folder().string() + ", and the backup " + Folder().string() +
                               "_org holds a copy of each."),
                  std::string::npos)
            << message;
      } else {
        EXPECT_NE(message.find("All pictures are in the backup " + Folder().string() + "_org"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("To start again, copy the pictures of " + Folder().string() +
                               "_org back into " + Folder().string()),
                  std::string::npos)
            << message;
      }
      // No picture still in the folder shares its file with its backup.
      for (const auto& entry : fs::directory_iterator(Folder().string() + "_org"))
        EXPECT_EQ(fs::hard_link_count(entry.path()), 1u) << entry.path();
      for (int n = 1; n <= 7; ++n)
        fs::copy_file(Folder().string() + "_org/" + PictureFileName(n),
                      Folder() / PictureFileName(n), fs::copy_options::overwrite_existing);
      for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(ReadBytes(Folder() / PictureFileName(n)), originals[n - 1]);
    }
  }
}

// A file system whose first delete fails and that then cannot write either: the backups of the
// pictures merged away stay second names of theirs, and the message says so.
class NoWriteAfterAFailedDelete : public testing::FailingFileSystem {
 public:
  void DeleteFile(const std::string& path) override {
    deleteFailed = true;
    throw FileOperationError("delete", path, "injected failure");
  }
  void WriteFile(const std::string& path, std::span<const uint8_t> bytes) override {
    if (deleteFailed) throw FileOperationError("write", path, "disk full");
    FailingFileSystem::WriteFile(path, bytes);
  }
  bool deleteFailed = false;
};

TEST_F(DamagedFolderTest, ABackupThatStillSharesItsFileIsNamed) {
  WritePictures(PicturesWithMerges());
  window.SetChecked(CheckBox::CheckVKomp, true);
  NoWriteAfterAFailedDelete failing;
  ASSERT_EQ(Run(failing), RunOutcome::Ended);
  const std::string message = window.Messages().back();
  const std::string shared = (Folder() / PictureFileName(3)).string() + " and its backup " +
                             Folder().string() + "_org/" + PictureFileName(3) +
                             " are still one file with two names (disk full)";
  EXPECT_NE(message.find(shared), std::string::npos) << message;
  EXPECT_NE(message.find("No picture is deleted, and nothing is renumbered yet."),
            std::string::npos)
      << message;
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(fs::exists(Folder() / PictureFileName(n)));
}

TEST(PlayWithSpecialFiles, AFifoNamedLikeABankFileIsRefusedWithoutWaiting) {
  testing::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.Path() / "CAT0.VID").c_str(), 0644), 0);
  const std::string path = folder.String();
  const char* argv[] = {"morvex1600-cli", "play", path.c_str(), "--name", "cat"};
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(5, argv, out, err), 1);
  EXPECT_NE(err.str().find("FIFO"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace morvex
