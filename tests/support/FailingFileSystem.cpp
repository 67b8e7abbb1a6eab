#include "support/FailingFileSystem.h"

#include "support/Pictures.h"

namespace morvex::testing {

void FailingFileSystem::Count(const std::string& operation, const std::string& path) {
  if (onOperation) onOperation(operation);
  if (++operations == failAt) throw FileOperationError(operation, path, "injected failure");
}

ReadAttempt FailingFileSystem::TryReadFile(const std::string& path, std::size_t maxBytes) {
  try {
    Count("read", path);
  } catch (const FileOperationError& error) {
    return {ProbeOutcome::Unreadable, error.Reason(), 0, {}};
  }
  return RealFileSystem::TryReadFile(path, maxBytes);
}

std::uintmax_t FailingFileSystem::FileSize(const std::string& path) {
  Count("read the size of", path);
  return RealFileSystem::FileSize(path);
}

std::vector<uint8_t> FailingFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
  Count("read", path);
  return RealFileSystem::ReadFile(path, maxBytes);
}

void FailingFileSystem::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  Count("write", path);
  RealFileSystem::WriteFile(path, bytes);
}

void FailingFileSystem::WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  Count("create", path);
  if (++copies == shortCopyAt) bytes = bytes.first(bytes.size() / 2);
  RealFileSystem::WriteNewFile(path, bytes);
}

void FailingFileSystem::MakeFolder(const std::string& path) {
  Count("make the folder", path);
  RealFileSystem::MakeFolder(path);
}

void FailingFileSystem::CopyFile(const std::string& from, const std::string& to) {
  Count("copy " + from + " to", to);
  if (++copies == shortCopyAt) {
    std::vector<uint8_t> bytes = ReadBytes(from);
    bytes.resize(bytes.size() / 2);
    WriteBytes(to, bytes);
    return;
  }
  RealFileSystem::CopyFile(from, to);
}

void FailingFileSystem::DeleteFile(const std::string& path) {
  Count("delete", path);
  RealFileSystem::DeleteFile(path);
}

void FailingFileSystem::RenameFile(const std::string& from, const std::string& to) {
  Count("rename " + from + " to", to);
  RealFileSystem::RenameFile(from, to);
}

void FailingFileSystem::RemoveFolder(const std::string& path) {
  Count("remove the folder", path);
  RealFileSystem::RemoveFolder(path);
}

}  // namespace morvex::testing
