#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane {

// The change detection memory: the last value seen per service key ("n8n",
// "vercel", "stripe"), for the life of the process, never written to disk.
// The application holds one, shared by the poll tasks and the refresh command
// through the integration context. Any thread; the lock is held for the map
// update only.
class LastSeen {
 public:
  // Records the value and answers whether it differs from the one recorded
  // before; the first value under a key answers false.
  bool note_change(std::string_view key, std::string value);

 private:
  std::mutex lock_;
  std::map<std::string, std::string, std::less<>> seen_;
};

}  // namespace orvane
