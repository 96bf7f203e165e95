#include "ListEvents.h"

namespace kestrik {

// Whatever the reason: which camera an event without one is about is not
// known, nor is what else changed.
bool NoCameraMayBeLeaving(vmb::UpdateTriggerType) { return true; }

} // namespace kestrik
