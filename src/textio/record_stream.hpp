#pragma once
// Streams of text records (lines). The console and the text files implement
// these; everything that reads or writes records goes through them.
#include <string>
#include <string_view>

namespace textio {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Reads the next record (without its line end) into `record`.
  // Returns false at end of input: the end of a file, the end of the keyboard
  // stream, or a keyboard record whose last character is Ctrl+Z.
  virtual bool ReadRecord(std::string& record) = 0;
  // What error messages call this stream: "keyboard" or the file's path.
  virtual std::string SourceName() const = 0;
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Writes one record. On the console its first character is carriage control;
  // a file keeps every character and ends the record with CR LF.
  virtual void WriteRecord(std::string_view record) = 0;
};

}  // namespace textio
