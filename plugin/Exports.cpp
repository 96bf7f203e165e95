// The three functions the host looks up in the library, with C linkage.
// Nothing else is exported.

#include "Kestrik_TOP.h"

#ifdef _WIN32
#define KESTRIK_EXPORT __declspec(dllexport)
#else
#define KESTRIK_EXPORT __attribute__((visibility("default")))
#endif

#ifndef KESTRIK_AUTHOR_EMAIL
#define KESTRIK_AUTHOR_EMAIL ""
#endif

namespace {

// The version of the host's interface this operator is written for.
constexpr int32_t kInterfaceVersion = 10;

} // namespace

extern "C" {

// Describes the operator. Touches no instance; the same values every call.
KESTRIK_EXPORT void FillTOPPluginInfo(TOP_PluginInfo* info)
{
    if (info == nullptr) {
        return;
    }
    info->apiVersion = kInterfaceVersion;
    info->executeMode = TOP_ExecuteMode::CPUMemWriteOnly;
    info->customOPInfo.opType->setString("KESTRIK Cam");
    info->customOPInfo.opLabel->setString("KESTRIK CAMERA");
    info->customOPInfo.opIcon->setString("CPM");
    info->customOPInfo.authorName->setString("Kestrik");
    info->customOPInfo.authorEmail->setString(KESTRIK_AUTHOR_EMAIL);
    info->customOPInfo.minInputs = 0;
    info->customOPInfo.maxInputs = 1;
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
