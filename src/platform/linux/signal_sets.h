#pragma once

#include <climits>

#include <signal.h>

namespace orvane {

// Signal sets that may hold the C library's own signals (32 and 33), which
// sigfillset and sigaddset leave out: posix_spawn starts a child with those
// ignored unless they are among the signals it sets to their default.
inline void add_any_signal(sigset_t& set, int signal) {
  constexpr int BITS = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);
  auto* words = reinterpret_cast<unsigned long*>(&set);
  words[(signal - 1) / BITS] |= 1UL << ((signal - 1) % BITS);
}

// Every signal of the system.
inline sigset_t every_signal() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) add_any_signal(set, signal);
  return set;
}

// The signals the C library keeps for itself, below the first one it hands out.
inline sigset_t library_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 32; signal < SIGRTMIN; ++signal) add_any_signal(set, signal);
  return set;
}

}  // namespace orvane
