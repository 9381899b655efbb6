#include "platform/text_file.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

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

// The entry of `directory` that equals `name` ignoring letter case: the exact
// name when it is there, else the first such entry in byte order (so the
// choice does not depend on the order of the directory listing).
std::string FindIgnoringCase(FileSystem& files, const std::string& directory,
                             const std::string& name) {
  std::string found;
  for (const std::string& candidate : files.Names(directory)) {
    if (!EqualIgnoringCase(candidate, name)) continue;
    if (candidate == name) return name;
    if (found.empty() || candidate < found) found = candidate;
  }
  return found.empty() ? name : found;
}

[[noreturn]] void FailToOpen(const std::string& path, const std::string& reason) {
  throw textio::Failure("cannot open file " + path + ": " + reason);
}

[[noreturn]] void FailToWrite(const std::string& path, const std::string& reason) {
  throw textio::Failure("cannot write file " + path + ": " + reason);
}

// A record as it stands in a file: ended with CR LF.
std::string RecordLine(std::string_view record) {
  std::string line;
  line.reserve(record.size() + 2);
  line.append(record).append("\r\n");
  return line;
}

// The open text files, most recently opened first.
TextFile* firstOpen = nullptr;
// A write failure at a TextFile's destruction, not yet reported.
std::string unreportedFailure;

}  // namespace

void FlushOpenFiles() {
  std::optional<textio::Failure> first;
  for (TextFile* file = firstOpen; file != nullptr; file = file->nextOpen_) {
    try {
      file->Flush();
    } catch (const textio::Failure& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

std::string TakeUnreportedWriteFailure() {
  std::string message;
  message.swap(unreportedFailure);
  return message;
}

std::string_view TrimmedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(TrimmedName(a), TrimmedName(b));
}

std::string ResolveFilePath(FileSystem& files, std::string_view prefix, std::string_view name) {
  const std::string directory = DirectoryOf(prefix);
  const std::string plain(TrimmedName(name));
  if (plain.empty()) FailToOpen(directory + "/", "no file name given");
  if (!IsPlainFileName(plain)) {
    FailToOpen(directory + "/" + plain, "\"" + plain + "\" is not a plain file name");
  }
  if (!files.IsDirectory(directory)) {
    FailToOpen(directory + "/" + plain, "there is no directory " + directory + "/");
  }
  return directory + "/" + FindIgnoringCase(files, directory, plain);
}

TextFile::~TextFile() {
  try {
    Flush();
  } catch (const textio::Failure& failure) {
    // Unwinding for another failure, that one is reported; otherwise this one
    // is kept for the program to report.
    if (std::uncaught_exceptions() == 0 && unreportedFailure.empty()) {
      unreportedFailure = failure.what();
    }
  }
  Unregister();
}

void TextFile::Register() {
  previousOpen_ = nullptr;
  nextOpen_ = firstOpen;
  if (firstOpen != nullptr) firstOpen->previousOpen_ = this;
  firstOpen = this;
}

void TextFile::Unregister() {
  if (!open_) return;
  if (previousOpen_ != nullptr) {
    previousOpen_->nextOpen_ = nextOpen_;
  } else {
    firstOpen = nextOpen_;
  }
  if (nextOpen_ != nullptr) nextOpen_->previousOpen_ = previousOpen_;
  previousOpen_ = nextOpen_ = nullptr;
}

void TextFile::Open(FileSystem& files, std::string_view prefix, std::string_view name) {
  Close();
  // Another TextFile may be writing the file this one reads.
  FlushOpenFiles();
  const std::string path = ResolveFilePath(files, prefix, name);
  std::string reason;
  std::unique_ptr<OpenFile> file = files.Open(path, reason);
  if (!file) FailToOpen(path, reason);
  file_ = std::move(file);
  path_ = path;
  open_ = true;
  Register();
  written_ = false;
  readPos_ = 0;
  LoadRecords();
}

void TextFile::LoadRecords() {
  records_.clear();
  std::string reason;
  if (!file_->ReadAll(text_, reason)) {
    Close();
    throw textio::Failure("cannot read file " + path_ + ": " + reason);
  }
  inFile_ = text_.size();
  // A record ends at the next CR or LF. Each of the two is looked for with
  // memchr, and where it was found is kept until the records pass it.
  const char* const begin = text_.data();
  const char* const stop = begin + text_.size();
  const auto next = [stop](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(stop - from));
    return found == nullptr ? stop : static_cast<const char*>(found);
  };
  const char* nextCr = next(begin, '\r');
  const char* nextLf = next(begin, '\n');
  for (const char* start = begin; start < stop;) {
    if (nextCr < start) nextCr = next(start, '\r');
    if (nextLf < start) nextLf = next(start, '\n');
    const char* const end = std::min(nextCr, nextLf);
    records_.push_back({static_cast<std::size_t>(start - begin), static_cast<std::size_t>(end - start)});
    if (end == stop) break;
    start = end + 1;
    if (*end == '\r' && start < stop && *start == '\n') ++start;
  }
}

void TextFile::Flush() {
  if (!open_ || inFile_ == text_.size()) return;
  const std::string_view pending = std::string_view(text_).substr(inFile_);
  inFile_ = text_.size();
  std::string reason;
  if (!file_->Append(pending, reason)) platform::FailToWrite(path_, reason);
}

void TextFile::Close() {
  if (!open_) return;
  // The file is closed even when its last records cannot be written.
  struct Closing {
    TextFile& file;
    ~Closing() {
      file.Unregister();
      file.file_.reset();
      file.open_ = false;
      file.written_ = false;
      file.text_.clear();
      file.records_.clear();
      file.inFile_ = 0;
      file.readPos_ = 0;
    }
  } closing{*this};
  Flush();
}

void TextFile::Rewind() {
  Flush();
  readPos_ = 0;
}

bool TextFile::ReadRecord(std::string& record) {
  if (!open_) return false;
  Flush();
  if (readPos_ >= records_.size()) return false;
  const Span span = records_[readPos_++];
  record.assign(text_, span.start, span.size);
  return true;
}

void TextFile::StartWriting() {
  if (!open_) throw textio::Failure("cannot write a record: no file is open");
  // The first record written replaces what the file held (a file found
  // empty at opening needs no truncation).
  std::string reason;
  if (!text_.empty() && !file_->Truncate(reason)) platform::FailToWrite(path_, reason);
  text_.clear();
  records_.clear();
  inFile_ = 0;
  written_ = true;
}

void TextFile::WriteRecord(std::string_view record) {
  // Only an open file is written to, so a file not yet written to covers both.
  if (!written_) [[unlikely]] StartWriting();
  records_.push_back({text_.size(), record.size()});
  text_.append(record).append("\r\n", 2);
  readPos_ = records_.size();
  if (text_.size() - inFile_ >= kFlushSize) Flush();
}

void ReplacingTextFile::Start() {
  std::string reason;
  replacement_ = files_.Replace(path_, reason);
  if (!replacement_) platform::FailToWrite(path_, reason);
}

void ReplacingTextFile::FailToWrite(const std::string& reason) {
  // The partial file goes at once, not only when this object goes.
  replacement_.reset();
  platform::FailToWrite(path_, reason);
}

void ReplacingTextFile::WriteRecord(std::string_view record) {
  if (!replacement_) Start();
  std::string reason;
  if (!replacement_->Append(RecordLine(record), reason)) FailToWrite(reason);
}

void ReplacingTextFile::Commit() {
  if (!replacement_) Start();
  std::string reason;
  if (!replacement_->Commit(reason)) FailToWrite(reason);
  replacement_.reset();
}

}  // namespace platform
