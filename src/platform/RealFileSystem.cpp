#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace morvex {

namespace fs = std::filesystem;

FileOperationError::FileOperationError(std::string operation, std::string path, std::string reason)
    : std::runtime_error(operation + " " + path + ": " + reason),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace {

std::string SystemReason(int error) {
  return std::strerror(error);
}

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int error) {
  throw FileOperationError(operation, path, SystemReason(error));
}

void ThrowIfFailed(const std::error_code& error, const std::string& operation,
                   const std::string& path) {
  if (error) throw FileOperationError(operation, path, error.message());
}

// Closes the descriptor when it goes out of scope, for the paths that throw.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and tells whether the close itself succeeded (a full disk can show up here).
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ProbeResult RealFileSystem::ProbeFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    int error = errno;
    std::string folder = fs::path(path).parent_path().string();
    if (error == ENOENT && !folder.empty() && !IsFolder(folder))
      return {ProbeOutcome::PathNotFound, SystemReason(error)};
    if (error == ENOENT) return {ProbeOutcome::FileNotFound, SystemReason(error)};
    return {ProbeOutcome::Unreadable, SystemReason(error)};
  }
  if (S_ISDIR(info.st_mode)) return {ProbeOutcome::Unreadable, "it is a folder, not a file"};
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return {ProbeOutcome::Unreadable, SystemReason(errno)};
  char first = 0;
  ssize_t got = ::read(file.Get(), &first, 1);
  if (got < 0) return {ProbeOutcome::Unreadable, SystemReason(errno)};
  if (got == 0) return {ProbeOutcome::Unreadable, "the file is empty"};
  return {ProbeOutcome::Readable, {}};
}

bool RealFileSystem::Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> RealFileSystem::ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

std::uintmax_t RealFileSystem::FileSize(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  ThrowIfFailed(error, "read the size of", path);
  return size;
}

std::vector<uint8_t> RealFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) Fail("open", path, errno);
  std::vector<uint8_t> bytes(maxBytes);
  std::size_t filled = 0;
  while (filled < maxBytes) {
    ssize_t got = ::read(file.Get(), bytes.data() + filled, maxBytes - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("read", path, errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

void RealFileSystem::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  // O_TRUNC: an older, longer file of the same name keeps no bytes behind the new content.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.Get() < 0) Fail("create", path, errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t put = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("write", path, errno);
    written += static_cast<std::size_t>(put);
  }
  if (file.Close() != 0) Fail("write", path, errno);
}

void RealFileSystem::MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) Fail("make the folder", path, errno);
}

void RealFileSystem::CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  ThrowIfFailed(error, "copy " + from + " to", to);
}

void RealFileSystem::DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) Fail("delete", path, errno);
}

void RealFileSystem::RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("rename " + from + " to", to, errno);
}

}  // namespace morvex
