/*
 * Implements a FileSystem in memory for tests. files_ maps each path to its content, and
 * directories_ is the fixed set of directories that exist. Opened files read and write the map
 * directly by path. A replacement gathers its content privately and puts it into the map only at
 * Commit. Writes from both share writeBudget_, which runs out like a full disk, and pending_
 * counts replacements started but neither committed nor destroyed.
 */
#include "platform/memory_files.hpp"

namespace platform {

namespace {

std::string DirectoryOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // With no slash the directory is "", so "ABC" is only accepted when "" is among the directories.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class MemoryFile final : public OpenFile {
 public:
  MemoryFile(MemoryFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  bool ReadAll(std::string& content, std::string&) override {
    // Reads the map at call time, so text appended through another handle for the same path is
    // seen.
    content = files_.Content(path_);
    return true;
  }
  bool Truncate(std::string&) override {
    files_.SetFile(path_, "");
    return true;
  }
  bool Append(std::string_view text, std::string& reason) override {
    return files_.AppendToFile(path_, text, reason);
  }

 private:
  MemoryFiles& files_;
  std::string path_;
};

}  // namespace

class MemoryReplacement final : public FileReplacement {
 public:
  MemoryReplacement(MemoryFiles& files, std::string path) : files_(files), path_(std::move(path)) {
    // pending_ is decremented exactly once: at Commit, or by the destructor when no Commit
    // succeeded.
    ++files_.pending_;
  }
  ~MemoryReplacement() override {
    if (!done_) --files_.pending_;
  }
  MemoryReplacement(const MemoryReplacement&) = delete;
  MemoryReplacement& operator=(const MemoryReplacement&) = delete;

  bool Append(std::string_view text, std::string& reason) override {
    return files_.Write(content_, text, reason);
  }
  bool Commit(std::string& reason) override {
    // The directory is checked again at Commit, not only when the replacement was started.
    if (!files_.IsDirectory(DirectoryOfPath(path_))) {
      reason = "No such file or directory";
      return false;
    }
    files_.SetFile(path_, std::move(content_));
    --files_.pending_;
    done_ = true;
    return true;
  }

 private:
  MemoryFiles& files_;
  std::string path_;
  std::string content_;
  bool done_ = false;
};

MemoryFiles::MemoryFiles(std::span<const std::string_view> directories) {
  for (std::string_view d : directories) directories_.insert(std::string(d));
}

std::string MemoryFiles::Content(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second;
}

std::vector<std::string> MemoryFiles::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, content] : files_) paths.push_back(path);
  return paths;
}

bool MemoryFiles::Write(std::string& content, std::string_view text, std::string& reason) {
  // With a budget of 5 and 8 bytes of text, the first 5 bytes are kept, the budget drops to 0 and
  // the call fails, like a partial write.
  if (text.size() > writeBudget_) {
    content.append(text.substr(0, writeBudget_));
    writeBudget_ = 0;
    reason = "File too large";
    return false;
  }
  content.append(text);
  writeBudget_ -= text.size();
  return true;
}

bool MemoryFiles::IsDirectory(const std::string& directory) {
  return directories_.count(directory) != 0;
}

std::vector<std::string> MemoryFiles::Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& [path, content] : files_) {
    // Only direct entries match; for "zetodata", "zetodata/ABC" yields "ABC".
    if (DirectoryOfPath(path) == directory) names.push_back(path.substr(directory.size() + 1));
  }
  return names;
}

std::unique_ptr<OpenFile> MemoryFiles::Open(const std::string& path, std::string& reason) {
  if (!IsDirectory(DirectoryOfPath(path))) {
    reason = "No such file or directory";
    return nullptr;
  }
  // A path that is itself a directory is refused, as a non-regular file on disk would be.
  if (directories_.count(path) != 0) {
    reason = "not a regular file";
    return nullptr;
  }
  // try_emplace adds an empty file only when the path is missing and keeps existing content.
  files_.try_emplace(path);
  return std::make_unique<MemoryFile>(*this, path);
}

std::unique_ptr<FileReplacement> MemoryFiles::Replace(const std::string& path,
                                                      std::string& reason) {
  if (!IsDirectory(DirectoryOfPath(path))) {
    reason = "No such file or directory";
    return nullptr;
  }
  // The file need not exist yet; Commit creates it.
  return std::make_unique<MemoryReplacement>(*this, path);
}

}  // namespace platform
