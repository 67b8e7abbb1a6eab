#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Why a file of this kind is not read as a file; empty for a regular file.
std::string NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// An open regular file, or why there is none. The kind is checked before the opening, and the
// opening does not wait (O_NONBLOCK), so a FIFO put in place in between cannot block the program;
// the kind is checked once more on what was opened.
struct OpenedFile {
  ProbeOutcome outcome = ProbeOutcome::Unreadable;
  std::string reason;
  std::uintmax_t size = 0;
  int fd = -1;
};

OpenedFile OpenRegularFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0)
      return {ProbeOutcome::Unreadable, "it is a link to a file that does not exist"};
    std::string folder = fs::path(path).parent_path().string();
    if (error == ENOENT && !folder.empty() && !IsFolder(folder))
      return {ProbeOutcome::PathNotFound, SystemReason(error)};
    if (error == ENOENT) return {ProbeOutcome::FileNotFound, SystemReason(error)};
    return {ProbeOutcome::Unreadable, SystemReason(error)};
  }
  if (std::string reason = NotRegularReason(info.st_mode); !reason.empty())
    return {ProbeOutcome::Unreadable, reason};
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {ProbeOutcome::Unreadable, SystemReason(errno)};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::string reason = NotRegularReason(info.st_mode);
    ::close(fd);
    return {ProbeOutcome::Unreadable, reason.empty() ? "it is not a regular file" : reason};
  }
  return {ProbeOutcome::Readable, {}, static_cast<std::uintmax_t>(info.st_size), fd};
}

// Reads up to `maxBytes` from the start; returns the error number of a failed read, else 0.
int ReadUpTo(int fd, std::size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.resize(maxBytes);
  std::size_t filled = 0;
  while (filled < maxBytes) {
    ssize_t got = ::read(fd, bytes.data() + filled, maxBytes - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return 0;
}

// Writes all of `bytes`; returns the error number of a failed write, else 0.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    written += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace

ReadAttempt FileSystem::TryReadFile(const std::string& path, std::size_t maxBytes) {
  ProbeResult probe = ProbeFile(path);
  if (probe.outcome != ProbeOutcome::Readable && probe.reason != "the file is empty")
    return {probe.outcome, probe.reason, 0, {}};
  try {
    ReadAttempt attempt{ProbeOutcome::Readable, {}, FileSize(path), {}};
    attempt.bytes = ReadFile(path, maxBytes);
    return attempt;
  } catch (const FileOperationError& error) {
    return {ProbeOutcome::Unreadable, error.Reason(), 0, {}};
  }
}

void FileSystem::WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (Exists(path))
    throw FileOperationError("create", path, "a file of that name is already there");
  WriteFile(path, bytes);
}

bool FileSystem::TryHardLink(const std::string&, const std::string&) {
  return false;
}

void FileSystem::RemoveFolder(const std::string& path) {
  throw FileOperationError("remove the folder", path, "this file system cannot remove folders");
}

ProbeResult RealFileSystem::ProbeFile(const std::string& path) {
  OpenedFile opened = OpenRegularFile(path);
  if (opened.outcome != ProbeOutcome::Readable) return {opened.outcome, opened.reason};
  Descriptor file(opened.fd);
  char first = 0;
  ssize_t got = ::read(file.Get(), &first, 1);
  if (got < 0) return {ProbeOutcome::Unreadable, SystemReason(errno)};
  if (got == 0) return {ProbeOutcome::Unreadable, "the file is empty"};
  return {ProbeOutcome::Readable, {}};
}

ReadAttempt RealFileSystem::TryReadFile(const std::string& path, std::size_t maxBytes) {
  OpenedFile opened = OpenRegularFile(path);
  if (opened.outcome != ProbeOutcome::Readable) return {opened.outcome, opened.reason, 0, {}};
  Descriptor file(opened.fd);
  ReadAttempt attempt{ProbeOutcome::Readable, {}, opened.size, {}};
  // The size is known, so one read of it serves; the bytes and the size stay consistent even
  // when the file grows meanwhile.
  if (int error =
          ReadUpTo(file.Get(), std::min<std::uintmax_t>(maxBytes, opened.size), attempt.bytes))
    return {ProbeOutcome::Unreadable, SystemReason(error), 0, {}};
  return attempt;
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
  OpenedFile opened = OpenRegularFile(path);
  if (opened.outcome != ProbeOutcome::Readable)
    throw FileOperationError("read", path, opened.reason);
  Descriptor file(opened.fd);
  std::vector<uint8_t> bytes;
  // One byte beyond the size shows a file that grew; nothing more is allocated.
  if (int error = ReadUpTo(file.Get(), std::min<std::uintmax_t>(maxBytes, opened.size + 1), bytes))
    Fail("read", path, error);
  return bytes;
}

// The new content goes to a temporary file beside the target and is renamed over it only when
// it is complete: a full disk or a failed write leaves the older file as it was, never half of
// the new one.
void RealFileSystem::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temporary = path + ".part-XXXXXX";
  Descriptor file(::mkstemp(temporary.data()));
  if (file.Get() < 0) Fail("create", path, errno);
  auto failWith = [&](const std::string& operation, int error) {
    ::unlink(temporary.c_str());
    Fail(operation, path, error);
  };
  if (::fchmod(file.Get(), 0644) != 0) failWith("create", errno);
  if (int error = WriteAll(file.Get(), bytes)) failWith("write", error);
  if (file.Close() != 0) failWith("write", errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) failWith("create", errno);
}

