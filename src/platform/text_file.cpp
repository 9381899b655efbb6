#include "platform/text_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/failure.hpp"

namespace platform {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// "zetodata\" -> "zetodata".
std::string DirectoryOf(std::string_view prefix) {
  while (!prefix.empty() && (prefix.back() == '\\' || prefix.back() == '/')) {
    prefix.remove_suffix(1);
  }
  return std::string(prefix);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entry of `directory` that equals `name` ignoring letter case: the exact
// name when it is there, else the first such entry in byte order (so the
// choice does not depend on the order of the directory listing).
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return name;
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!EqualIgnoringCase(candidate, name)) continue;
    if (candidate == name) {
      found = name;
      break;
    }
    if (found.empty() || candidate < found) found = candidate;
  }
  ::closedir(dir);
  return found.empty() ? name : found;
}

[[noreturn]] void FailToOpen(const std::string& path, const std::string& reason) {
  throw textio::Failure("cannot open file " + path + ": " + reason);
}

std::string SystemReason() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view TrimmedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(TrimmedName(a), TrimmedName(b));
}

std::string ResolveFilePath(std::string_view prefix, std::string_view name) {
  const std::string directory = DirectoryOf(prefix);
  const std::string plain(TrimmedName(name));
  if (plain.empty()) FailToOpen(directory + "/", "no file name given");
  if (!IsPlainFileName(plain)) {
    FailToOpen(directory + "/" + plain, "\"" + plain + "\" is not a plain file name");
  }
  if (!IsDirectory(directory)) {
    FailToOpen(directory + "/" + plain, "there is no directory " + directory + "/");
  }
  return directory + "/" + FindIgnoringCase(directory, plain);
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TextFile::Open(std::string_view prefix, std::string_view name) {
  Close();
  const std::string path = ResolveFilePath(prefix, name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) FailToOpen(path, SystemReason());
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    FailToOpen(path, "not a regular file");
  }
  fd_ = fd;
  path_ = path;
  open_ = true;
  written_ = false;
  readPos_ = 0;
  LoadRecords();
}

void TextFile::LoadRecords() {
  records_.clear();
  std::string content;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = SystemReason();
      Close();
      throw textio::Failure("cannot read file " + path_ + ": " + reason);
    }
    content.append(chunk, static_cast<std::size_t>(n));
  }
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      records_.emplace_back(content, start);
      break;
    }
    records_.emplace_back(content, start, end - start);
    start = end + 1;
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
  }
}

void TextFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  written_ = false;
  records_.clear();
  readPos_ = 0;
}

void TextFile::Rewind() { readPos_ = 0; }

bool TextFile::ReadRecord(std::string& record) {
  if (!open_ || readPos_ >= records_.size()) return false;
  record = records_[readPos_++];
  return true;
}

void TextFile::WriteRecord(std::string_view record) {
  if (!open_) throw textio::Failure("cannot write a record: no file is open");
  if (!written_) {
    // The first record written replaces what the file held.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) {
      throw textio::Failure("cannot write file " + path_ + ": " + SystemReason());
    }
    records_.clear();
    written_ = true;
  }
  line_.assign(record).append("\r\n");
  if (!WriteAll(fd_, line_)) {
    throw textio::Failure("cannot write file " + path_ + ": " + SystemReason());
  }
  records_.emplace_back(record);
  readPos_ = records_.size();
}

}  // namespace platform
