#pragma once

#include "conversion/ProgramState.h"
#include "platform/FileSystem.h"
#include "platform/WindowPort.h"

namespace morvex {

// Merges runs of nearly identical pictures. Returns true when it has already cut PictureCount
// to the capacity and set the video length itself.
bool CompressSimilarPictures(ProgramState& state, WindowPort& window, FileSystem& files);

}  // namespace morvex
