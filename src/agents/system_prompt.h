#pragma once

#include <filesystem>
#include <string>

#include "agents/provider.h"

namespace orvane {

// Tells the agent who it speaks for: the identity text naming the provider's
// engine, the provider's own part and the closing text on formatting.
std::string system_prompt(Provider provider);

// Whether the file's extension, lower-cased, is png, jpg, jpeg, gif, webp or bmp.
bool is_image(const std::filesystem::path& path);

}  // namespace orvane
