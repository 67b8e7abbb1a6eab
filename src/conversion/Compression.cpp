#include "conversion/Compression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "conversion/ConversionRun.h"
#include "conversion/PictureScan.h"
#include "conversion/TimingRecord.h"

namespace morvex {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kComparedBytes = 702;  // headers, palette and pixel rows
constexpr int kHeaderBytes = 62;
constexpr int kLongestBrakeValue = 230;  // a kept picture takes no more pictures beyond this
constexpr int kLargestBrakeValue = 255;

class Compression {
 public:
  Compression(ProgramState& state, WindowPort& window, FileSystem& files)
      : state_(state), window_(window), files_(files), count_(state.PictureCount) {}

  bool Run();

 private:
  void LoadComparisonBytes();
  int EqualBytes(int kept, int candidate) const;
  bool Merges(int kept, int candidate) const;
  int MergeSimilarPictures();
  void BackUp(const std::string& backup, int removed);
  void BackUpPicture(int p, bool mergedAway, const std::string& copy);
  void RemoveUnfinishedBackup(const std::string& backup, FileOperationError& error);
  void DeleteRemovedPictures(int removed, const std::string& backup);
  void SeparateLinkedBackups(int firstLeft, int removed, const std::string& backup,
                             FileOperationError& error);
  void RenumberKeptPictures(int removed, const std::string& backup);
  bool CutToCapacity();
  void WriteTimingRecord();

  // Runs one stage; a failure in it carries `consequence` to the user.
  template <typename Stage>
  void InStage(const std::string& consequence, Stage stage) {
    try {
      stage();
    } catch (FileOperationError& error) {
      if (error.Consequence().empty()) error.SetConsequence(consequence);
      throw;
    }
  }

  ProgramState& state_;
  WindowPort& window_;
  FileSystem& files_;
  const int count_;                        // pictures found by the scan
  std::vector<std::string> backupCopies_;  // the copies this run made, for a failed backup
  std::vector<bool> linked_;               // pictures whose backup is a second name of theirs
};

bool Compression::Run() {
  LoadComparisonBytes();
  int removed = MergeSimilarPictures();
  if (removed == 0) return false;

  const std::string folder = AbsoluteFolder(state_.PictureFolder);
  const std::string backup = FreeBackupFolder(files_, folder);
  InStage("No picture was deleted or renamed: all pictures are still in " + folder + ".",
          [&] { BackUp(backup, removed); });
  const std::string restore =
      " To start again, copy the pictures of " + backup + " back into " + folder + ".";
  InStage("All pictures are in the backup " + backup + "; of the pictures merged away, some are " +
              "deleted from " + folder + ", and nothing is renumbered yet." + restore,
          [&] { DeleteRemovedPictures(removed, backup); });
  RenumberKeptPictures(removed, backup);
  state_.PictureCount = static_cast<int16_t>(count_ - removed);
  InStage("The pictures are merged and renumbered, but their timing record could not be " +
              std::string("written, so a later run shows each picture for one frame. All ") +
              "original pictures are in the backup " + backup + ".",
          [&] { WriteTimingRecord(); });

  window_.ShowMessage(MessageKind::Information, "Kompression",
                      std::to_string(removed) +
                          " Identical picture are removed!\r\nReduced memory : " +
                          SavedKilobytesText(removed, window_.DecimalSeparator()) + "KB");
  return CutToCapacity();
}

// From the bytes the scan read; bytes beyond the end of a short picture count as zero.
void Compression::LoadComparisonBytes() {
  for (int p = 1; p <= count_; ++p) {
    const std::vector<uint8_t>& bytes = state_.PictureReads[p].bytes;
    std::array<uint8_t, 705>& target = state_.ComparisonBytes[p];
    target.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kComparedBytes), target.begin());
  }
}

int Compression::EqualBytes(int kept, int candidate) const {
  const auto& a = state_.ComparisonBytes[kept];
  const auto& b = state_.ComparisonBytes[candidate];
  int equal = 0;
  for (std::size_t i = 0; i < kComparedBytes; ++i) equal += a[i] == b[i];
  return equal;
}

// A merge adds the candidate's display time to the kept picture; it never takes the kept picture
// beyond what one BrakeValue byte holds.
bool Compression::Merges(int kept, int candidate) const {
  const BrakeValueTable& brakeValues = state_.BrakeValues;
  return brakeValues[kept] + brakeValues[candidate] <= kLargestBrakeValue &&
         EqualBytes(kept, candidate) - kHeaderBytes > state_.Settings.SimilarityThreshold;
}

