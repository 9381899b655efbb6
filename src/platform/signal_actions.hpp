#pragma once
// Handlers for the signals that end a program, installed over what was
// there before and put back later.
#include <signal.h>

#include <cstddef>

namespace platform {

// Installs `handler` for each of the `count` signals and keeps the actions
// before it in `previous`; a signal the program was started to ignore stays
// ignored.
void InstallSignalHandler(const int* signals, std::size_t count, void (*handler)(int),
                          struct sigaction* previous);

// Puts back the actions kept by InstallSignalHandler.
void RestoreSignalActions(const int* signals, std::size_t count, const struct sigaction* previous);

}  // namespace platform
