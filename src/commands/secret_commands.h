#pragma once

#include <string>

#include "commands/command_context.h"
#include "core/result.h"

namespace orvane {

// The credential-key commands. On the key lane (Run::Keys): the credential
// store calls block that lane's thread for their duration, each within the
// store's bound.
bool secret_present(CommandContext& context, const std::string& key);
// Fails with "unknown key {key}" or the credential store's text.
Status secret_set(CommandContext& context, const std::string& key, const std::string& value);
Status secret_clear(CommandContext& context, const std::string& key);
// Opens the stored n8n address when it is an http(s) link.
void open_n8n(CommandContext& context);

}  // namespace orvane
