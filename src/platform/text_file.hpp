#pragma once
// Sequential text files named by a directory prefix and an 8-character name.
//
// "zetodata\" names the directory zetodata/ below the current directory.
// Trailing blanks of the name are dropped. An existing file is found whatever
// the letter case of its name; a new file gets the name as typed. A name must
// be a plain file name (no path separator, not "." or ".."). Opening a file
// that does not exist creates it empty. The first record written after
// opening replaces the file's content. Records are written with CR LF; on
// reading a record ends at CR LF, LF or CR.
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

  // Throws textio::Failure (naming the path) when the name is not a plain
  // file name or the file cannot be opened or created.
  void Open(std::string_view prefix, std::string_view name);
  // Closing a file that is not open does nothing.
  void Close();
  bool IsOpen() const { return open_; }
  // The next read starts at the first record.
  void Rewind();

  bool ReadRecord(std::string& record) override;
  void WriteRecord(std::string_view record) override;
  std::string SourceName() const override { return path_; }
  const std::string& Path() const { return path_; }

 private:
  bool open_ = false;
  bool written_ = false;
  std::string path_;
  std::vector<std::string> records_;
  std::size_t readPos_ = 0;
  int fd_ = -1;
};

// The path that `prefix` + `name` names below the current directory, after
// the case-insensitive search for an existing file. Throws textio::Failure
// for a name that is not a plain file name.
std::string ResolveFilePath(std::string_view prefix, std::string_view name);

}  // namespace platform
