#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvex {

// A file operation that failed; names the operation, the file and the system's reason.
class FileOperationError : public std::runtime_error {
 public:
  FileOperationError(std::string operation, std::string path, std::string reason);

  const std::string& Operation() const { return operation_; }
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }
  // What the failure left behind, for the user; empty when the caller has nothing to add.
  const std::string& Consequence() const { return consequence_; }
  void SetConsequence(std::string consequence) { consequence_ = std::move(consequence); }

 private:
  std::string operation_;
  std::string path_;
  std::string reason_;
  std::string consequence_;
};

// How an attempt to open and read a picture during the scan ended.
enum class ProbeOutcome { Readable, PathNotFound, FileNotFound, Unreadable };

struct ProbeResult {
  ProbeOutcome outcome;
  std::string reason;  // the system's words when the outcome is not Readable
};

// A file read in one opening: its first bytes and its whole size, or why it could not be read.
struct ReadAttempt {
  ProbeOutcome outcome = ProbeOutcome::Unreadable;
  std::string reason;          // when the outcome is not Readable
  std::uintmax_t size = 0;     // the file's length in bytes
  std::vector<uint8_t> bytes;  // its first bytes, at most the number asked for
};

// The file operations of a conversion. Paths are UTF-8 strings. Every operation but ProbeFile,
// TryReadFile, Exists and ListFolder throws FileOperationError when it fails. Only regular files
// are read; anything else (a folder, a FIFO, a device) is a file that cannot be read, and never
// makes a read wait.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the file, reads its first byte and closes it again; never throws.
  virtual ProbeResult ProbeFile(const std::string& path) = 0;
  // Reads the first `maxBytes` bytes and the size of a file in one opening; never throws. The
  // default asks ProbeFile, FileSize and ReadFile in turn.
  virtual ReadAttempt TryReadFile(const std::string& path, std::size_t maxBytes);
  virtual bool Exists(const std::string& path) = 0;
  // Names of the entries of a folder; empty when it cannot be listed.
  virtual std::vector<std::string> ListFolder(const std::string& folder) = 0;

  virtual std::uintmax_t FileSize(const std::string& path) = 0;
  // Reads the first `maxBytes` bytes (fewer when the file is shorter).
  virtual std::vector<uint8_t> ReadFile(const std::string& path, std::size_t maxBytes) = 0;
  // Replaces the file whole with `bytes`, in one write.
  virtual void WriteFile(const std::string& path, std::span<const uint8_t> bytes) = 0;
  // Makes a file that is not there yet with `bytes`; fails rather than replace a file. The
  // default asks Exists and WriteFile in turn.
  virtual void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes);
  // Gives the regular file `from`, which has no other name, the second name `to`, which must not
  // exist yet. Returns false and leaves nothing at `to` where that cannot be done: another device,
  // a file system without links, a symbolic link, a file with more names. Never throws. The
  // default cannot.
  virtual bool TryHardLink(const std::string& from, const std::string& to);
  virtual void MakeFolder(const std::string& path) = 0;
  // Copies a file; a file at `to` is replaced.
  virtual void CopyFile(const std::string& from, const std::string& to) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  // Removes an empty folder. The default cannot and throws.
  virtual void RemoveFolder(const std::string& path);
};

// The machine's own file system.
class RealFileSystem : public FileSystem {
 public:
  ProbeResult ProbeFile(const std::string& path) override;
  ReadAttempt TryReadFile(const std::string& path, std::size_t maxBytes) override;
  bool Exists(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;
  std::uintmax_t FileSize(const std::string& path) override;
  std::vector<uint8_t> ReadFile(const std::string& path, std::size_t maxBytes) override;
  void WriteFile(const std::string& path, std::span<const uint8_t> bytes) override;
  void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) override;
  bool TryHardLink(const std::string& from, const std::string& to) override;
  void MakeFolder(const std::string& path) override;
  void CopyFile(const std::string& from, const std::string& to) override;
  void DeleteFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void RemoveFolder(const std::string& path) override;
};

}  // namespace morvex

namespace morvex {

// Joins a folder and a file name with the platform's separator. The folder is used as it stands.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

}  // namespace morvex
