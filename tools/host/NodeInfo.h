// What the host reads from an operator after each cook: its info channels,
// its info table, and its warning, error and popup texts.

#ifndef KESTRIK_TOOLS_HOST_NODEINFO_H
#define KESTRIK_TOOLS_HOST_NODEINFO_H

#include <string>
#include <vector>

#include "host/v10/TOP_CPlusPlusBase.h"
#include "host/v11/TOP_CPlusPlusBase.h"

namespace kestrik::host {

struct InfoChannel {
    std::string name;
    float value = 0.0F;
};

struct NodeInfo {
    std::vector<InfoChannel> channels;
    // Row by row, each with as many texts as the table has columns; empty
    // when the operator has no table.
    std::vector<std::vector<std::string>> table;
    std::string warning;
    std::string error;
    std::string popup;
    // What the host could not take (e.g. a table of negative size); empty
    // when it took everything.
    std::string problem;
};

// The host's info, warning, error and popup calls, in its order:
// getNumInfoCHOPChans, getInfoCHOPChan for each channel, getInfoDATSize,
// getInfoDATEntries for each row (or column, for a table given by column),
// getWarningString, getErrorString, getInfoPopupString.
NodeInfo readNodeInfo(::TOP_CPlusPlusBase& instance);
NodeInfo readNodeInfo(TD::TOP_CPlusPlusBase& instance);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_NODEINFO_H
