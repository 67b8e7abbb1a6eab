#pragma once

#include <string>

#include "pc1600/BankFile.h"
#include "platform/FileSystem.h"

namespace morvex {

constexpr int kMaxScannedPictures = 300;

struct ScanResult {
  int found = 0;
  // How the attempt after the last picture found ended; Readable when the table was full.
  ProbeOutcome endedBy = ProbeOutcome::Readable;
  std::string reason;
};

// "B007.bmp" for picture 7.
std::string PictureFileName(int number);

// Finds B001.bmp, B002.bmp, ... in the folder, in any spelling of their case (the exact one
// first), and stores the path of each in `pictureFiles` until the first that cannot be opened
// and read, or until 300 were found.
ScanResult ScanPictures(FileSystem& files, const std::string& folder,
                        PictureFileTable& pictureFiles);

}  // namespace morvex
