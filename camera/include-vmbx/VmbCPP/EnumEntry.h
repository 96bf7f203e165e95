// One entry of an enumeration feature, a value that describes itself.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_ENUMENTRY_H
#define VMBCPP_ENUMENTRY_H

#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class EnumEntry {
public:
    // The runtime's own state behind the entry. An entry made here, not by
    // the runtime, describes nothing: its getters fail.
    struct Impl;
    IMEXPORT EnumEntry();
    IMEXPORT EnumEntry(const EnumEntry& other);
    IMEXPORT EnumEntry& operator=(const EnumEntry& other);
    IMEXPORT virtual ~EnumEntry();

    // The entry's name (what Feature::SetValue(const char*) takes) and its
    // integer value.
    IMEXPORT VmbErrorType GetName(std::string& name) const;
    IMEXPORT VmbErrorType GetValue(VmbInt64_t& value) const;

private:
    Impl* m_pImpl;
};

} // namespace VmbCPP

#endif // VMBCPP_ENUMENTRY_H
