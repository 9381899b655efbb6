#pragma once
// Sequential text files named by a directory prefix and an 8-character name.
//
// "zetodata\" names the directory zetodata/ below the current directory.
// Trailing blanks of the name are dropped. An existing file is found whatever
// the letter case of its name; a new file gets the name as typed. A name must
// be a plain file name (not empty, no path separator, not "." or ".."). Opening
// a file that does not exist creates it empty. The first record written after
// opening replaces the file's content; a file that is only read keeps it.
// Records are written with CR LF; on reading a record ends at CR LF, LF or CR.
//
// The records are loaded at opening and kept in memory; every record written
// goes to the file at once and to the records in memory, so a read after
// Rewind sees what was written.
//
// The files come from a FileSystem (file_system.hpp): the real one below the
// current directory, or one in memory.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"
#include "textio/record_stream.hpp"

namespace platform {

class TextFile : public textio::RecordSource, public textio::RecordSink {
 public:
  TextFile() = default;
  ~TextFile() override;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Closes the file that is open, then opens this one. Throws textio::Failure
  // (naming the path) when the name is not a plain file name or the file
  // cannot be opened or created.
  void Open(FileSystem& files, std::string_view prefix, std::string_view name);
  // Closing a file that is not open does nothing.
  void Close();
  bool IsOpen() const { return open_; }
  // The next read starts at the first record.
  void Rewind();

  // End of input at the last record (and when no file is open).
  bool ReadRecord(std::string& record) override;
  // Throws textio::Failure when no file is open or the record cannot be written.
  void WriteRecord(std::string_view record) override;
  std::string SourceName() const override { return path_; }
  const std::string& Path() const { return path_; }

 private:
  void LoadRecords();

  bool open_ = false;
  bool written_ = false;
  std::string path_;
  std::vector<std::string> records_;
  std::size_t readPos_ = 0;
  std::unique_ptr<OpenFile> file_;
  std::string line_;  // the record being written with its CR LF, reused
};

// A file written whole, for a file that must not be lost when a run stops
// while it is written: the records go to a new file beside it, which takes
// its place at Commit. Until then the file keeps its old content; when the
// object goes uncommitted (a failure, end of input) the new file is removed.
class ReplacingTextFile : public textio::RecordSink {
 public:
  // `path` as TextFile::Path gives it ("ruvadata/ABC"). Nothing is created
  // before the first record.
  ReplacingTextFile(FileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  // Throws textio::Failure (naming the path) when the record cannot be written.
  void WriteRecord(std::string_view record) override;
  // Puts the records written in place of the file (an empty file when none
  // was written). Throws textio::Failure when that cannot be done; the file
  // then keeps its old content.
  void Commit();

 private:
  void Start();
  [[noreturn]] void FailToWrite(const std::string& reason);

  FileSystem& files_;
  std::string path_;
  std::unique_ptr<FileReplacement> replacement_;
};

// The path that `prefix` + `name` names in `files`, after the
// case-insensitive search for an existing file ("zetodata/ABC").
// Throws textio::Failure for a name that is not a plain file name and for a
// directory that does not exist.
std::string ResolveFilePath(FileSystem& files, std::string_view prefix, std::string_view name);

// The name without its trailing blanks.
std::string_view TrimmedName(std::string_view name);

// Whether two names are the same file name, letter case and trailing blanks
// ignored.
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace platform
