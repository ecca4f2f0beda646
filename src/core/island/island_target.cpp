/*
 * Builds the event target addressing the island window's label.
 */
#include "core/island/island_target.h"

#include <string>

#include "core/identity/identity.h"

namespace orvane {

EventTarget island_target() { return EventTarget::window(std::string(ISLAND_LABEL)); }

}  // namespace orvane
