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
// goes to the records in memory, so a read after Rewind sees what was written.
// The records written are collected and go to the file in one write when
// they pass kFlushSize bytes, at Close, Rewind, a read, Open and destruction,
// and whenever FlushOpenFiles() is called (the console calls it before every
// read from the keyboard, so while the program waits for the user every file
// holds all that was written to it). A write that fails at such a flush throws
// the textio::Failure that the record's own write would have thrown; one at
// destruction, where nothing can be thrown, is kept for
// TakeUnreportedWriteFailure().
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
  // Closing a file that is not open does nothing. Throws textio::Failure
  // when the records not yet in the file cannot be written.
  void Close();
  bool IsOpen() const { return open_; }
  // The next read starts at the first record.
  void Rewind();
  // Writes the records not yet in the file. Throws textio::Failure (naming
  // the path) when they cannot be written; they are then dropped.
  void Flush();

  // End of input at the last record (and when no file is open).
  bool ReadRecord(std::string& record) override;
  // Throws textio::Failure when no file is open or the record cannot be written.
  void WriteRecord(std::string_view record) override;
  std::string SourceName() const override { return path_; }
  const std::string& Path() const { return path_; }

 private:
  // A record's place in text_.
  struct Span {
    std::size_t start;
    std::size_t size;
  };

  void LoadRecords();
  // Before the first record written: throws when no file is open, else
  // empties the file.
  [[gnu::noinline]] void StartWriting();
  void Register();
  void Unregister();

  bool open_ = false;
  bool written_ = false;
  std::string path_;
  // The file's content as loaded, or from the first record written on the
  // records written, each with its CR LF; the records are spans of it.
  std::string text_;
  std::vector<Span> records_;
  std::size_t inFile_ = 0;  // the length of text_ that the file holds
  std::size_t readPos_ = 0;
  std::unique_ptr<OpenFile> file_;
  // The open files, linked for FlushOpenFiles.
  TextFile* previousOpen_ = nullptr;
  TextFile* nextOpen_ = nullptr;
  friend void FlushOpenFiles();
};

// The bytes of records that a TextFile collects before it writes them.
inline constexpr std::size_t kFlushSize = 64 * 1024;

// Writes the records that every open TextFile holds back. Throws the
// textio::Failure of the first file that cannot be written (after trying the
// others).
void FlushOpenFiles();

// The message of a write that failed when a TextFile went (and so could not
// be thrown), cleared by the call; empty when there was none. A program
// reports it as it reports any other failure.
std::string TakeUnreportedWriteFailure();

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
