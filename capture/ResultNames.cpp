/*
 * Turns a camera API result into text: a switch words the common codes, ApiNames the rest, and the
 * number goes ahead of either.
 */
#include "ResultNames.h"

#include "ApiNames.h"

namespace kestrik {

const char* ResultMeaning(VmbErrorType result)
{
    switch (result) {
    case VmbErrorInternalFault:
        return "internal fault of the camera API";
    case VmbErrorNotFound:
        return "not found";
    case VmbErrorInvalidAccess:
        return "access refused";
    case VmbErrorTimeout:
        return "timed out";
    case VmbErrorResources:
        return "not enough resources";
    case VmbErrorNoTL:
        return "no transport layer is installed";
    case VmbErrorIO:
        return "input/output error";
    default:
        // May be null, which passes straight on to the caller.
        return ApiNames::OwnResultMeaning(result);
    }
}

std::string ResultText(VmbErrorType result)
{
    std::string text = std::to_string(result);
    // Appending a null pointer to a std::string is undefined, so without a meaning the number
    // stands alone.
    if (const char* meaning = ResultMeaning(result)) {
        text += ", ";
        text += meaning;
    }
    return text;
}

} // namespace kestrik
