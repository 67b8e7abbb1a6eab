// Makes the README's pictures of an imported frame: a shaded test scene as a film frame, and the
// same frame as the PC-1600 shows it after each way to one bit.
#include <cmath>
#include <iostream>
#include <string>

#include "import/FilmImport.h"
#include "support/FilmWriter.h"

namespace {

// As wide as the display's shape, so that the whole scene shows.
constexpr int kWidth = 780;
constexpr int kHeight = 160;

// A sky that darkens upwards, a lit ball, a dark hill and a black post.
uint8_t Scene(int, int x, int y) {
  double v = 235 - 120.0 * (kHeight - y) / kHeight;
  double hill = 125 + 18 * std::sin(x / 70.0);
  if (y > hill) v = 60 + 20 * std::sin(x / 13.0);
  double dx = x - 230, dy = y - 75, r = 62;
  if (dx * dx + dy * dy < r * r) {
    double dz = std::sqrt(r * r - dx * dx - dy * dy);
    double light = (-0.5 * dx - 0.6 * dy + 0.62 * dz) / r;
    v = 20 + 220 * std::max(0.0, light);
  }
  if (x > 560 && x < 575 && y > 30 && y < 140) v = 0;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

void WriteDots(const std::string& path, const morvex::DotPicture& dots) {
  constexpr int kScale = 4;
  morvex::testing::WriteFilm(path, "png", 156 * kScale, 32 * kScale, 1, 1, [&](int, int x, int y) {
    bool set = dots[(y / kScale) * 156 + x / kScale];
    bool gap = x % kScale == kScale - 1 || y % kScale == kScale - 1;
    return static_cast<uint8_t>(set && !gap ? 40 : 200);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: morvex_dither_gallery FOLDER\n";
    return 2;
  }
  std::string folder = argv[1];
  std::string scene = folder + "/import-source.png";
  morvex::testing::WriteFilm(scene, "png", kWidth, kHeight, 1, 1, Scene);
  const std::pair<const char*, morvex::DitherMode> modes[] = {
      {"threshold", morvex::DitherMode::Threshold},
      {"ordered", morvex::DitherMode::Ordered},
      {"floyd-steinberg", morvex::DitherMode::FloydSteinberg},
      {"atkinson", morvex::DitherMode::Atkinson}};
  for (auto [name, mode] : modes) {
    morvex::ImportOptions options;
    options.dither = mode;
    WriteDots(folder + "/import-" + name + ".png", morvex::ImportStill(scene, 0, options));
  }
  return 0;
}
