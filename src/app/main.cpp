#include "app/startup.h"
#include "platform/linux/credential_store_linux.h"

int main() {
  orvane::SecretServiceStore credentials;
  const orvane::StartState state = orvane::prepare_start(credentials);
  (void)state;
  return 0;
}
