// One row of the table of features, written to the camera feature of its
// name by the feature's own type, and the feature read back as text; with,
// for a row the camera cannot take, the reason a user reads in the node's
// warning (the camera's range or entries where that helps).
//
// Values: an integer in decimal or 0x hex, off the feature's range or
// increment refused (never clamped nor rounded); a float, refused off its
// range (and its increment, where it gives one); an enumeration's entry,
// spelt as the camera spells it; a boolean as true/false, 1/0 or on/off in
// any case; a string as it is. A command runs only when asked. On Vimba X
// the feature may be one of the camera's stream or local device (see
// FindModuleFeature).
//
// Thread context: the caller's, which holds the camera for the call (the
// session's captureLock); no call is made outside it.

#ifndef KESTRIK_CAPTURE_FEATUREWRITER_H
#define KESTRIK_CAPTURE_FEATUREWRITER_H

#include <cstdint>
#include <string>

#include "CameraApi.h"
#include "FeatureTable.h"

namespace kestrik {

struct FeatureWrite {
    enum class Result {
        Written, // the camera took the value (or ran the command)
        Untouched, // nothing to write: an empty value, or a command not asked to run
        Refused, // see reason
        // The camera answered VmbErrorInvalidAccess: not writable now. While
        // it streams that may be a lock that a stop lifts.
        NotWritable,
    };
    Result result = Result::Untouched;
    std::string reason; // why refused, without the feature's name
    bool command = false; // the feature is a command
};

// Writes the row's value to its feature; a command feature is run only with
// runCommand. No read-back.
FeatureWrite WriteFeature(vmb::Camera& camera, const FeatureRow& row, bool runCommand);

// The feature's value as text ("1936", "1.8", "Rolling", "true"), read by
// its type; empty for a command, a feature the camera lacks or one it cannot
// read now.
std::string ReadFeature(vmb::Camera& camera, const std::string& name);

// The value forms, for the writes above. False when the text is not of the
// form (a boolean's in any case: "true", "false", "1", "0", "on", "off").
bool ParseInteger(const std::string& text, int64_t& value);
bool ParseFloat(const std::string& text, double& value);
bool ParseBoolean(const std::string& text, bool& value);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FEATUREWRITER_H
