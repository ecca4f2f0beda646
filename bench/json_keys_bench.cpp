// The JSON readers on one object of many distinct top-level keys: 10,000 and
// 80,000 keys through the page's argument reader, the agent output reader and
// the service answer reader, beside the library's map-based reader (the
// yardstick) and its ordered one (the readers' former way, quadratic in the
// number of keys). Usage:
//   json_keys_bench [runs per figure, default 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "agents/agent_json.h"
#include "core/text/json_repeats.h"
#include "integrations/service_json.h"

namespace {

using namespace orvane;

std::string object_text(int keys) {
  std::string text = "{";
  for (int i = 0; i < keys; ++i) {
    if (i > 0) text += ',';
    text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

// The best of `runs` runs of reading the text, in seconds.
double best_seconds(const std::function<std::size_t(const std::string&)>& read,
                    const std::string& text, int runs) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t size = read(text);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (size == 0) std::fprintf(stderr, "read nothing\n");
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const struct {
    const char* name;
    std::function<std::size_t(const std::string&)> read;
    int runs;
  } readers[] = {
      {"yardstick: nlohmann::json (map)",
       [](const std::string& t) { return nlohmann::json::parse(t).size(); }, runs},
      {"page arguments", [](const std::string& t) { return parse_json_keeping_repeats(t)->size(); },
       runs},
      {"agent output line", [](const std::string& t) { return parse_json_line(t)->size(); }, runs},
      {"service answer", [](const std::string& t) { return parse_json(t)->size(); }, runs},
      {"former: nlohmann::ordered_json",
       [](const std::string& t) { return nlohmann::ordered_json::parse(t).size(); }, 1},
  };
  const std::string small = object_text(10000);
  const std::string large = object_text(80000);
  std::printf("%-34s %10s %10s %8s %12s\n", "reader", "10k keys", "80k keys", "80k/10k",
              "80k/yardstick");
  double yardstick = 0;
  for (const auto& reader : readers) {
    const double a = best_seconds(reader.read, small, reader.runs);
    const double b = best_seconds(reader.read, large, reader.runs);
    if (yardstick == 0) yardstick = b;
    std::printf("%-34s %9.4fs %9.4fs %7.1fx %11.1fx\n", reader.name, a, b, b / a, b / yardstick);
  }
  return 0;
}