// Exclusive creation: a file of that name, however it came there, is never replaced. A failed
// write removes what it began, so no half file is left under the name.
void RealFileSystem::WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (file.Get() < 0) Fail("create", path, errno);
  auto failWith = [&](const std::string& operation, int error) {
    ::unlink(path.c_str());
    Fail(operation, path, error);
  };
  if (int error = WriteAll(file.Get(), bytes)) failWith("write", error);
  if (file.Close() != 0) failWith("write", errno);
}

// The link is made first and its file looked at afterwards, through the new name: a symbolic
// link is linked as itself (no AT_SYMLINK_FOLLOW) and shows as one, and a file that already had
// another name shows more than two.
bool RealFileSystem::TryHardLink(const std::string& from, const std::string& to) {
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return false;
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 2) return true;
  ::unlink(to.c_str());
  return false;
}

void RealFileSystem::MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) Fail("make the folder", path, errno);
}

// Opens each file once and lets the kernel move the bytes: a backup of 299 pictures costs little
// more than the pictures' own reading.
void RealFileSystem::CopyFile(const std::string& from, const std::string& to) {
  const std::string operation = "copy " + from + " to";
  OpenedFile source = OpenRegularFile(from);
  if (source.outcome != ProbeOutcome::Readable)
    throw FileOperationError(operation, to, source.reason);
  Descriptor in(source.fd);
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.Get() < 0) Fail(operation, to, errno);
  std::vector<uint8_t> buffer;
  for (std::uintmax_t copied = 0;;) {
    ssize_t moved = ::sendfile(out.Get(), in.Get(), nullptr, 1 << 20);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && (errno == EINVAL || errno == ENOSYS)) {
      // no sendfile between these two: read and write
      if (int error = ReadUpTo(in.Get(), source.size + 1, buffer)) Fail(operation, to, error);
      if (int error = WriteAll(out.Get(), buffer)) Fail(operation, to, error);
      break;
    }
    if (moved < 0) Fail(operation, to, errno);
    copied += static_cast<std::uintmax_t>(moved);
    if (moved == 0 || copied == source.size) break;
  }
  if (out.Close() != 0) Fail(operation, to, errno);
}

void RealFileSystem::DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) Fail("delete", path, errno);
}

void RealFileSystem::RemoveFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) Fail("remove the folder", path, errno);
}

void RealFileSystem::RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("rename " + from + " to", to, errno);
}

}  // namespace morvex
