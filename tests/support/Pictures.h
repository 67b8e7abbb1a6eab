#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace morvex::testing {

using PixelPredicate = std::function<bool(int x, int y)>;

// A 704-byte 1-bit 156 x 32 Windows bitmap whose set pixels are those of `isSet`.
std::vector<uint8_t> MakeBitmap(const PixelPredicate& isSet);

// A bitmap that carries `number` in the first 16 pixels of its top row, so that a ScreenImage
// tells which picture it came from.
std::vector<uint8_t> NumberedBitmap(int number);
// The number a ScreenImage of a NumberedBitmap carries.
int NumberInScreen(const uint8_t* screen);

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Writes B001.bmp to B<count>.bmp, each a NumberedBitmap.
void WriteNumberedPictures(const std::filesystem::path& folder, int count, int first = 1);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace morvex::testing
