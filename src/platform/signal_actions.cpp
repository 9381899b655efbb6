/*
 * Installs one handler for several signals, keeps the earlier actions in `previous` (count
 * entries), and restores them later.
 */
#include "platform/signal_actions.hpp"

namespace platform {

void InstallSignalHandler(const int* signals, std::size_t count, void (*handler)(int),
                          struct sigaction* previous) {
  for (std::size_t i = 0; i < count; ++i) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signals[i], &action, &previous[i]);
    // A signal found ignored has its ignoring put back at once, and previous[i] still holds it for
    // the restore.
    if (previous[i].sa_handler == SIG_IGN) ::sigaction(signals[i], &previous[i], nullptr);
  }
}

void RestoreSignalActions(const int* signals, std::size_t count, const struct sigaction* previous) {
  for (std::size_t i = 0; i < count; ++i) ::sigaction(signals[i], &previous[i], nullptr);
}

}  // namespace platform
