#include "tools/host/NodeInfo.h"

#include <memory>

#include "tools/host/HostString.h"

namespace kestrik::host {

namespace {

// Larger tables or channel lists are taken as a fault of the operator; the
// host's own limits are not known.
constexpr int32_t kMostEntries = 4096;

// Each interface's types of the info calls.
struct Types10 {
    using Chan = ::OP_InfoCHOPChan;
    using Size = ::OP_InfoDATSize;
    using Entries = ::OP_InfoDATEntries;
    using String = ::OP_String;
    using Text = HostString;
};

struct Types11 {
    using Chan = TD::OP_InfoCHOPChan;
    using Size = TD::OP_InfoDATSize;
    using Entries = TD::OP_InfoDATEntries;
    using String = TD::OP_String;
    using Text = HostString11;
};

template <class Types, class Top> NodeInfo readInfo(Top& instance)
{
    using OP_InfoCHOPChan = typename Types::Chan;
    using OP_InfoDATSize = typename Types::Size;
    using OP_InfoDATEntries = typename Types::Entries;
    using OP_String = typename Types::String;
    using HostString = typename Types::Text;

    NodeInfo info;
    const int32_t channels = instance.getNumInfoCHOPChans(nullptr);
    if (channels < 0 || channels > kMostEntries) {
        info.problem = "getNumInfoCHOPChans gave " + std::to_string(channels);
    } else {
        for (int32_t i = 0; i < channels; ++i) {
            HostString name;
            OP_InfoCHOPChan chan{};
            chan.name = &name;
            chan.value = 0.0F;
            instance.getInfoCHOPChan(i, &chan, nullptr);
            info.channels.push_back({name.value(), chan.value});
        }
    }

    OP_InfoDATSize size{};
    if (instance.getInfoDATSize(&size, nullptr)) {
        if (size.rows < 0 || size.cols < 0 || size.rows > kMostEntries
            || size.cols > kMostEntries) {
            info.problem = "getInfoDATSize gave " + std::to_string(size.rows) + " x "
                + std::to_string(size.cols);
        } else {
            info.table.assign(static_cast<std::size_t>(size.rows),
                std::vector<std::string>(static_cast<std::size_t>(size.cols)));
            const int32_t lines = size.byColumn ? size.cols : size.rows;
            const int32_t entries = size.byColumn ? size.rows : size.cols;
            for (int32_t line = 0; line < lines; ++line) {
                std::vector<HostString> texts(static_cast<std::size_t>(entries));
                std::vector<OP_String*> values;
                for (HostString& text : texts) {
                    values.push_back(&text);
                }
                OP_InfoDATEntries record{};
                record.values = values.data();
                instance.getInfoDATEntries(line, entries, &record, nullptr);
                for (int32_t e = 0; e < entries; ++e) {
                    const std::string& text = texts[static_cast<std::size_t>(e)].value();
                    const auto row = static_cast<std::size_t>(size.byColumn ? e : line);
                    const auto col = static_cast<std::size_t>(size.byColumn ? line : e);
                    info.table[row][col] = text;
                }
            }
        }
    }

    HostString warning;
    instance.getWarningString(&warning, nullptr);
    info.warning = warning.value();
    HostString error;
    instance.getErrorString(&error, nullptr);
    info.error = error.value();
    HostString popup;
    instance.getInfoPopupString(&popup, nullptr);
    info.popup = popup.value();
    return info;
}

} // namespace

NodeInfo readNodeInfo(::TOP_CPlusPlusBase& instance) { return readInfo<Types10>(instance); }

NodeInfo readNodeInfo(TD::TOP_CPlusPlusBase& instance) { return readInfo<Types11>(instance); }

} // namespace kestrik::host
