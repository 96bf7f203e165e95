// How the operator describes itself to the host: its type name, label, icon
// text, author and inputs, the same in both interfaces.

#ifndef KESTRIK_PLUGIN_DESCRIPTION_H
#define KESTRIK_PLUGIN_DESCRIPTION_H

#include "HostInterface.h"

namespace kestrik {

// Writes the description into the host's record: the texts, then the
// inputs. Leaves the operator's and Python's versions as the host set them.
void Describe(hostapi::OP_CustomOPInfo& info);

} // namespace kestrik

#endif // KESTRIK_PLUGIN_DESCRIPTION_H
