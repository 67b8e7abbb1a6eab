#pragma once

#include <cstdint>
#include <string>

#include "pc1600/BankFile.h"
#include "pc1600/FileHeader.h"
#include "pc1600/PictureFile.h"
#include "pc1600/PlayerImage.h"
#include "settings/PlaybackSettings.h"

namespace morvex {

// All state of the program. The main window (or the command line) owns one; the settings
// handlers and the conversion run read and write it. Tables keep their contents between runs.
struct ProgramState {
  PlaybackSettings Settings;
  BankFileHeaderEntries BankFileHeader{};
  std::string PictureFolder;
  std::string CountName;
  PictureFileTable PictureFiles;
  BrakeValueTable BrakeValues{};
  int16_t PictureCount = 0;
  int16_t UncompressedSeconds = 0;
  PictureBytesBuffer PictureBytes{};
  PlayerImageBytes PlayerImage{};

  uint8_t FramesPerSecond() const { return BankFileHeader[kFramesPerSecondEntry]; }
};

}  // namespace morvex
