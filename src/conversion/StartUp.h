#pragma once

#include "conversion/ProgramState.h"
#include "platform/WindowPort.h"

namespace morvex {

// What the main window's loading does beyond its own controls: the fixed playback values, the
// PlayerImage, and the four lists with their default choices.
void StartUpProgramState(ProgramState& state, WindowPort& window);

}  // namespace morvex
