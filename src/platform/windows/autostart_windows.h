#pragma once

#include <string>

#include "core/ports/autostart.h"

namespace orvane {

// The Run value under HKEY_CURRENT_USER and its StartupApproved twin.
class RegistryAutostart final : public Autostart {
 public:
  // The executable's full path, read once when the shell starts.
  explicit RegistryAutostart(std::wstring executable);
  Status enable() override;
  Status disable() override;
  Status remove_former_entries() override;

 private:
  std::wstring executable_;
};

// The Run value's data: the path in double quotes and one blank, so that a
// path with a blank in it cannot start another program.
std::wstring run_value_data(const std::wstring& executable);

}  // namespace orvane
