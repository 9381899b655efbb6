/*
 * Runs whole programs in throwaway temporary directories and turns their output into lines the
 * tests can compare. WorkDir makes a uniquely named directory holding the package's data
 * directories, and writes and reads files below it. RunProgram forks a child that changes into
 * that directory and has its standard streams redirected to scratch files there. The parent waits
 * for the child, reads the scratch files back and deletes them. With SESSION_TRANSCRIPT_DIR set,
 * it also records the directory's state before and after the run.
 */
#include "test_support.hpp"

#include "records/data_directories.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

std::span<const std::string_view> DataDirectoryNames() {
  // Built once on the first call as a function-local static, so the returned span points into
  // storage that lives for the whole program.
  static const auto names = [] {
    std::array<std::string_view, crystal::kDataDirectories.size()> n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = crystal::DirectoryName(crystal::kDataDirectories[i]);
    return n;
  }();
  return names;
}

WorkDir::WorkDir() {
  std::random_device rd;
  // create_directory returns false when the name already exists, so a collision just draws another
  // random name; after 100 failures path_ stays empty and the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("ddtest-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
  if (path_.empty()) throw std::runtime_error("cannot create a working directory");
  for (std::string_view d : DataDirectoryNames()) fs::create_directory(path_ / d);
}

WorkDir::~WorkDir() {
  // The error_code overload keeps the destructor from throwing; if removal fails, the directory is
  // simply left behind.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WorkDir::WriteFile(const std::string& relative, std::string_view content) const {
  // Creating the parent directories first lets `relative` name a file in a subfolder that does not
  // exist yet.
  fs::create_directories((path_ / relative).parent_path());
  std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
  out << content;
}

void WorkDir::WriteRecords(const std::string& relative,
                           const std::vector<std::string>& lines) const {
  std::string content;
  for (const auto& line : lines) content += line + "\r\n";
  WriteFile(relative, content);
}

std::string WorkDir::ReadFile(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> WorkDir::ReadRecords(const std::string& relative) const {
  std::string content = ReadFile(relative);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    // A CR LF pair ends one line, and a lone CR or LF ends a line too, so "a\r\n\nb" gives "a",
    // "", "b".
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A non-empty tail without a line end is still kept, while a file that ends with a line end adds
  // no empty last line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void WorkDir::CopyGeneratorFiles() const {
  // SOURCE_DIR comes from the build; overwrite_existing lets a second call replace the earlier
  // copies.
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "data" / "rggen")) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), path_ / "rggen" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
  }
}

std::vector<std::string> RunResult::OutLines() const {
  std::vector<std::string> lines;
  std::string line;
  // Only LF splits the output, so a CR the program writes stays at the end of its line.
  for (char c : out) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// The state of a working directory: every file below it with its bytes, in
// path order (the scratch files of RunProgram left out).
std::string DirectoryState(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  }
  std::sort(files.begin(), files.end());
  std::string state;
  for (const auto& f : files) {
    const std::string name = f.generic_string();
    // The scratch files are skipped so that the before and after states show only what the program
    // itself touched.
    if (name == ".stdin" || name == ".stdout" || name == ".stderr") continue;
    const std::string content = FileContent(root / f);
    state += "== " + name + " (" + std::to_string(content.size()) + " bytes)\n" + content + "\n";
  }
  return state;
}

// With SESSION_TRANSCRIPT_DIR set, every program run is kept there as one file:
// the program, its input, its exit status, what it printed and the working
// directory after the run. Two builds' transcript folders then compare with diff.
void KeepTranscript(const std::string& name, std::string_view input, const std::string& before,
                    const RunResult& result, const fs::path& dir) {
  const char* folder = std::getenv("SESSION_TRANSCRIPT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  // Equal program, input and starting state hash to the same file name, so matching runs of two
  // builds land under the same name.
  const std::string key = name + "\n" + std::string(input) + "\n" + before;
  char id[32];
  std::snprintf(id, sizeof id, "%016zx", std::hash<std::string>{}(key));
  std::ofstream out(fs::path(folder) / (name + "-" + id), std::ios::binary | std::ios::trunc);
  out << "program " << name << "\n== input\n" << input << "\n== before\n" << before
      << "== exit " << result.exitStatus << "\n== stdout\n" << result.out << "\n== stderr\n"
      << result.err << "\n== after\n" << DirectoryState(dir);
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

RunResult RunProgram(const std::string& name, const WorkDir& dir, std::string_view input,
                     const RunLimits& limits) {
  const std::string program = std::string(PROGRAM_DIR) + "/" + name;
  const fs::path inFile = dir.Path() / ".stdin";
  const fs::path outFile = dir.Path() / ".stdout";
  const fs::path errFile = dir.Path() / ".stderr";
  const bool keep = std::getenv("SESSION_TRANSCRIPT_DIR") != nullptr;
  // The state is taken before .stdin is written, so "before" is the directory exactly as the test
  // left it.
  const std::string before = keep ? DirectoryState(dir.Path()) : std::string();
  dir.WriteFile(".stdin", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // In the child, 126 marks a setup failure and 127 a failed exec.
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    int in = open(inFile.c_str(), O_RDONLY);
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    // The limit is set as both soft and hard. Core dumps are turned off too, because SIGXFSZ's
    // default action dumps core and that file would land in the working directory.
    if (limits.fileSizeBytes != 0) {
      const rlimit size{limits.fileSizeBytes, limits.fileSizeBytes};
      const rlimit noCore{0, 0};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(126);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Removing these variables makes the program run as if no display were available.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  // A signal death maps to 128 plus its number; for example, SIGXFSZ (25 on Linux) gives 153.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fd = open(outFile.c_str(), O_RDONLY);
  if (fd >= 0) {
    result.out = ReadAll(fd);
    close(fd);
  }
  fd = open(errFile.c_str(), O_RDONLY);
  if (fd >= 0) {
    result.err = ReadAll(fd);
    close(fd);
  }
  // The scratch files are removed before the transcript is written, so they never appear in a
  // later run's state.
  fs::remove(inFile);
  fs::remove(outFile);
  fs::remove(errFile);
  if (keep) KeepTranscript(name, input, before, result, dir.Path());
  return result;
}

std::string Typed(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Lines Shown(const Lines& records) {
  Lines lines;
  // The first character (the record's control character) is dropped; an empty record stays an
  // empty line.
  for (const auto& r : records) lines.push_back(r.empty() ? "" : r.substr(1));
  return lines;
}

bool HasBlock(const Lines& lines, const Lines& block) {
  // An empty block counts as found whenever `lines` is non-empty, because std::search then returns
  // the first position.
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

std::vector<std::string> FileNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // std::string's operator< compares bytes, so uppercase names sort before lowercase ones.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testing_support
