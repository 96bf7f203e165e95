/*
 * On Vimba, an event without a camera never suggests a departure.
 */
#include "ListEvents.h"

namespace kestrik {

bool NoCameraMayBeLeaving(vmb::UpdateTriggerType) { return false; }

} // namespace kestrik
