#include "conversion/PictureScan.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace morvex {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The folder's names, read once, for the pictures whose exact spelling is not there.
class CaseInsensitiveLookup {
 public:
  CaseInsensitiveLookup(FileSystem& files, const std::string& folder)
      : files_(files), folder_(folder) {}

  std::optional<std::string> Find(const std::string& name) {
    if (!listed_) {
      names_ = files_.ListFolder(folder_);
      std::sort(names_.begin(), names_.end());
      listed_ = true;
    }
    for (const std::string& candidate : names_)
      if (EqualIgnoringCase(candidate, name)) return candidate;
    return std::nullopt;
  }

 private:
  FileSystem& files_;
  const std::string& folder_;
  bool listed_ = false;
  std::vector<std::string> names_;
};

}  // namespace

std::string PictureFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "B%03d.bmp", number);
  return name;
}

ScanResult ScanPictures(FileSystem& files, const std::string& folder,
                        PictureFileTable& pictureFiles) {
  if (folder.empty()) return {0, ProbeOutcome::PathNotFound, "no folder chosen"};
  CaseInsensitiveLookup otherSpellings(files, folder);
  for (int number = 1; number <= kMaxScannedPictures; ++number) {
    std::string path = JoinPath(folder, PictureFileName(number));
    ProbeResult probe = files.ProbeFile(path);
    if (probe.outcome == ProbeOutcome::FileNotFound) {
      if (std::optional<std::string> other = otherSpellings.Find(PictureFileName(number))) {
        path = JoinPath(folder, *other);
        probe = files.ProbeFile(path);
      }
    }
    if (probe.outcome != ProbeOutcome::Readable) return {number - 1, probe.outcome, probe.reason};
    pictureFiles[number] = path;
  }
  return {kMaxScannedPictures, ProbeOutcome::Readable, {}};
}

}  // namespace morvex
