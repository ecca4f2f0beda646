#pragma once

#include <string>

namespace orvane {

// The system folder (System32) without a trailing separator, however long its
// path is; empty when the system cannot tell it.
std::wstring system_folder();

}  // namespace orvane
