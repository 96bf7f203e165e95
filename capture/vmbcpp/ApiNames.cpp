/*
 * The Vimba X wording and result checks behind ApiNames. Several conditions have two result codes
 * here, an older one and a more specific one, and the checks accept either.
 */
#include "ApiNames.h"

namespace kestrik::ApiNames {

const char* NoApi() { return "No Vimba X"; }

const char* Runtime() { return "Vimba X"; }

const char* OwnResultMeaning(VmbErrorType result)
{
    switch (result) {
    case VmbErrorBusy:
        return "busy";
    case VmbErrorNoData:
        return "no data";
    case VmbErrorInUse:
        return "in use";
    case VmbErrorUnknown:
        return "unknown error";
    case VmbErrorNotAvailable:
        return "not available";
    case VmbErrorNotInitialized:
        return "not initialised";
    case VmbErrorAlready:
        return "already started in this process";
    case VmbErrorTLNotFound:
        return "transport layer not found";
    case VmbErrorAmbiguous:
        return "ambiguous";
    case VmbErrorRetriesExceeded:
        return "retries exceeded";
    case VmbErrorInsufficientBufferCount:
        return "too few frames announced";
    // Null tells the caller that this API adds no wording for the result.
    default:
        return nullptr;
    }
}

bool NoTransportLayer(VmbErrorType result)
{
    return result == VmbErrorNoTL || result == VmbErrorTLNotFound;
}

// Only this code counts: the API is already running in this process.
bool StartedElsewhere(VmbErrorType result) { return result == VmbErrorAlready; }

bool OpenElsewhere(VmbErrorType result)
{
    // Both codes are taken to mean that someone else holds the camera.
    return result == VmbErrorInvalidAccess || result == VmbErrorInUse;
}

} // namespace kestrik::ApiNames
