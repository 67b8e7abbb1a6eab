#pragma once

#include "conversion/ProgramState.h"
#include "platform/FileSystem.h"
#include "platform/WindowPort.h"

namespace morvex {

enum class RunOutcome {
  Ready,  // ended with the "Ready" box
  Ended,  // ended with a refusal, a rejected picture or a failed file operation
};

// One press of Start: from the video name to the written files and the closing message box.
RunOutcome Eingabe_Click(ProgramState& state, WindowPort& window, FileSystem& files);

}  // namespace morvex
