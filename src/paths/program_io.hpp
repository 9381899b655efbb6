#pragma once
// The console a path program talks to: keyboard records in, screen records
// out (the first character of every screen record is carriage control).
#include "platform/file_system.hpp"
#include "textio/record_stream.hpp"

namespace paths {

struct ProgramIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  platform::FileSystem& files;  // where the PathFiles are
};

}  // namespace paths
