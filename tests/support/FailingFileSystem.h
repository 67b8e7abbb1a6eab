#pragma once

#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace morvex::testing {

// The real file system, but the `failAt`-th operation that can fail does fail (0: none does),
// and the `shortCopyAt`-th copy (by CopyFile or WriteNewFile) reports success after writing only
// part of the file.
class FailingFileSystem : public RealFileSystem {
 public:
  ReadAttempt TryReadFile(const std::string& path, std::size_t maxBytes) override;
  std::uintmax_t FileSize(const std::string& path) override;
  std::vector<uint8_t> ReadFile(const std::string& path, std::size_t maxBytes) override;
  void WriteFile(const std::string& path, std::span<const uint8_t> bytes) override;
  void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) override;
  void MakeFolder(const std::string& path) override;
  void CopyFile(const std::string& from, const std::string& to) override;
  void DeleteFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void RemoveFolder(const std::string& path) override;

  int failAt = 0;
  // Told the name of every operation that can fail, before it is counted.
  std::function<void(const std::string& operation)> onOperation;
  int shortCopyAt = 0;
  int operations = 0;
  int copies = 0;

 private:
  void Count(const std::string& operation, const std::string& path);
};

}  // namespace morvex::testing
