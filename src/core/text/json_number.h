#pragma once

#include <string>

namespace orvane {

// A double in the shortest form that reads back to it; whole numbers get
// ".0". The form of every number in settings.json and in the settings record
// of a reply.
std::string format_json_number(double value);

}  // namespace orvane
