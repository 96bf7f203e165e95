#include "tools/host/PluginDescription.h"

#include <cstring>
#include <utility>

#include "tools/host/HostString.h"
#include "tools/host/Values11.h"

namespace kestrik::host {

namespace {

// Copies the bytes instead of casting the address, which avoids alignment and aliasing trouble. T
// must be trivially copyable, and offset + sizeof(T) must stay within the record.
template <class T> T readAt(const unsigned char* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

bool validOpType(const std::string& type)
{
    if (type.empty() || !(type[0] >= 'A' && type[0] <= 'Z')) {
        return false;
    }
    for (std::size_t i = 1; i < type.size(); ++i) {
        const char c = type[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Both interfaces' records have the same layout; only the types differ.
template <class Info, class Text, class String>
PluginDescription describe(const std::function<void(Info*)>& fill)
{
    using TOP_PluginInfo = Info;
    using OP_String = String;
    Text opType;
    Text opLabel;
    Text opIcon;
    Text authorName;
    Text authorEmail;
    Text pythonVersion;

    // The record as raw bytes: the host's text objects go in at their offsets.
    alignas(8) unsigned char record[sizeof(TOP_PluginInfo)] = {};
    const std::pair<std::size_t, OP_String*> texts[]
        = {{offsetof(TOP_PluginInfo, customOPInfo.opType), &opType},
            {offsetof(TOP_PluginInfo, customOPInfo.opLabel), &opLabel},
            {offsetof(TOP_PluginInfo, customOPInfo.opIcon), &opIcon},
            {offsetof(TOP_PluginInfo, customOPInfo.authorName), &authorName},
            {offsetof(TOP_PluginInfo, customOPInfo.authorEmail), &authorEmail},
            {offsetof(TOP_PluginInfo, customOPInfo.pythonVersion), &pythonVersion}};
    for (const auto& [offset, text] : texts) {
        // The pointer itself goes into the record, as the host puts it there.
        std::memcpy(
            record + offset, &text, sizeof(OP_String*)); // NOLINT(bugprone-sizeof-expression)
    }
    fill(reinterpret_cast<TOP_PluginInfo*>(record));

    PluginDescription d;
    d.apiVersion = readAt<int32_t>(record, offsetof(TOP_PluginInfo, apiVersion));
    d.executeMode = readAt<int32_t>(record, offsetof(TOP_PluginInfo, executeMode));
    d.opType = opType.value();
    d.opLabel = opLabel.value();
    d.opIcon = opIcon.value();
    d.minInputs = readAt<int32_t>(record, offsetof(TOP_PluginInfo, customOPInfo.minInputs));
    d.maxInputs = readAt<int32_t>(record, offsetof(TOP_PluginInfo, customOPInfo.maxInputs));
    d.authorName = authorName.value();
    d.authorEmail = authorEmail.value();
    d.namingProblems = namingProblems(d);
    return d;
}

} // namespace

PluginDescription describePlugin(const std::function<void(::TOP_PluginInfo*)>& fill)
{
    return describe<::TOP_PluginInfo, HostString, ::OP_String>(fill);
}

PluginDescription describePlugin11(const std::function<void(TD::TOP_PluginInfo*)>& fill)
{
    return describe<TD::TOP_PluginInfo, HostString11, TD::OP_String>(fill);
}

std::vector<std::string> namingProblems(const PluginDescription& d)
{
    std::vector<std::string> problems;
    const std::pair<const char*, const std::string*> fields[]
        = {{"opType", &d.opType}, {"opLabel", &d.opLabel}, {"opIcon", &d.opIcon},
            {"authorName", &d.authorName}, {"authorEmail", &d.authorEmail}};
    for (const auto& [name, value] : fields) {
        if (value->empty()) {
            problems.push_back(std::string(name) + " is empty");
        }
    }
    // An empty opType already has its line from the loop above; skipping it here keeps it from
    // being reported twice. "Kestrik2" passes, "KestrikTop" fails at its second capital.
    if (!d.opType.empty() && !validOpType(d.opType)) {
        problems.push_back("opType \"" + d.opType
            + "\" is not a capital letter followed by only lower case letters and digits");
    }
    return problems;
}

bool cpuExecuteMode(int32_t executeMode)
{
    return executeMode == static_cast<int32_t>(::TOP_ExecuteMode::CPUMemWriteOnly)
        || executeMode == static_cast<int32_t>(::TOP_ExecuteMode::CPUMemReadWrite);
}

bool cpuExecuteMode11(int32_t executeMode) { return executeMode == values11::executeMode::kCPUMem; }

} // namespace kestrik::host
