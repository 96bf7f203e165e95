// A camera feature (a setting, a reading or a command) of the camera API.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef AVT_VMBAPI_FEATURE_H
#define AVT_VMBAPI_FEATURE_H

#include "VimbaCPP/Include/VimbaCPPCommon.h"

namespace AVT {
namespace VmbAPI {

class Feature {
public:
    // The runtime's own state behind the handle.
    struct Impl;
    explicit Feature(Impl* pImpl); // takes ownership; made by the runtime only
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;
    IMEXPORT virtual ~Feature();

    // The type of the feature's value: which of the getters and setters
    // below it answers.
    IMEXPORT VmbErrorType GetDataType(VmbFeatureDataType& dataType) const;
    // Whether the feature can be read, and written, now (a feature locked
    // while the camera streams is not writable meanwhile).
    IMEXPORT VmbErrorType IsReadable(bool& isReadable);
    IMEXPORT VmbErrorType IsWritable(bool& isWritable);

    // Sets an enumeration or string feature; fails when the camera refuses the value.
    IMEXPORT VmbErrorType SetValue(const char* pValue);

    // Float features (exposure, gain): the value, its range and increment.
    IMEXPORT VmbErrorType GetValue(double& value) const;
    IMEXPORT VmbErrorType SetValue(double value);
    IMEXPORT VmbErrorType GetRange(double& minimum, double& maximum) const;
    IMEXPORT VmbErrorType GetIncrement(double& increment) const;

    // Enumeration and string features: the current value.
    IMEXPORT VmbErrorType GetValue(std::string& value) const;
    // Enumeration features: the names of the entries available now, and
    // whether one entry is.
    IMEXPORT VmbErrorType GetValues(StringVector& values);
    IMEXPORT VmbErrorType IsValueAvailable(const char* pValue, bool& available) const;

    // Integer features (sizes, offsets, binning): the value, its range and
    // increment.
    IMEXPORT VmbErrorType GetValue(VmbInt64_t& value) const;
    IMEXPORT VmbErrorType SetValue(VmbInt32_t value);
    IMEXPORT VmbErrorType SetValue(VmbInt64_t value);
    IMEXPORT VmbErrorType GetRange(VmbInt64_t& minimum, VmbInt64_t& maximum) const;
    IMEXPORT VmbErrorType GetIncrement(VmbInt64_t& increment) const;

    // Boolean features.
    IMEXPORT VmbErrorType GetValue(bool& value) const;
    IMEXPORT VmbErrorType SetValue(bool value);

    // Starts a command feature.
    IMEXPORT VmbErrorType RunCommand();

    // Tells whether the last started command has finished.
    IMEXPORT VmbErrorType IsCommandDone(bool& isDone) const;

private:
    Impl* m_pImpl;
};

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_FEATURE_H
