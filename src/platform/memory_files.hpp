#pragma once
// A file system held in memory, for tests: directories and files by their
// relative paths ("zetodata", "zetodata/ABC"). Writes can be made to fail
// after a number of bytes, as on a full disk.
#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"

namespace platform {

class MemoryFiles final : public FileSystem {
 public:
  // The directories named, empty.
  explicit MemoryFiles(std::span<const std::string_view> directories = {});

  void AddDirectory(const std::string& directory) { directories_.insert(directory); }
  void RemoveDirectory(const std::string& directory) { directories_.erase(directory); }
  // Sets the file's bytes as they stand.
  void SetFile(const std::string& path, std::string content) { files_[path] = std::move(content); }
  bool HasFile(const std::string& path) const { return files_.count(path) != 0; }
  // The file's bytes; empty when there is none.
  std::string Content(const std::string& path) const;
  // Every file's path, in byte order.
  std::vector<std::string> Paths() const;
  // From now on, writes fail once `bytes` more have been written ("File too
  // large"); the write that crosses the limit writes the part that fits.
  void FailWritesAfter(std::size_t bytes) { writeBudget_ = bytes; }
  // Replacements begun and not yet committed or given up.
  int PendingReplacements() const { return pending_; }

  bool IsDirectory(const std::string& directory) override;
  std::vector<std::string> Names(const std::string& directory) override;
  std::unique_ptr<OpenFile> Open(const std::string& path, std::string& reason) override;
  std::unique_ptr<FileReplacement> Replace(const std::string& path, std::string& reason) override;

  // Appends `text` to the file at `path` within the write budget.
  bool AppendToFile(const std::string& path, std::string_view text, std::string& reason) {
    return Write(files_[path], text, reason);
  }

 private:
  friend class MemoryReplacement;
  // Appends `text` to `content` within the write budget.
  bool Write(std::string& content, std::string_view text, std::string& reason);

  std::set<std::string> directories_;
  std::map<std::string, std::string> files_;
  std::size_t writeBudget_ = std::numeric_limits<std::size_t>::max();
  int pending_ = 0;
};

}  // namespace platform
