#include "app/startup.h"

#include "core/settings/migration.h"
#include "integrations/secret_keys.h"

namespace orvane {

StartState prepare_start(CredentialStore& credentials) {
  migrate_settings_file();
  migrate_secrets(credentials);
  StartState state{load_settings(), std::make_shared<IslandControl>()};
  return state;
}

}  // namespace orvane
