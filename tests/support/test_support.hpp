#pragma once
// Helpers shared by the tests: in-memory record streams and whole-program
// runs in a fresh working directory.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/record_stream.hpp"

namespace testing_support {

// A record source over fixed lines; end of input after the last one.
class LineSource : public textio::RecordSource {
 public:
  explicit LineSource(std::vector<std::string> lines, std::string name = "test input")
      : lines_(std::move(lines)), name_(std::move(name)) {}
  bool ReadRecord(std::string& record) override {
    if (next_ >= lines_.size()) return false;
    record = lines_[next_++];
    return true;
  }
  std::string SourceName() const override { return name_; }
  std::size_t RecordsRead() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::string name_;
  std::size_t next_ = 0;
};

// A record sink that keeps the records.
class LineSink : public textio::RecordSink {
 public:
  void WriteRecord(std::string_view record) override { lines.emplace_back(record); }
  std::vector<std::string> lines;
};

// The names of the package's data directories ("zetodata", ...).
std::span<const std::string_view> DataDirectoryNames();

// A fresh, empty working directory below the system's temporary directory
// holding the package's data directories; removed when the object goes.
class WorkDir {
 public:
  WorkDir();
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes `content` as it stands to the file at `relative`.
  void WriteFile(const std::string& relative, std::string_view content) const;
  // Writes the lines, each ended with CR LF.
  void WriteRecords(const std::string& relative, const std::vector<std::string>& lines) const;
  std::string ReadFile(const std::string& relative) const;
  // The file's records (CR LF or LF line ends removed).
  std::vector<std::string> ReadRecords(const std::string& relative) const;
  // Copies the package's generator files (data/rggen) into rggen/.
  void CopyGeneratorFiles() const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
  // The standard output split into lines at LF.
  std::vector<std::string> OutLines() const;
};

// Limits a program run is started under.
struct RunLimits {
  // The largest file the program may write (RLIMIT_FSIZE), in bytes; 0 for
  // none. A write beyond it raises SIGXFSZ, as on a full quota.
  std::uint64_t fileSizeBytes = 0;
};

// Runs the program `name` (from the build's program directory) in `dir` with
// `input` on its standard input and no display. A program ended by a signal
// has the exit status 128 + the signal's number.
RunResult RunProgram(const std::string& name, const WorkDir& dir, std::string_view input,
                     const RunLimits& limits = {});

// Joins lines with "\n" and a final "\n" (a typed session).
std::string Typed(const std::vector<std::string>& lines);

using Lines = std::vector<std::string>;

// Ctrl+Z: a keyboard line holding it is end of input.
inline const std::string kEnd = "\x1a";

// The lines of `a` followed by those of `b`.
Lines operator+(Lines a, const Lines& b);

// What the screen shows for these records when standard output is a pipe:
// one line per record, its control character dropped.
Lines Shown(const Lines& records);

// Whether `block` stands in `lines` as consecutive lines.
bool HasBlock(const Lines& lines, const Lines& block);

// The names of the entries of `directory`, in byte order.
std::vector<std::string> FileNames(const std::filesystem::path& directory);

// A file's bytes as they stand.
std::string FileContent(const std::filesystem::path& path);

}  // namespace testing_support
