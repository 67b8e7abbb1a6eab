#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvex {

// The name of the video files from the text typed as the video name: the part before the first
// ".", at most 7 characters, a to z upper-cased, every other character kept.
std::string PrepareVideoName(std::string_view text);

// Why a prepared name cannot name files in the picture folder or on the PC-1600, or nothing when
// it can. `needsCharacters`: the start program needs a name of at least one character.
std::optional<std::string> VideoNameProblem(const std::string& countName, bool needsCharacters);

}  // namespace morvex
