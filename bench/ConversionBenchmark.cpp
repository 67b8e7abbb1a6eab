// A 299-picture conversion next to the bare file work it cannot avoid: reading the 299 pictures
// and writing the same output bytes.
#include <benchmark/benchmark.h>

#include <fstream>

#include "conversion/ConversionRun.h"
#include "conversion/PictureScan.h"
#include "conversion/StartUp.h"
#include "import/FilmImport.h"
#include "pc1600/VideoPlayback.h"
#include "platform/HeadlessWindow.h"
#include "settings/SettingsHandlers.h"
#include "support/FilmWriter.h"
#include "support/Pictures.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 299;

struct Fixture {
  Fixture() { testing::WriteNumberedPictures(folder.Path(), kPictures); }
  testing::TempFolder folder;
};

Fixture& Pictures() {
  static Fixture fixture;
  return fixture;
}

RunOutcome ConvertOnce(const std::string& folder, bool compress) {
  ProgramState state;
  HeadlessWindow window;
  StartUpProgramState(state, window);
  SettingsHandlers handlers(state.Settings, state.BankFileHeader, window);
  handlers.Select(SelectionList::Combo2, 3);
  handlers.Select(SelectionList::Combo3, 1);
  state.PictureFolder = folder;
  window.videoName = "bench";
  window.SetChecked(CheckBox::CheckVKomp, compress);
  window.SetChecked(CheckBox::CheckvPlay, true);
  window.SetChecked(CheckBox::CheckStartBas, true);
  RealFileSystem files;
  return Eingabe_Click(state, window, files);
}

void BM_Convert299Pictures(benchmark::State& benchmarkState) {
  const std::string folder = Pictures().folder.String();
  for (auto _ : benchmarkState)
    if (ConvertOnce(folder, false) != RunOutcome::Ready) benchmarkState.SkipWithError("run failed");
}
BENCHMARK(BM_Convert299Pictures)->Unit(benchmark::kMillisecond);

// 299 pictures in still scenes of 5, each picture with a few dots of its own: the compression
// merges every scene into one picture, and the folder must be restored before each run.
void BM_Convert299PicturesCompressed(benchmark::State& benchmarkState) {
  testing::TempFolder pristine;
  for (int n = 1; n <= kPictures; ++n) {
    std::vector<uint8_t> picture = testing::NumberedBitmap(1000 + (n - 1) / 5);
    picture[100 + n % 50] ^= 0x01;
    testing::WriteBytes(pristine.Path() / PictureFileName(n), picture);
  }
  testing::TempFolder work;
  const fs::path folder = work.Path() / "clip";
  for (auto _ : benchmarkState) {
    benchmarkState.PauseTiming();
    fs::remove_all(folder);
    fs::remove_all(work.Path() / "clip_org");
    fs::copy(pristine.Path(), folder);
    benchmarkState.ResumeTiming();
    if (ConvertOnce(folder.string(), true) != RunOutcome::Ready)
      benchmarkState.SkipWithError("run failed");
  }
}
BENCHMARK(BM_Convert299PicturesCompressed)->Unit(benchmark::kMillisecond);

void BM_ReadPicturesAndWriteSameBytes(benchmark::State& benchmarkState) {
  const fs::path folder = Pictures().folder.Path();
  ConvertOnce(folder.string(), false);
  std::vector<std::pair<fs::path, std::vector<uint8_t>>> outputs;
  for (const char* name :
       {"BENCH0.VID", "BENCH1.VID", "BENCH2.VID", "BENCH3.VID", "VPLAYER.BIN", "BENCH.BAS"})
    outputs.emplace_back(folder / name, testing::ReadBytes(folder / name));
  for (auto _ : benchmarkState) {
    std::size_t total = 0;
    for (int n = 1; n <= kPictures; ++n) {
      total += testing::ReadBytes(folder / PictureFileName(n)).size();
    }
    for (const auto& [path, bytes] : outputs) testing::WriteBytes(path, bytes);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadPicturesAndWriteSameBytes)->Unit(benchmark::kMillisecond);

// Emulating the player through a whole 120-picture video (20 seconds on the PC-1600).
void BM_Play120Pictures(benchmark::State& benchmarkState) {
  const std::string folder = Pictures().folder.String();
  ConvertOnce(folder, false);
  PlayerImageBytes player{};
  BuildPlayerImage(player);
  RealFileSystem files;
  for (auto _ : benchmarkState) {
    PlayedVideo video = PlayVideo(files, folder, "BENCH", player);
    if (video.screens.size() != 120) benchmarkState.SkipWithError("wrong screen count");
  }
}
BENCHMARK(BM_Play120Pictures)->Unit(benchmark::kMillisecond);

// A 10-second 640 x 360 film at 24 frames per second, imported at 8 pictures per second.
void BM_Import10SecondFilm(benchmark::State& benchmarkState) {
  testing::TempFolder work;
  std::string film = (work.Path() / "film.mp4").string();
  testing::WriteFilm(film, "mpeg4", 640, 360, 240, 24, [](int f, int x, int y) {
    return static_cast<uint8_t>((x + 3 * f) % 256 ^ (y * 2));
  });
  ImportOptions options;
  options.framesPerSecond = 8;
  options.dither = DitherMode::FloydSteinberg;
  options.overwrite = true;
  std::string folder = (work.Path() / "pictures").string();
  for (auto _ : benchmarkState)
    if (ImportFilm(film, folder, options).pictures != 80)
      benchmarkState.SkipWithError("wrong count");
}
BENCHMARK(BM_Import10SecondFilm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvex

BENCHMARK_MAIN();
