// Writes a small sample clip, B001.bmp to B<count>.bmp: a ball bouncing over a ground line,
// with still moments where it rests, for trying the converter and the preview.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "conversion/PictureScan.h"
#include "support/Pictures.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: morvex_sample_clip FOLDER [COUNT]\n";
    return 2;
  }
  std::filesystem::path folder = argv[1];
  int count = argc > 2 ? std::atoi(argv[2]) : 60;
  std::filesystem::create_directories(folder);
  for (int n = 1; n <= count; ++n) {
    int t = std::min(n, count * 3 / 4);  // the ball rests for the last quarter
    double x = 8 + (140.0 * t) / (count * 3 / 4);
    double y = 24 - 20 * std::abs(std::sin(t * 0.35));
    auto picture = morvex::testing::MakeBitmap([&](int px, int py) {
      double dx = px - x, dy = py - y;
      return py == 30 || dx * dx + dy * dy <= 12;
    });
    morvex::testing::WriteBytes(folder / morvex::PictureFileName(n), picture);
  }
  return 0;
}
