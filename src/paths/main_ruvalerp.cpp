// ruvalerp: refines a PathFile for ruvazeto by linear interpolation.
#include "paths/path_interpolator.hpp"
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/file_system.hpp"

int main() {
  return platform::RunConsoleProgram("ruvalerp", [](platform::Console& console) {
    platform::DiskFiles files;
    paths::PathInterpolator({console, console, files});
  });
}
