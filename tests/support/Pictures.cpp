#include "support/Pictures.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "conversion/PictureScan.h"

namespace morvex::testing {

namespace {

void PutLittleEndian(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MakeBitmap(const PixelPredicate& isSet) {
  std::vector<uint8_t> bytes(704, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittleEndian(bytes, 2, 704, 4);
  PutLittleEndian(bytes, 10, 62, 4);
  PutLittleEndian(bytes, 14, 40, 4);
  PutLittleEndian(bytes, 18, 156, 4);
  PutLittleEndian(bytes, 22, 32, 4);
  PutLittleEndian(bytes, 26, 1, 2);
  PutLittleEndian(bytes, 28, 1, 2);
  PutLittleEndian(bytes, 34, 642, 4);
  PutLittleEndian(bytes, 58, 0x00FFFFFF, 4);  // palette: index 0 black, index 1 white
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 156; ++x)
      if (isSet(x, y)) bytes[62 + 20 * (31 - y) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bytes;
}

std::vector<uint8_t> NumberedBitmap(int number) {
  return MakeBitmap([number](int x, int y) {
    if (y == 0) return x < 16 && ((number >> x) & 1) != 0;
    // Below it, pseudo-random dots: two different numbers differ in nearly every byte.
    uint32_t h =
        static_cast<uint32_t>(number) * 2654435761u ^ static_cast<uint32_t>(x * 31 + y) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 1) != 0;
  });
}

int NumberInScreen(const uint8_t* screen) {
  int number = 0;
  for (int x = 0; x < 16; ++x)
    if (screen[x] & 0x01) number |= 1 << x;
  return number;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteNumberedPictures(const std::filesystem::path& folder, int count, int first) {
  for (int n = first; n < first + count; ++n) {
    WriteBytes(folder / PictureFileName(n), NumberedBitmap(n));
  }
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("morvex-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace morvex::testing
