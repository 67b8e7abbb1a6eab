#pragma once

#include <cstdint>

namespace morvex {

// How the video plays and how much of it fits into the PC-1600. The frame rate and its
// BrakeValue live in BankFileHeader entries 20 and 18 (see ProgramState), not here.
struct PlaybackSettings {
  int16_t BrakeValue4Fps = 0;
  int16_t BrakeValue5Fps = 0;
  int16_t BrakeValue6Fps = 0;
  int16_t BrakeValue8Fps = 0;
  int16_t Slot1Capacity = 0;
  int16_t Slot2Capacity = 0;
  int16_t PictureCapacity = 0;
  int16_t CapacitySeconds = 0;
  int16_t VideoSeconds = 0;
  int16_t SimilarityThreshold = 0;
};

// A count of pictures played at `framesPerSecond`, in whole seconds: halves go to the even
// neighbour (18 pictures at 4 per second give 4, 45 at 6 give 8).
int16_t PlayingSeconds(int count, int framesPerSecond);

// The frame rate that belongs to a BrakeValue (33 -> 4, 27 -> 5, 23 -> 6, 17 -> 8), or 0 when the
// value is none of the four.
int FrameRateOfBrakeValue(const PlaybackSettings& settings, int brakeValue);
// The BrakeValue of a frame rate (4 -> 33, 5 -> 27, 6 -> 23, 8 -> 17), or 0 for another rate.
int BrakeValueOfFrameRate(const PlaybackSettings& settings, int framesPerSecond);

}  // namespace morvex
