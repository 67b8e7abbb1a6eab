#include "settings/PlaybackSettings.h"

#include <cmath>

namespace morvex {

int16_t PlayingSeconds(int count, int framesPerSecond) {
  if (framesPerSecond == 0) return 0;
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int16_t>(
      std::nearbyint(static_cast<double>(count) / static_cast<double>(framesPerSecond)));
}

int FrameRateOfBrakeValue(const PlaybackSettings& settings, int brakeValue) {
  if (brakeValue == settings.BrakeValue4Fps) return 4;
  if (brakeValue == settings.BrakeValue5Fps) return 5;
  if (brakeValue == settings.BrakeValue6Fps) return 6;
  if (brakeValue == settings.BrakeValue8Fps) return 8;
  return 0;
}

int BrakeValueOfFrameRate(const PlaybackSettings& settings, int framesPerSecond) {
  switch (framesPerSecond) {
    case 4:
      return settings.BrakeValue4Fps;
    case 5:
      return settings.BrakeValue5Fps;
    case 6:
      return settings.BrakeValue6Fps;
    case 8:
      return settings.BrakeValue8Fps;
  }
  return 0;
}

}  // namespace morvex
