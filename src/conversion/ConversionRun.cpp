#include "conversion/ConversionRun.h"

#include <optional>
#include <string>

#include "conversion/Compression.h"
#include "conversion/PictureScan.h"
#include "conversion/VideoName.h"
#include "pc1600/StartProgram.h"

namespace morvex {

namespace {

constexpr int kMaxVideoLength = 299;

class Run {
 public:
  Run(ProgramState& state, WindowPort& window, FileSystem& files)
      : state_(state), window_(window), files_(files) {}

  RunOutcome Execute();

 private:
  bool TakeVideoName();
  bool FindPictures();
  void StartPlayingTimes();
  void FitToCapacity();
  bool WriteFiles();

  bool Warn(std::string_view title, std::string_view text) {
    window_.ShowMessage(MessageKind::Warning, title, text);
    return false;
  }
  int FrameRateOfBrakeValue() const {
    return morvex::FrameRateOfBrakeValue(state_.Settings, state_.BankFileHeader[kBrakeValueEntry]);
  }
  void ShowVideoSeconds(int16_t seconds) {
    state_.BankFileHeader[kVideoSecondsEntry] = static_cast<uint8_t>(seconds);
    window_.ShowText(DisplayField::TextVidSekReal, std::to_string(seconds));
  }

  ProgramState& state_;
  WindowPort& window_;
  FileSystem& files_;
};

RunOutcome Run::Execute() {
  if (!TakeVideoName() || !FindPictures()) return RunOutcome::Ended;
  try {
    StartPlayingTimes();
    bool alreadyCut =
        window_.IsChecked(CheckBox::CheckVKomp) && CompressSimilarPictures(state_, window_, files_);
    if (!alreadyCut) FitToCapacity();
    if (!WriteFiles()) return RunOutcome::Ended;
  } catch (const FileOperationError& error) {
    std::string consequence =
        error.Consequence().empty() ? "The video was not completed." : error.Consequence();
    Warn("Error", "Could not " + error.Operation() + " " + error.Path() + ":\r\n" + error.Reason() +
                      "\r\n" + consequence);
    return RunOutcome::Ended;
  }
  window_.ShowMessage(MessageKind::Information, "Ready", "Video file successfully created");
  return RunOutcome::Ready;
}

bool Run::TakeVideoName() {
  state_.CountName.clear();
  state_.BackupFolder.clear();
  std::string text = window_.VideoNameText();
  if (text.empty()) {
    Warn("Error", "No Filename (CountName) !");
    window_.FocusVideoName();
    return false;
  }
  state_.CountName = PrepareVideoName(text);
  if (std::optional<std::string> problem =
          VideoNameProblem(state_.CountName, window_.IsChecked(CheckBox::CheckStartBas))) {
    Warn("Error", *problem);
    window_.FocusVideoName();
    return false;
  }
  return true;
}

// The scan and the checks that end the run before anything is written.
bool Run::FindPictures() {
  ScanResult scan = ScanPictures(files_, state_.PictureFolder, state_.PictureFiles);
  if (scan.found == 0) {
    switch (scan.endedBy) {
      case ProbeOutcome::PathNotFound:
        return Warn("Error", "No .bmp files found!");
      case ProbeOutcome::FileNotFound:
        return Warn("Error",
                    "No .bmp files found or wrong name.\r\nRight name are (B001,B002...) !");
      default:
        return Warn("Error", "The first picture " +
                                 JoinPath(state_.PictureFolder, PictureFileName(1)) +
                                 " cannot be read:\r\n" + scan.reason + "\r\nNothing was written.");
    }
  }
  std::uintmax_t firstSize = 0;
  try {
    firstSize = files_.FileSize(state_.PictureFiles[1]);
  } catch (const FileOperationError& error) {
    return Warn("Error", "The first picture " + error.Path() + " cannot be read:\r\n" +
                             error.Reason() + "\r\nNothing was written.");
  }
  if (firstSize != kExpectedPictureSize)
    return Warn("Laufzeitfehler", "Wrong .bmp format, Image to large !");
  if (scan.found > kMaxVideoLength)
    return Warn("Error", "Too much pictures in folder!\r\nOnly 299 picture can be used.");
  for (int p = 1; p <= scan.found + 1; ++p)
    state_.BrakeValues[p] = state_.BankFileHeader[kBrakeValueEntry];
  state_.PictureCount = static_cast<int16_t>(scan.found);
  return true;
}

void Run::StartPlayingTimes() {
  state_.UncompressedSeconds = PlayingSeconds(state_.PictureCount, state_.FramesPerSecond());
  if (state_.PictureCount < state_.Settings.PictureCapacity) {
    state_.Settings.VideoSeconds = PlayingSeconds(state_.PictureCount, FrameRateOfBrakeValue());
    ShowVideoSeconds(state_.Settings.VideoSeconds);
  }
}

void Run::FitToCapacity() {
  int16_t capacity = state_.Settings.PictureCapacity;
  if (state_.PictureCount > capacity) {
    Warn("Warning", CapacityWarningText(capacity, state_.PictureCount));
    state_.PictureCount = capacity;
    state_.Settings.VideoSeconds = PlayingSeconds(capacity, FrameRateOfBrakeValue());
    ShowVideoSeconds(state_.Settings.VideoSeconds);
  } else {
    ShowVideoSeconds(state_.UncompressedSeconds);
  }
}

bool Run::WriteFiles() {
  VideoPictures video{state_.PictureFolder, state_.CountName, state_.PictureCount,
                      state_.PictureFiles, state_.BrakeValues};
  VideoWriteResult written =
      WriteVideoFiles(files_, video, state_.BankFileHeader, state_.PictureBytes);
  if (written.rejectedPicture != 0) return Warn("Error", "Wrong .bmp format!");
  if (window_.IsChecked(CheckBox::CheckvPlay))
    WritePlayerFile(files_, state_.PictureFolder, state_.PlayerImage);
  if (window_.IsChecked(CheckBox::CheckStartBas))
    WriteStartProgram(files_, state_.PictureFolder, state_.CountName, written.bankFiles);
  return true;
}

}  // namespace

std::string CapacityWarningText(int capacity, int count) {
  return "Only " + std::to_string(capacity) + " from new kompressed " + std::to_string(count) +
         " .bmp files are used !";
}

RunOutcome Eingabe_Click(ProgramState& state, WindowPort& window, FileSystem& files) {
  return Run(state, window, files).Execute();
}

}  // namespace morvex
