// The three functions the host looks up in the library, with C linkage.
// Nothing else is exported.

#include "Exports.h"
#include "Description.h"
#include "Kestrik_TOP.h"

extern "C" {

// Describes the operator. Touches no instance; the same values every call.
KESTRIK_EXPORT void FillTOPPluginInfo(TD::TOP_PluginInfo* info)
{
    if (info == nullptr) {
        return;
    }
    info->apiVersion = TD::TOPCPlusPlusAPIVersion;
    info->executeMode = TD::TOP_ExecuteMode::CPUMem;
    kestrik::Describe(info->customOPInfo);
}

// One instance per operator node; the context is kept for the node's life.
KESTRIK_EXPORT TD::TOP_CPlusPlusBase* CreateTOPInstance(
    const TD::OP_NodeInfo* info, TD::TOP_Context* context)
{
    if (context == nullptr) {
        return nullptr; // no buffers could be had
    }
    try {
        return new Kestrik_TOP(info, context);
    } catch (...) {
        return nullptr; // out of memory: no instance
    }
}

// Destroys an instance made by CreateTOPInstance; null is ignored.
KESTRIK_EXPORT void DestroyTOPInstance(
    TD::TOP_CPlusPlusBase* instance, TD::TOP_Context* /*context*/)
{
    try {
        delete instance;
    } catch (...) {
    }
}

} // extern "C"
