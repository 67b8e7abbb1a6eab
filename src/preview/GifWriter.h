#pragma once

#include <string>

#include "pc1600/VideoPlayback.h"

namespace morvex {

// Writes the screens of a played video as an animated GIF that loops: each screen for its real
// display time, every dot drawn large, in the colours of the PC-1600's display. Throws
// std::runtime_error naming the file when it cannot be written.
void WriteGif(const std::string& path, const PlayedVideo& video);

}  // namespace morvex