// Compares each candidate with the first picture of its run, never the last picture. Returns the
// number of pictures removed, listed in RemovedPictures. A candidate brings its own display
// time, which is the frame rate's BrakeValue unless a timing record gave it more.
int Compression::MergeSimilarPictures() {
  BrakeValueTable& brakeValues = state_.BrakeValues;
  int kept = 1;
  int candidate = 2;
  int removed = 0;
  auto startRunAt = [&](int picture) {
    kept = picture;
    candidate = picture + 1;
  };
  while (candidate < count_) {
    if (brakeValues[kept] > kLongestBrakeValue || !Merges(kept, candidate)) {
      startRunAt(candidate);
      continue;
    }
    brakeValues[kept] = static_cast<uint8_t>(brakeValues[kept] + brakeValues[candidate]);
    state_.FilmPictures[kept] =
        static_cast<int16_t>(state_.FilmPictures[kept] + state_.FilmPictures[candidate]);
    state_.RemovedPictures[++removed] = static_cast<int16_t>(candidate);
    ++candidate;
    if (brakeValues[kept] > kLongestBrakeValue) startRunAt(candidate);
  }
  return removed;
}

// Every picture is in the backup before anything is deleted. A picture merged away leaves the
// folder, so where the file system allows, its backup is a second name of its own file, which the
// delete then leaves as its only name: no bytes are written for it. The kept pictures stay in the
// folder to be renumbered and perhaps edited later, so theirs are real copies. A backup that
// cannot be completed is removed again, so that the next run does not take a new name.
void Compression::BackUp(const std::string& backup, int removed) {
  std::vector<bool> mergedAway(count_ + 1, false);
  for (int i = 1; i <= removed; ++i) mergedAway[state_.RemovedPictures[i]] = true;
  linked_.assign(count_ + 1, false);
  files_.MakeFolder(backup);
  state_.BackupFolder = backup;
  try {
    for (int p = 1; p <= count_; ++p) {
      backupCopies_.push_back(JoinPath(backup, PictureFileName(p)));
      BackUpPicture(p, mergedAway[p], backupCopies_.back());
    }
    // The record that goes with the pictures, whether or not it fitted them.
    std::string record = JoinPath(state_.PictureFolder, kTimingRecordName);
    if (files_.Exists(record)) {
      backupCopies_.push_back(JoinPath(backup, kTimingRecordName));
      files_.CopyFile(record, backupCopies_.back());
    }
  } catch (FileOperationError& error) {
    RemoveUnfinishedBackup(backup, error);
    throw;
  }
}

// A copy is written from the bytes the scan read, so the picture is not opened a second time; a
// picture the scan did not read whole is copied. Every copy is checked for the size the scan read.
void Compression::BackUpPicture(int p, bool mergedAway, const std::string& copy) {
  const std::string& source = state_.PictureFiles[p];
  if (mergedAway && files_.TryHardLink(source, copy)) {
    linked_[p] = true;
    return;
  }
  const PictureRead& read = state_.PictureReads[p];
  if (read.bytes.size() == read.size)
    files_.WriteNewFile(copy, read.bytes);
  else
    files_.CopyFile(source, copy);
  if (files_.FileSize(copy) != read.size)
    throw FileOperationError("copy " + source + " to", copy, "the copy is incomplete");
}

// Only what this run made, and only while every picture is still in the folder.
void Compression::RemoveUnfinishedBackup(const std::string& backup, FileOperationError& error) {
  const std::string kept = "No picture was deleted or renamed: all pictures are still in " +
                           AbsoluteFolder(state_.PictureFolder) + ". ";
  for (int p = 1; p <= count_; ++p) {
    if (!files_.Exists(state_.PictureFiles[p])) {
      error.SetConsequence("No picture was deleted or renamed. The unfinished backup " + backup +
                           " was kept, since " + state_.PictureFiles[p] + " is missing.");
      return;
    }
  }
  try {
    for (const std::string& copy : backupCopies_)
      if (files_.Exists(copy)) files_.DeleteFile(copy);
    files_.RemoveFolder(backup);
    state_.BackupFolder.clear();
    error.SetConsequence(kept + "The unfinished backup was removed again.");
  } catch (const FileOperationError& cleanup) {
    error.SetConsequence(kept + "The unfinished backup " + backup + " could not be removed (" +
                         cleanup.Reason() + "); delete it by hand.");
  }
}

void Compression::DeleteRemovedPictures(int removed, const std::string& backup) {
  for (int i = 1; i <= removed; ++i) {
    try {
      files_.DeleteFile(state_.PictureFiles[state_.RemovedPictures[i]]);
    } catch (FileOperationError& error) {
      if (i == 1)
        error.SetConsequence("No picture was deleted or renamed: all pictures are still in " +
                             AbsoluteFolder(state_.PictureFolder) + ", and the backup " + backup +
                             " holds a copy of each.");
      SeparateLinkedBackups(i, removed, backup, error);
      throw;
    }
  }
}

// The pictures merged away that are still in the folder must not share their file with the
// backup once the run has stopped: an edit of one would change the other, and copying the backup
// back would copy a file onto itself. Each such backup becomes a copy of its own.
void Compression::SeparateLinkedBackups(int firstLeft, int removed, const std::string& backup,
                                        FileOperationError& error) {
  for (int i = firstLeft; i <= removed; ++i) {
    int p = state_.RemovedPictures[i];
    if (!linked_[p]) continue;
    std::string copy = JoinPath(backup, PictureFileName(p));
    try {
      files_.WriteFile(copy, state_.PictureReads[p].bytes);
      linked_[p] = false;
    } catch (const FileOperationError& separation) {
      error.SetConsequence(
          "All pictures are in the backup " + backup + ", but " + state_.PictureFiles[p] +
          " and its backup " + copy + " are still one file with two names (" + separation.Reason() +
          "): edit neither before the other is copied elsewhere. " +
          (firstLeft == 1 ? std::string("No picture is deleted")
                          : "Of the pictures merged away, some are deleted from " +
                                AbsoluteFolder(state_.PictureFolder)) +
          ", and nothing is renumbered yet. To start again, copy the pictures of " + backup +
          " back into " + AbsoluteFolder(state_.PictureFolder) + ".");
      return;
    }
  }
}

