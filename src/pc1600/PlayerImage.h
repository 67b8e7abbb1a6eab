#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

namespace morvex {

// VPLAYER.BIN: a 16-byte file header and 240 bytes of Z80 code loaded and started at 0xEEB1.
using PlayerImageBytes = std::array<uint8_t, 256>;

constexpr const char* kPlayerFileName = "VPLAYER.BIN";
constexpr uint16_t kPlayerAddress = 0xEEB1;

void BuildPlayerImage(PlayerImageBytes& playerImage);

void WritePlayerFile(FileSystem& files, const std::string& folder,
                     const PlayerImageBytes& playerImage);

}  // namespace morvex
