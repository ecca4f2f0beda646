/*
 * Thin command bodies over the credential store: each passes the context's credentials and the key
 * to the secret calls, and open_n8n hands a stored address to the launcher.
 */
#include "commands/secret_commands.h"

#include "core/desktop/links.h"
#include "integrations/secret_keys.h"

namespace orvane {

bool secret_present(CommandContext& context, const std::string& key) {
  return read_secret(context.credentials, key).has_value();
}

Status secret_set(CommandContext& context, const std::string& key, const std::string& value) {
  return store_secret(context.credentials, key, value);
}

Status secret_clear(CommandContext& context, const std::string& key) {
  return clear_secret(context.credentials, key);
}

void open_n8n(CommandContext& context) {
  // A missing or unreadable address opens nothing.
  if (const auto address = read_secret(context.credentials, "n8n-url")) {
    open_url(context.launcher, *address);
  }
}

}  // namespace orvane