// Moves each kept picture down to its new number, lowest first: the name it moves to belonged to
// a picture that was deleted or has already moved on, so no temporary names are needed and no
// file of the user's can be met.
void Compression::RenumberKeptPictures(int removed, const std::string& backup) {
  const std::string folder = AbsoluteFolder(state_.PictureFolder);
  int next = 1;  // next entry of RemovedPictures
  int newNumber = 1;
  for (int old = 1; old <= count_; ++old) {
    if (next <= removed && state_.RemovedPictures[next] == old) {
      ++next;
      continue;
    }
    if (newNumber != old) {
      std::string final = JoinPath(state_.PictureFolder, PictureFileName(newNumber));
      try {
        files_.RenameFile(state_.PictureFiles[old], final);
      } catch (FileOperationError& error) {
        error.SetConsequence(
            "All pictures are in the backup " + backup + ". The pictures merged away are " +
            "deleted, and the renumbering stopped at " +
            fs::path(state_.PictureFiles[old]).filename().string() + ", which was to become " +
            PictureFileName(newNumber) + ": the pictures before it have their new numbers, " +
            "it and those after it still have their old ones. To start again, copy the " +
            "pictures of " + backup + " back into " + folder + ".");
        throw;
      }
      state_.PictureFiles[newNumber] = final;
      state_.PictureReads[newNumber] = std::move(state_.PictureReads[old]);
      state_.ComparisonBytes[newNumber] = state_.ComparisonBytes[old];
    }
    state_.BrakeValues[newNumber] = state_.BrakeValues[old];
    state_.FilmPictures[newNumber] = state_.FilmPictures[old];
    ++newNumber;
  }
}
bool Compression::CutToCapacity() {
  int capacity = state_.Settings.PictureCapacity;
  if (state_.PictureCount <= capacity) return false;
  int16_t videoLength = SecondsAfterCut(state_, capacity);
  state_.BankFileHeader[kVideoSecondsEntry] = static_cast<uint8_t>(videoLength);
  window_.ShowText(DisplayField::TextVidSekReal, std::to_string(videoLength));
  window_.ShowMessage(MessageKind::Warning, "Warning",
                      CapacityWarningText(capacity, state_.PictureCount));
  state_.PictureCount = static_cast<int16_t>(capacity);
  return true;
}

// The pictures that stay, with the number of film pictures each stands for, so that a later run
// of the folder shows them as long as this one does.
void Compression::WriteTimingRecord() {
  TimingRecord record;
  int remaining = state_.PictureCount;
  for (int p = 1; p <= remaining; ++p) {
    record.filmPictures.push_back(state_.FilmPictures[p]);
    record.fingerprints.push_back(PictureFingerprint(state_.PictureReads[p].bytes));
  }
  std::string text = FormatTimingRecord(record);
  files_.WriteFile(
      JoinPath(state_.PictureFolder, kTimingRecordName),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  fs::path path = fs::path(folder).lexically_normal();
  if (path.is_relative()) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored);
    if (!absolute.empty()) path = absolute.lexically_normal();
  }
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string FreeBackupFolder(FileSystem& files, const std::string& folder) {
  std::string backup = folder + "_org";
  for (int n = 2; files.Exists(backup); ++n) backup = folder + "_org" + std::to_string(n);
  return backup;
}

// Only the pictures beyond the capacity are dropped, so only their display time is taken off.
int16_t SecondsAfterCut(const ProgramState& state, int capacity) {
  int droppedTime = 0;
  for (int p = capacity + 1; p <= state.PictureCount; ++p) droppedTime += state.BrakeValues[p];
  int rate = state.FramesPerSecond();
  int brakeValue = BrakeValueOfFrameRate(state.Settings, rate);
  double seconds = state.UncompressedSeconds -
                   static_cast<double>(droppedTime) / (static_cast<double>(brakeValue) * rate);
  return static_cast<int16_t>(std::nearbyint(seconds));
}

bool CompressSimilarPictures(ProgramState& state, WindowPort& window, FileSystem& files) {
  return Compression(state, window, files).Run();
}

std::string SavedKilobytesText(int removed, std::string_view decimalSeparator) {
  float savedKilobytes = static_cast<float>(removed) * 0.625f + 1.0f;
  char digits[32];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, savedKilobytes);
  std::string text(digits, error == std::errc() ? end : digits);
  if (std::size_t dot = text.find('.'); dot != std::string::npos)
    text.replace(dot, 1, decimalSeparator);
  return text;
}

}  // namespace morvex
