#pragma once

#include <array>
#include <cstdint>

namespace morvex {

// The 16 bytes in front of every file that the PC-1600 loads with BLOAD.
using FileHeader = std::array<uint8_t, 16>;

constexpr uint8_t kMachineCodeFile = 0x10;
constexpr uint8_t kBasicProgramFile = 0x21;
constexpr uint16_t kNoStartAddress = 0xFFFF;

FileHeader MakeFileHeader(uint8_t fileKind, uint16_t dataLength, uint16_t loadAddress, uint8_t bank,
                          uint16_t startAddress);

// BankFileHeader: entries 1 to 16 are the file header of the bank file being written, 17 the
// 0x00 pad byte behind it, 18 the frame rate's BrakeValue, 19 the picture count, 20 the frames
// per second, 21 the video length in seconds. Entry 0 is not used.
using BankFileHeaderEntries = std::array<uint8_t, 22>;

constexpr int kPadEntry = 17;
constexpr int kBrakeValueEntry = 18;
constexpr int kPictureCountEntry = 19;
constexpr int kFramesPerSecondEntry = 20;
constexpr int kVideoSecondsEntry = 21;

}  // namespace morvex
