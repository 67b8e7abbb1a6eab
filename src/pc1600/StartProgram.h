#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace morvex {

// The tokenised BASIC program: one line per bank file, BLOAD "S2:<name><digit>.VID".
// `nameBytes` holds the video name in the PC's single-byte code page.
std::vector<uint8_t> BuildStartProgram(std::string_view nameBytes, int bankFiles);

std::string StartProgramFileName(const std::string& countName);

// Writes <folder>/<countName>.BAS. The name must be representable in Windows-1252 (the run
// refuses other names before anything is written).
void WriteStartProgram(FileSystem& files, const std::string& folder, const std::string& countName,
                       int bankFiles);

}  // namespace morvex
