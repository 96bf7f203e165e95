// The three functions the host looks up in the library, with C linkage.
// Nothing else is exported.

#include "Exports.h"
#include "Description.h"
#include "Kestrik_TOP.h"

extern "C" {

// Describes the operator. Touches no instance; the same values every call.
KESTRIK_EXPORT void FillTOPPluginInfo(TOP_PluginInfo* info)
{
    if (info == nullptr) {
        return;
    }
    info->apiVersion = TOPCPlusPlusAPIVersion;
    info->executeMode = TOP_ExecuteMode::CPUMemWriteOnly;
    kestrik::Describe(info->customOPInfo);
}

// One instance per operator node; the creation arguments are not read.
KESTRIK_EXPORT TOP_CPlusPlusBase* CreateTOPInstance(
    const OP_NodeInfo* info, TOP_Context* /*context*/)
{
    try {
        return new Kestrik_TOP(info);
    } catch (...) {
        return nullptr; // out of memory: no instance
    }
}

// Destroys an instance made by CreateTOPInstance; null is ignored.
KESTRIK_EXPORT void DestroyTOPInstance(TOP_CPlusPlusBase* instance, TOP_Context* /*context*/)
{
    try {
        delete instance;
    } catch (...) {
    }
}

} // extern "C"
