/*
 * Connects the host's callbacks to the camera node and the frame copier; most calls pass straight
 * to the node. The two meet in execute, where the node first turns the parameters into capture and
 * the copier then hands over a filled buffer. Neither the cook nor the camera menu lets an
 * exception reach the host.
 */
#include "Kestrik_TOP.h"

#include <cstring>
#include <optional>
#include <string>

#include "Parameters.h"

// The initializers follow the members' order: the signal exists before the node shares it, and the
// node before the copier borrows its session and starts a thread. context is dereferenced here, so
// it must not be null.
Kestrik_TOP::Kestrik_TOP(
    const TD::OP_NodeInfo* /*info*/, TD::TOP_Context* context, kestrik::ResetTiming& timing)
    : frameSignal(std::make_shared<kestrik::FrameSignal>())
    , node(timing, frameSignal)
    , copier(node.Session(), *context, *frameSignal)
{ }

Kestrik_TOP::~Kestrik_TOP() = default;

void Kestrik_TOP::getGeneralInfo(
    TD::TOP_GeneralInfo* ginfo, const TD::OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    ginfo->cookEveryFrame = true;
    ginfo->cookEveryFrameIfAsked = false;
    ginfo->inputSizeIndex = 0;
}

void Kestrik_TOP::execute(TD::TOP_Output* output, const TD::OP_Inputs* inputs, void* /*reserved1*/)
{
    try {
        // Comes before the early returns, so buffers are given back even on cooks without capture.
        copier.ReturnUnused();
        if (!node.Follow(*inputs)) {
            copier.Discard();
            return;
        }
        // Set before Take, so a changed parameter already decides which frame this cook gets.
        copier.SetNewest(inputs->getParInt(kParNewestframe, 0) != 0);
        std::optional<kestrik::FrameCopier::Filled> ready = copier.Take();
        if (!ready) {
            return;
        }
        output->uploadBuffer(&ready->buffer, ready->info, nullptr);
        // Reached only after uploadBuffer returns; a cook that uploads nothing reports no frame as
        // shown.
        node.Session().Shown(ready->frame);
    } catch (...) {
        // Nothing uploaded: the host keeps the last picture.
    }
}

int32_t Kestrik_TOP::getNumInfoCHOPChans(void* /*reserved1*/) { return node.InfoChannelCount(); }

void Kestrik_TOP::getInfoCHOPChan(int32_t index, TD::OP_InfoCHOPChan* chan, void* /*reserved1*/)
{
    node.InfoChannel(index, *chan);
}

bool Kestrik_TOP::getInfoDATSize(TD::OP_InfoDATSize* infoSize, void* /*reserved1*/)
{
    node.InfoTableSize(*infoSize);
    return true;
}

void Kestrik_TOP::getInfoDATEntries(
    int32_t index, int32_t nEntries, TD::OP_InfoDATEntries* entries, void* /*reserved1*/)
{
    node.InfoTableEntries(index, nEntries, *entries);
}

void Kestrik_TOP::getWarningString(TD::OP_String* warning, void* /*reserved1*/)
{
    node.Warning(*warning);
}

void Kestrik_TOP::getErrorString(TD::OP_String* error, void* /*reserved1*/) { node.Error(*error); }

void Kestrik_TOP::getInfoPopupString(TD::OP_String* popup, void* /*reserved1*/)
{
    node.Popup(*popup);
}

void Kestrik_TOP::setupParameters(TD::OP_ParameterManager* manager, void* /*reserved1*/)
{
    node.SetupParameters(*manager);
}

void Kestrik_TOP::pulsePressed(const char* name, void* /*reserved1*/) { node.Pulse(name); }

void Kestrik_TOP::buildDynamicMenu(
    const TD::OP_Inputs* /*inputs*/, TD::OP_BuildDynamicMenuInfo* info, void* /*reserved1*/)
{
    if (info == nullptr || info->name == nullptr || std::strcmp(info->name, kParCamera) != 0) {
        return;
    }
    try {
        constexpr char kRowPrefix[] = "camera:";
        for (const auto& [row, label] : node.Session().Cameras()) {
            // sizeof counts the terminating null, hence the minus 1: the prefix is 7 characters,
            // and "camera:DEV_SIM0" gives "DEV_SIM0". A row without the prefix is used whole.
            const std::string id = row.compare(0, sizeof kRowPrefix - 1, kRowPrefix) == 0
                ? row.substr(sizeof kRowPrefix - 1)
                : row;
            info->addMenuEntry(id.c_str(), label.c_str());
        }
    } catch (...) {
    }
}
