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
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
  void Open(std::string_view prefix, std::string_view name);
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
  int fd_ = -1;
  std::string line_;  // the record being written with its CR LF, reused
};

// The path that `prefix` + `name` names below the current directory, after
// the case-insensitive search for an existing file ("zetodata/ABC").
// Throws textio::Failure for a name that is not a plain file name and for a
// directory that does not exist.
std::string ResolveFilePath(std::string_view prefix, std::string_view name);

// The name without its trailing blanks.
std::string_view TrimmedName(std::string_view name);

// Whether two names are the same file name, letter case and trailing blanks
// ignored.
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace platform
