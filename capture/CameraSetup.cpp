/*
 * Turns the chosen user set into a selector entry, then has the camera load it within a time
 * limit.
 */
#include "CameraSetup.h"

#include "CameraFeatures.h"

namespace kestrik {

const char* UserSetName(UserSet set)
{
    switch (set) {
    case UserSet::Camera:
        return nullptr;
    case UserSet::Default:
        return "Default";
    case UserSet::UserSet1:
        return "UserSet1";
    case UserSet::UserSet2:
        return "UserSet2";
    case UserSet::UserSet3:
        return "UserSet3";
    }
    // A value no case lists also gives null, which LoadUserSet reports as success with nothing
    // loaded.
    return nullptr;
}

bool LoadUserSet(vmb::Camera& camera, UserSet set, ResetTiming& timing)
{
    const char* name = UserSetName(set);
    if (name == nullptr) {
        return true;
    }
    // The load acts on the selected set, so a failed selection must skip the command.
    return SetEntry(camera, kFeatureUserSetSelector, name) == VmbErrorSuccess
        && RunAndWait(camera, kFeatureUserSetLoad, kUserSetLoadTimeout, timing)
        == CommandResult::Done;
}

} // namespace kestrik
