/*
 * Remembers that a text was given, even a null one, apart from the text itself.
 */
#include "tools/host/HostString.h"

namespace kestrik::host {

void HostString::setString(const char* val)
{
    value_ = val != nullptr ? val : "";
    set_ = true;
}

} // namespace kestrik::host
