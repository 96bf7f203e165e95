/*
 * The Vimba wording and result checks behind ApiNames. No result has a meaning of its own here,
 * and none signals a start elsewhere.
 */
#include "ApiNames.h"

namespace kestrik::ApiNames {

const char* NoApi() { return "No Vimba"; }

const char* Runtime() { return "the Vimba runtime"; }

const char* OwnResultMeaning(VmbErrorType) { return nullptr; }

bool NoTransportLayer(VmbErrorType result) { return result == VmbErrorNoTL; }

bool StartedElsewhere(VmbErrorType) { return false; }

bool OpenElsewhere(VmbErrorType result) { return result == VmbErrorInvalidAccess; }

} // namespace kestrik::ApiNames
