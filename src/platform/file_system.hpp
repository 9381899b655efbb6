#pragma once
// The files the programs read and write, behind one interface: the real one
// works on the data directories below a base directory (the current directory
// in a program run), the in-memory one (memory_files.hpp) serves the tests.
//
// Paths are relative to the base directory, "zetodata/ABC", and are the
// paths the messages show. The naming rules (prefixes, letter case, plain
// names) are the text files' (text_file.hpp); a file system only stores.
//
// Operations that can fail return false and set `reason` to why ("Permission
// denied"); the caller words the message.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A regular file opened for reading and writing.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // The whole content from the start.
  virtual bool ReadAll(std::string& content, std::string& reason) = 0;
  // Empties the file; the next Append writes at its start.
  virtual bool Truncate(std::string& reason) = 0;
  virtual bool Append(std::string_view text, std::string& reason) = 0;
};

// The new content of a file, written whole before it takes the place of the
// old: until Commit the file it replaces stays as it was. A replacement that
// goes without Commit leaves nothing behind.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  virtual bool Append(std::string_view text, std::string& reason) = 0;
  // Puts the content in place of the file (creating it when missing).
  virtual bool Commit(std::string& reason) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool IsDirectory(const std::string& directory) = 0;
  // The names of the entries of `directory`, in no particular order; none
  // when it cannot be listed.
  virtual std::vector<std::string> Names(const std::string& directory) = 0;
  // Opens the regular file at `path`, creating it empty when it is missing;
  // null (with the reason) when it cannot, or when `path` is no regular file.
  virtual std::unique_ptr<OpenFile> Open(const std::string& path, std::string& reason) = 0;
  // Starts the new content of the file at `path`; null (with the reason)
  // when it cannot be started.
  virtual std::unique_ptr<FileReplacement> Replace(const std::string& path,
                                                   std::string& reason) = 0;
};

// The data directories below `baseDirectory` on disk ("" for the current
// directory). A replacement is written as a hidden file beside its target
// (".NAME.part.<pid>", longer than any 8-character name a user types,
// created exclusively), synced and renamed over the target at Commit; it is
// removed when it goes uncommitted, and also when the program is ended by
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGXFSZ while it is written.
class DiskFiles final : public FileSystem {
 public:
  explicit DiskFiles(std::string baseDirectory = "") : base_(std::move(baseDirectory)) {}
  bool IsDirectory(const std::string& directory) override;
  std::vector<std::string> Names(const std::string& directory) override;
  std::unique_ptr<OpenFile> Open(const std::string& path, std::string& reason) override;
  std::unique_ptr<FileReplacement> Replace(const std::string& path, std::string& reason) override;

 private:
  std::string OnDisk(const std::string& path) const;
  std::string base_;
};

}  // namespace platform
