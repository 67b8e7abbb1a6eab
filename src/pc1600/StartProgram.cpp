#include "pc1600/StartProgram.h"

#include <stdexcept>

#include "pc1600/FileHeader.h"
#include "pc1600/Windows1252.h"

namespace morvex {

namespace {

constexpr uint8_t kBloadToken[] = {0xF2, 0x90};
constexpr std::string_view kRamDisk = "S2:";
constexpr std::string_view kBankExtension = ".VID";
constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kEndOfLine = 0x0D;

void AppendText(std::vector<uint8_t>& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

void AppendLoadLine(std::vector<uint8_t>& bytes, std::string_view nameBytes, int bank) {
  bytes.push_back(0x00);                                         // line number, high byte
  bytes.push_back(static_cast<uint8_t>(bank + 1));               // line number, low byte
  bytes.push_back(static_cast<uint8_t>(nameBytes.size() + 13));  // bytes that follow
  bytes.insert(bytes.end(), std::begin(kBloadToken), std::end(kBloadToken));
  bytes.push_back(kQuote);
  AppendText(bytes, kRamDisk);
  AppendText(bytes, nameBytes);
  bytes.push_back(static_cast<uint8_t>('0' + bank));
  AppendText(bytes, kBankExtension);
  bytes.push_back(kQuote);
  bytes.push_back(kEndOfLine);
}

}  // namespace

std::vector<uint8_t> BuildStartProgram(std::string_view nameBytes, int bankFiles) {
  auto programLength = static_cast<uint16_t>((nameBytes.size() + 16) * bankFiles);
  FileHeader header = MakeFileHeader(kBasicProgramFile, programLength, 0x0000, 0, 0x0000);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int bank = 0; bank < bankFiles; ++bank) AppendLoadLine(bytes, nameBytes, bank);
  return bytes;
}

std::string StartProgramFileName(const std::string& countName) {
  return countName + ".BAS";
}

void WriteStartProgram(FileSystem& files, const std::string& folder, const std::string& countName,
                       int bankFiles) {
  std::optional<std::string> nameBytes = Windows1252Bytes(countName);
  if (!nameBytes) throw std::invalid_argument("video name without a Windows-1252 code");
  files.WriteFile(JoinPath(folder, StartProgramFileName(countName)),
                  BuildStartProgram(*nameBytes, bankFiles));
}

}  // namespace morvex
