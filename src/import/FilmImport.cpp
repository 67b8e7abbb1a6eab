#include "import/FilmImport.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "conversion/PictureScan.h"
#include "platform/FileSystem.h"

namespace morvex {

namespace fs = std::filesystem;

namespace {

// B001.bmp in any case of its letters.
bool IsPictureName(const std::string& name) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return name.size() == 8 && lower(name[0]) == 'b' && digit(name[1]) && digit(name[2]) &&
         digit(name[3]) && name[4] == '.' && lower(name[5]) == 'b' && lower(name[6]) == 'm' &&
         lower(name[7]) == 'p';
}

std::vector<fs::path> PicturesIn(const fs::path& folder) {
  std::vector<fs::path> pictures;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (IsPictureName(it->path().filename().string())) pictures.push_back(it->path());
  return pictures;
}

void CheckOptions(const ImportOptions& options) {
  int rate = options.framesPerSecond;
  if (rate != 4 && rate != 5 && rate != 6 && rate != 8)
    throw ImportError("the frame rate must be 4, 5, 6 or 8 pictures per second");
  if (options.startSeconds < 0 || options.durationSeconds < 0)
    throw ImportError("start and duration cannot be negative");
}

[[noreturn]] void FailOn(const fs::path& path, const std::string& what,
                         const std::error_code& error) {
  throw ImportError("cannot " + what + " " + path.string() + ": " + error.message());
}

// The hidden folder the pictures are made in; removed with what it holds when the import ends.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& folder)
      : path_(folder / (".morvex-import-" + std::to_string(::getpid()))) {
    std::error_code error;
    fs::remove_all(path_, error);
    if (!fs::create_directory(path_, error)) FailOn(path_, "make the folder", error);
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void MoveIntoPlace(const fs::path& work, const fs::path& folder, int pictures, bool overwrite) {
  std::error_code error;
  if (overwrite)
    for (const fs::path& old : PicturesIn(folder))
      if (!fs::remove(old, error) && error) FailOn(old, "remove the old picture", error);
  for (int n = 1; n <= pictures; ++n) {
    fs::rename(work / PictureFileName(n), folder / PictureFileName(n), error);
    if (error) FailOn(folder / PictureFileName(n), "move the new picture to", error);
  }
}

}  // namespace

ImportSummary ImportFilm(const std::string& input, const std::string& folder,
                         const ImportOptions& options, const ImportProgress& progress) {
  CheckOptions(options);
  FilmDecoder film(input);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) FailOn(folder, "make the folder", error);
  if (!options.overwrite && !PicturesIn(folder).empty())
    throw ImportError(folder +
                      ": the folder already holds pictures; choose another folder or "
                      "allow them to be overwritten");

  WorkFolder work(folder);
  RealFileSystem files;
  ImportSummary summary;
  bool more = false;
  film.Sample(options.startSeconds, options.durationSeconds, options.framesPerSecond,
              kMaxImportedPictures + 1, options.fit, [&](const GreyPicture& grey) {
                if (summary.pictures == kMaxImportedPictures) {
                  more = true;  // one beyond the limit only tells that the film goes on
                  return false;
                }
                std::string path = (work.Path() / PictureFileName(summary.pictures + 1)).string();
                try {
                  files.WriteFile(path, MakePictureFile(ToDots(grey, options)));
                } catch (const FileOperationError& failure) {
                  throw ImportError("cannot write " + failure.Path() + ": " + failure.Reason());
                }
                ++summary.pictures;
                if (progress && !progress(summary.pictures)) summary.cancelled = true;
                return !summary.cancelled;
              });
  if (summary.cancelled) return {0, 0, false, true};
  if (summary.pictures == 0)
    throw ImportError(input + ": the film has no pictures from the chosen start on");
  MoveIntoPlace(work.Path(), folder, summary.pictures, options.overwrite);
  summary.cutAt299 = more;
  summary.seconds = static_cast<double>(summary.pictures) / options.framesPerSecond;
  return summary;
}

DotPicture ImportStill(const std::string& input, double atSeconds, const ImportOptions& options) {
  FilmDecoder film(input);
  GreyPicture still;
  still.fill(255);
  film.Sample(atSeconds, 0, options.framesPerSecond, 1, options.fit, [&](const GreyPicture& grey) {
    still = grey;
    return false;
  });
  return ToDots(still, options);
}

std::string MemoryReport(int pictures, int framesPerSecond) {
  struct Memory {
    int pictures;
    const char* needs;
  };
  static const Memory kMemories[] = {{18, "the PC-1600 without extension"},
                                     {31, "8 kb in Slot S1"},
                                     {45, "16 kb in Slot S1"},
                                     {70, "32 kb in Slot S1"},
                                     {120, "32 kb in Slot S1 and 32 kb in Slot S2"}};
  for (const Memory& memory : kMemories)
    if (pictures <= memory.pictures)
      return "Without compression the " + std::to_string(pictures) + " pictures fit " +
             memory.needs + " (" + std::to_string(memory.pictures) + " pictures).";
  return "Without compression the largest memory (32 kb in both slots) holds 120 pictures, " +
         std::to_string(120 / framesPerSecond) + " seconds at " + std::to_string(framesPerSecond) +
         " per second; the compression or a shorter clip makes the film fit.";
}

}  // namespace morvex
