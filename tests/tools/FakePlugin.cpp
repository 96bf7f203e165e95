// Libraries that look like a plug-in but are not a usable one, for the host
// runner's refusals: one that lacks exports, one built for another interface
// version.

#include "TOP_CPlusPlusBase.h"

extern "C" {

__attribute__((visibility("default"))) void FillTOPPluginInfo(TOP_PluginInfo* info)
{
    info->apiVersion = FAKE_API_VERSION;
    info->executeMode = TOP_ExecuteMode::CPUMemWriteOnly;
    info->customOPInfo.opType->setString("Fake");
    info->customOPInfo.opLabel->setString("FAKE");
    info->customOPInfo.opIcon->setString("FAK");
    info->customOPInfo.authorName->setString("");
    info->customOPInfo.authorEmail->setString("");
}

#ifndef FAKE_MISSING_EXPORTS
__attribute__((visibility("default"))) TOP_CPlusPlusBase* CreateTOPInstance(
    const OP_NodeInfo*, TOP_Context*)
{
    return nullptr;
}

__attribute__((visibility("default"))) void DestroyTOPInstance(TOP_CPlusPlusBase*, TOP_Context*) { }
#endif
}
