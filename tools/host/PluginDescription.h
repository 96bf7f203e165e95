// The operator description, read from the plug-in information record the way
// the host reads it, and the host's verdict on it.

#ifndef KESTRIK_TOOLS_HOST_PLUGINDESCRIPTION_H
#define KESTRIK_TOOLS_HOST_PLUGINDESCRIPTION_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "host/v11/TOP_CPlusPlusBase.h"

namespace kestrik::host {

struct PluginDescription {
    int32_t apiVersion = 0;
    int32_t executeMode = 0;
    std::string opType;
    std::string opLabel;
    std::string opIcon;
    int32_t minInputs = 0;
    int32_t maxInputs = 0;
    std::string authorName;
    std::string authorEmail;

    // Why the host lists the operator in none of its menus; empty when it
    // does. An operator that is not listed still loads by hand into a C++
    // TOP node.
    std::vector<std::string> namingProblems;
    bool listed() const { return namingProblems.empty(); }
};

// Calls fill on a record that is all zero bytes (interface version 0,
// execute mode OpenGL_FBO) but for the host's text objects, and reads the
// fields back by their byte offsets.
PluginDescription describePlugin(const std::function<void(::TOP_PluginInfo*)>& fill);
// The same for interface 11's record (the same layout).
PluginDescription describePlugin11(const std::function<void(TD::TOP_PluginInfo*)>& fill);

// The host's rules for an operator it lists: opType, opLabel, opIcon,
// authorName and authorEmail all filled; opType a capital letter, then only
// lower case letters and digits. (That opType is unique among the installed
// plug-ins cannot be told with one plug-in.) One line a broken rule.
std::vector<std::string> namingProblems(const PluginDescription& description);

// Whether an execute mode gives the operator CPU buffers: CPUMemWriteOnly or
// CPUMemReadWrite.
bool cpuExecuteMode(int32_t executeMode);
// Interface 11's: CPUMem (1) only.
bool cpuExecuteMode11(int32_t executeMode);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_PLUGINDESCRIPTION_H
