// A feature (a setting, a reading or a command) of one of Vimba X's modules:
// the camera, its local device or a stream.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_FEATURE_H
#define VMBCPP_FEATURE_H

#include <cstddef>

#include "VmbCPP/EnumEntry.h"
#include "VmbCPP/VmbCPPCommon.h"

namespace VmbCPP {

class Feature {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Feature(Impl* pImpl); // takes ownership; made by the runtime only
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;
    IMEXPORT virtual ~Feature();

    // Sets an enumeration or string feature; fails when the camera refuses
    // the value. A null literal does not compile.
    IMEXPORT VmbErrorType SetValue(const char* pValue);
    VmbErrorType SetValue(std::nullptr_t) = delete;

    // Float features (exposure, gain): the value, its range and increment.
    IMEXPORT VmbErrorType GetValue(double& value) const;
    IMEXPORT VmbErrorType SetValue(double value);
    IMEXPORT VmbErrorType GetRange(double& minimum, double& maximum) const;
    IMEXPORT VmbErrorType GetIncrement(double& increment) const;

    // Enumeration and string features: the current value.
    IMEXPORT VmbErrorType GetValue(std::string& value) const;
    // Enumeration features: their entries, and whether one entry is
    // available now.
    IMEXPORT VmbErrorType GetEntries(EnumEntryVector& entries);
    IMEXPORT VmbErrorType IsValueAvailable(const char* pValue, bool& available) const;
    VmbErrorType IsValueAvailable(std::nullptr_t, bool&) const = delete;

    // Integer features (sizes, offsets, binning): the value, its range and
    // increment.
    IMEXPORT VmbErrorType GetValue(VmbInt64_t& value) const;
    IMEXPORT VmbErrorType SetValue(VmbInt64_t value);
    IMEXPORT VmbErrorType GetRange(VmbInt64_t& minimum, VmbInt64_t& maximum) const;
    IMEXPORT VmbErrorType GetIncrement(VmbInt64_t& increment) const;

    // Boolean features.
    IMEXPORT VmbErrorType GetValue(bool& value) const;
    IMEXPORT VmbErrorType SetValue(bool value);

    // Starts a command feature; tells whether the last started command has
    // finished.
    IMEXPORT VmbErrorType RunCommand();
    IMEXPORT VmbErrorType IsCommandDone(bool& isDone) const;

    // What may be done with the feature now (this may change while the
    // camera streams), and whether a settings file carries it.
    IMEXPORT VmbErrorType IsReadable(bool& readable);
    IMEXPORT VmbErrorType IsWritable(bool& writable);
    IMEXPORT VmbErrorType IsStreamable(bool& streamable);

private:
    Impl* m_pImpl;
};

} // namespace VmbCPP

#endif // VMBCPP_FEATURE_H
