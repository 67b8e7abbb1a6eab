#include "conversion/Compression.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "conversion/ConversionRun.h"
#include "conversion/PictureScan.h"

namespace morvex {

namespace {

constexpr std::size_t kComparedBytes = 702;  // headers, palette and pixel rows
constexpr int kHeaderBytes = 62;
constexpr int kLongestBrakeValue = 230;  // a kept picture takes no more pictures beyond this

std::string TemporaryFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "B%03d_.bmp", number);
  return name;
}

// The backup goes beside the folder: "<folder>_org", or "<folder>_org2", ... when taken.
std::string FreeBackupFolder(FileSystem& files, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string backup = folder + "_org";
  for (int n = 2; files.Exists(backup); ++n) backup = folder + "_org" + std::to_string(n);
  return backup;
}

class Compression {
 public:
  Compression(ProgramState& state, WindowPort& window, FileSystem& files)
      : state_(state), window_(window), files_(files), count_(state.PictureCount) {}

  bool Run();

 private:
  void LoadComparisonBytes();
  int EqualBytes(int kept, int candidate) const;
  int MergeSimilarPictures();
  void BackUp(const std::string& backup);
  void RenumberIntoTemporaries(int removed);
  void DeleteScannedPictures();
  void RenameTemporaries(int remaining);
  bool CutToCapacity();

  // Runs one stage; a failure in it carries `consequence` to the user.
  template <typename Stage>
  void InStage(const std::string& consequence, Stage stage) {
    try {
      stage();
    } catch (FileOperationError& error) {
      error.SetConsequence(consequence);
      throw;
    }
  }

  ProgramState& state_;
  WindowPort& window_;
  FileSystem& files_;
  const int count_;  // pictures found by the scan
};

bool Compression::Run() {
  InStage("Nothing in the picture folder was changed.", [&] { LoadComparisonBytes(); });
  int removed = MergeSimilarPictures();
  if (removed == 0) return false;

  const std::string& folder = state_.PictureFolder;
  const std::string backup = FreeBackupFolder(files_, folder);
  InStage("No picture was deleted or renamed: all pictures are still in " + folder + ".",
          [&] { BackUp(backup); });
  InStage("No picture was deleted or renamed: all pictures are still in " + folder +
              " and in the backup " + backup + ".",
          [&] { RenumberIntoTemporaries(removed); });
  InStage("All pictures are in the backup " + backup + "; the pictures to keep are in " + folder +
              " as B001_.bmp and on.",
          [&] { DeleteScannedPictures(); });
  InStage("All pictures are in the backup " + backup + "; the pictures to keep are in " + folder +
              ", partly renamed from B001_.bmp and on to B001.bmp and on.",
          [&] { RenameTemporaries(count_ - removed); });

  window_.ShowMessage(MessageKind::Information, "Kompression",
                      std::to_string(removed) +
                          " Identical picture are removed!\r\nReduced memory : " +
                          SavedKilobytesText(removed, window_.DecimalSeparator()) + "KB");
  state_.PictureCount = static_cast<int16_t>(count_ - removed);
  return CutToCapacity();
}

// Bytes beyond the end of a short picture count as zero.
void Compression::LoadComparisonBytes() {
  for (int p = 1; p <= count_; ++p) {
    std::vector<uint8_t> bytes = files_.ReadFile(state_.PictureFiles[p], kComparedBytes);
    std::array<uint8_t, 705>& target = state_.ComparisonBytes[p];
    target.fill(0);
    std::copy(bytes.begin(), bytes.end(), target.begin());
  }
}

int Compression::EqualBytes(int kept, int candidate) const {
  const auto& a = state_.ComparisonBytes[kept];
  const auto& b = state_.ComparisonBytes[candidate];
  int equal = 0;
  for (std::size_t i = 0; i < kComparedBytes; ++i) equal += a[i] == b[i];
  return equal;
}

// Compares each candidate with the first picture of its run, never the last picture. Returns the
// number of pictures removed, listed in RemovedPictures.
int Compression::MergeSimilarPictures() {
  BrakeValueTable& brakeValues = state_.BrakeValues;
  int kept = 1;
  int candidate = 2;
  int removed = 0;
  uint8_t step = brakeValues[kept];
  auto startRunAt = [&](int picture) {
    kept = picture;
    candidate = picture + 1;
    step = brakeValues[kept];
  };
  while (candidate < count_) {
    if (EqualBytes(kept, candidate) - kHeaderBytes <= state_.Settings.SimilarityThreshold) {
      startRunAt(candidate);
      continue;
    }
    brakeValues[kept] = static_cast<uint8_t>(brakeValues[kept] + step);
    state_.RemovedPictures[++removed] = static_cast<int16_t>(candidate);
    ++candidate;
    if (brakeValues[kept] > kLongestBrakeValue) startRunAt(candidate);
  }
  return removed;
}

// Every copy is checked for its full size before anything is deleted.
void Compression::BackUp(const std::string& backup) {
  files_.MakeFolder(backup);
  state_.BackupFolder = backup;
  for (int p = 1; p <= count_; ++p) {
    const std::string& source = state_.PictureFiles[p];
    std::string copy = JoinPath(backup, PictureFileName(p));
    files_.CopyFile(source, copy);
    if (files_.FileSize(copy) != files_.FileSize(source))
      throw FileOperationError("copy " + source + " to", copy, "the copy is incomplete");
  }
}

void Compression::RenumberIntoTemporaries(int removed) {
  int next = 1;  // next entry of RemovedPictures
  int newNumber = 1;
  for (int old = 1; old <= count_; ++old) {
    if (next <= removed && state_.RemovedPictures[next] == old) {
      ++next;
      continue;
    }
    files_.CopyFile(state_.PictureFiles[old],
                    JoinPath(state_.PictureFolder, TemporaryFileName(newNumber)));
    state_.BrakeValues[newNumber] = state_.BrakeValues[old];
    ++newNumber;
  }
}

void Compression::DeleteScannedPictures() {
  for (int p = 1; p <= count_; ++p) files_.DeleteFile(state_.PictureFiles[p]);
}

void Compression::RenameTemporaries(int remaining) {
  for (int y = 1; y <= remaining; ++y) {
    std::string final = JoinPath(state_.PictureFolder, PictureFileName(y));
    files_.RenameFile(JoinPath(state_.PictureFolder, TemporaryFileName(y)), final);
    state_.PictureFiles[y] = final;
  }
}

// Only the pictures beyond the capacity are dropped, so only their display time is taken off.
bool Compression::CutToCapacity() {
  int capacity = state_.Settings.PictureCapacity;
  if (state_.PictureCount <= capacity) return false;
  int droppedTime = 0;
  for (int p = capacity + 1; p <= state_.PictureCount; ++p) droppedTime += state_.BrakeValues[p];
  int rate = state_.FramesPerSecond();
  int brakeValue = BrakeValueOfFrameRate(state_.Settings, rate);
  double seconds = state_.UncompressedSeconds -
                   static_cast<double>(droppedTime) / (static_cast<double>(brakeValue) * rate);
  int16_t videoLength = static_cast<int16_t>(std::nearbyint(seconds));
  state_.BankFileHeader[kVideoSecondsEntry] = static_cast<uint8_t>(videoLength);
  window_.ShowText(DisplayField::TextVidSekReal, std::to_string(videoLength));
  window_.ShowMessage(MessageKind::Warning, "Warning",
                      CapacityWarningText(capacity, state_.PictureCount));
  state_.PictureCount = static_cast<int16_t>(capacity);
  return true;
}

}  // namespace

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
