#pragma once

#include <string>

#include "conversion/ProgramState.h"
#include "platform/FileSystem.h"
#include "platform/WindowPort.h"

namespace morvex {

enum class RunOutcome {
  Ready,  // ended with the "Ready" box
  Ended,  // ended with a refusal, a rejected picture or a failed file operation
};

// The warning that only the first `capacity` of `count` pictures go into the video; the same
// words whether or not the compression ran.
std::string CapacityWarningText(int capacity, int count);

// One press of Start: from the video name to the written files and the closing message box.
RunOutcome Eingabe_Click(ProgramState& state, WindowPort& window, FileSystem& files);

}  // namespace morvex
