#pragma once
// The console a path program talks to: keyboard records in, screen records
// out (the first character of every screen record is carriage control).
#include <cstddef>
#include <string>

#include "platform/file_system.hpp"
#include "textio/free_format.hpp"
#include "textio/record_stream.hpp"

namespace paths {

struct ProgramIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::FileSystem& files;  // where the PathFiles are
};

// A text answer of `length` characters (cut or padded). End of input is not
// handled: it throws textio::Failure.
inline std::string ReadTextAnswer(ProgramIo io, std::size_t length) {
  std::string text;
  textio::ReadText(io.keyboard, length, text, textio::Handling::None);
  return text;
}

// One number from the keyboard; end of input and a malformed answer throw
// textio::Failure.
template <class T>
T ReadNumber(ProgramIo io) {
  T value{};
  textio::ReadFreeFormat(io.keyboard, {&value}, textio::Handling::None);
  return value;
}

}  // namespace paths
