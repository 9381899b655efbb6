#include "platform/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/signal_actions.hpp"

namespace platform {

namespace {

std::string SystemReason() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view text, std::string& reason) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = SystemReason();
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class DiskFile final : public OpenFile {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override { ::close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  bool ReadAll(std::string& content, std::string& reason) override {
    content.clear();
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
      reason = SystemReason();
      return false;
    }
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        reason = SystemReason();
        return false;
      }
      content.append(chunk, static_cast<std::size_t>(n));
    }
  }
  bool Truncate(std::string& reason) override {
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) {
      reason = SystemReason();
      return false;
    }
    return true;
  }
  bool Append(std::string_view text, std::string& reason) override {
    return WriteAll(fd_, text, reason);
  }

 private:
  int fd_;
};

// ---- Removal of a replacement's file when a signal ends the program --------

// The one replacement being written (programs write one at a time); its
// path is kept where the signal handler can reach it without allocating.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
char pendingPath[PATH_MAX];
volatile sig_atomic_t pendingGuarded = 0;
struct sigaction previousActions[std::size(kEndingSignals)];

// Removes the file, then lets the signal do what it did before (the
// terminal's restoration, or the default action that ends the program).
extern "C" void RemovePendingOnSignal(int signal) {
  if (pendingGuarded) ::unlink(pendingPath);
  pendingGuarded = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
  }
  ::raise(signal);
}

// Whether the path is now removed on those signals; false when another
// replacement holds the guard or the path is too long for it.
bool GuardAgainstSignals(const std::string& path) {
  if (pendingGuarded || path.size() >= sizeof pendingPath) return false;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  pendingGuarded = 1;
  InstallSignalHandler(kEndingSignals, std::size(kEndingSignals), RemovePendingOnSignal,
                       previousActions);
  return true;
}

void ReleaseSignalGuard() {
  RestoreSignalActions(kEndingSignals, std::size(kEndingSignals), previousActions);
  pendingGuarded = 0;
}

// ---- Replacement by a hidden file beside the target -----------------------

std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class DiskReplacement final : public FileReplacement {
 public:
  DiskReplacement(int fd, std::string path, std::string target)
      : fd_(fd), path_(std::move(path)), target_(std::move(target)) {
    guarded_ = GuardAgainstSignals(path_);
  }
  ~DiskReplacement() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
    if (guarded_) ReleaseSignalGuard();
  }
  DiskReplacement(const DiskReplacement&) = delete;
  DiskReplacement& operator=(const DiskReplacement&) = delete;

  bool Append(std::string_view text, std::string& reason) override {
    return WriteAll(fd_, text, reason);
  }

  bool Commit(std::string& reason) override {
    KeepPermissionsOfTarget();
    const bool synced = ::fsync(fd_) == 0;
    if (!synced) reason = SystemReason();
    const bool closed = ::close(fd_) == 0;
    if (synced && !closed) reason = SystemReason();
    fd_ = -1;
    if (!synced || !closed) return false;
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      reason = SystemReason();
      return false;
    }
    committed_ = true;
    SyncDirectory();
    return true;
  }

 private:
  // The new file gets the access rights the old one had.
  void KeepPermissionsOfTarget() {
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      ::fchmod(fd_, info.st_mode & 07777);
    }
  }
  // So that the rename itself survives a crash.
  void SyncDirectory() {
    const int dir = ::open(DirectoryPart(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
  }

  int fd_;
  std::string path_;
  std::string target_;
  bool committed_ = false;
  bool guarded_ = false;
};

}  // namespace

std::string DiskFiles::OnDisk(const std::string& path) const {
  return base_.empty() ? path : base_ + "/" + path;
}

bool DiskFiles::IsDirectory(const std::string& directory) {
  struct stat info {};
  return ::stat(OnDisk(directory).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> DiskFiles::Names(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(OnDisk(directory).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::unique_ptr<OpenFile> DiskFiles::Open(const std::string& path, std::string& reason) {
  const int fd = ::open(OnDisk(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = SystemReason();
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    reason = "not a regular file";
    return nullptr;
  }
  return std::make_unique<DiskFile>(fd);
}

std::unique_ptr<FileReplacement> DiskFiles::Replace(const std::string& path,
                                                    std::string& reason) {
  const std::string target = OnDisk(path);
  const std::string stem =
      DirectoryPart(target) + "/." + NamePart(target) + ".part." + std::to_string(::getpid());
  // A file of that name left by an earlier run with the same process id is
  // not touched: the next suffix is taken.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return std::make_unique<DiskReplacement>(fd, temporary, target);
    if (errno != EEXIST) break;
  }
  reason = SystemReason();
  return nullptr;
}

}  // namespace platform
