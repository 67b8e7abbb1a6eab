#include "pc1600/FileHeader.h"

namespace morvex {

namespace {
uint8_t Low(uint16_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}
uint8_t High(uint16_t value) {
  return static_cast<uint8_t>(value >> 8);
}
}  // namespace

FileHeader MakeFileHeader(uint8_t fileKind, uint16_t dataLength, uint16_t loadAddress, uint8_t bank,
                          uint16_t startAddress) {
  return {0xFF,
          0x10,
          0x00,
          0x00,
          fileKind,
          Low(dataLength),
          High(dataLength),
          0x00,
          Low(loadAddress),
          High(loadAddress),
          bank,
          Low(startAddress),
          High(startAddress),
          0x00,
          0x00,
          0x0F};
}

}  // namespace morvex
