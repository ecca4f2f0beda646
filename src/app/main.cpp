/*
 * Passes every argument after the program name to run as strings.
 */
#include <string>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
  return orvane::run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
