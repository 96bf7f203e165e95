/*
 * Builds a node's parameter list from an operator's declarations. The append methods are thin:
 * each picks a kind and, where the kind implies one, a component count, then hands over to
 * numeric, text or items, which interface 11's manager also calls directly. Those three check the
 * name first, then add a Parameter that owns copies of the texts. A refusal goes through refuse,
 * which lists it and gives back the result for the operator. Names are compared with what is
 * already listed, so of two equal names the one declared first wins.
 */
#include "tools/host/HostParameterManager.h"

#include <utility>

namespace kestrik::host {

HostParameterManager::HostParameterManager(
    std::vector<Parameter>& parameters, std::vector<RefusedParameter>& refused)
    : parameters_(parameters)
    , refused_(refused)
{ }

// Hands back the result it was given, so that a caller can record and leave in one statement. The
// name may be null here, and a std::string must not be built from null, hence the replacement
// text.
OP_ParAppendResult HostParameterManager::refuse(
    const char* name, Parameter::Kind kind, OP_ParAppendResult result, std::string reason)
{
    refused_.push_back({name != nullptr ? name : "(null)", kindName(kind), std::move(reason)});
    return result;
}

OP_ParAppendResult HostParameterManager::checkName(const char* name, Parameter::Kind kind)
{
    // Tested before the loop, which compares a std::string with a C string: that is undefined for
    // null.
    if (!validParameterName(name)) {
        return refuse(name, kind, OP_ParAppendResult::InvalidName,
            "a name is a capital letter, then only lower case letters and digits");
    }
    // Looks through the accepted entries only. A "Scale" refused for its size does not hold the
    // name, so a later "Scale" with a good size is taken.
    for (const Parameter& existing : parameters_) {
        if (existing.name == name) {
            return refuse(name, kind, OP_ParAppendResult::InvalidName, "the name is taken");
        }
    }
    return OP_ParAppendResult::Success;
}

OP_ParAppendResult HostParameterManager::numeric(
    Parameter::Kind kind, int32_t size, const OP_NumericParameter& np)
{
    // The name is judged before the size: a declaration with both wrong leaves one refusal and
    // gives InvalidName.
    const OP_ParAppendResult named = checkName(np.name, kind);
    if (named != OP_ParAppendResult::Success) {
        return named;
    }
    // The kinds with a fixed count pass by construction; it is the size an operator gives for
    // Float or Int that can fail here, such as 0 or 5.
    if (size < 1 || size > 4) {
        return refuse(np.name, kind, OP_ParAppendResult::InvalidSize,
            "a numeric parameter has 1 to 4 components, not " + std::to_string(size));
    }
    Parameter p;
    p.kind = kind;
    p.size = size;
    p.name = np.name;
    // The flag keeps a null label apart from an empty one, since both are stored as empty text.
    // The page is treated the same way.
    p.hasLabel = np.label != nullptr;
    p.label = p.hasLabel ? np.label : "";
    p.hasPage = np.page != nullptr;
    p.page = p.hasPage ? np.page : "";
    // The record is copied whole, then its three text pointers are cleared: they point to the
    // operator's strings, which need not outlive the call. The owned copies above replace them.
    p.numeric = np;
    p.numeric.name = nullptr;
    p.numeric.label = nullptr;
    p.numeric.page = nullptr;
    // Four defaults are copied whatever the size: with size 2, values[2] and values[3] hold
    // whatever the operator's record had there.
    for (int i = 0; i < 4; ++i) {
        p.values[i] = np.defaultValues[i];
    }
    // Only the current value is cleared; the declared default stays in p.numeric.
    if (kind == Parameter::Kind::Pulse) {
        p.values[0] = 0.0; // a pulse has no lasting value
    }
    parameters_.push_back(std::move(p));
    return OP_ParAppendResult::Success;
}

// Nothing but the name can be refused here: a null label, page or default becomes empty text. On
// success exactly one entry is added, at the end of the list, which items relies on.
OP_ParAppendResult HostParameterManager::text(Parameter::Kind kind, const OP_StringParameter& sp)
{
    const OP_ParAppendResult named = checkName(sp.name, kind);
    if (named != OP_ParAppendResult::Success) {
        return named;
    }
    Parameter p;
    p.kind = kind;
    p.name = sp.name;
    p.hasLabel = sp.label != nullptr;
    p.label = p.hasLabel ? sp.label : "";
    p.hasPage = sp.page != nullptr;
    p.page = p.hasPage ? sp.page : "";
    p.defaultText = sp.defaultValue != nullptr ? sp.defaultValue : "";
    p.text = p.defaultText;
    parameters_.push_back(std::move(p));
    return OP_ParAppendResult::Success;
}

OP_ParAppendResult HostParameterManager::appendFloat(const OP_NumericParameter& np, int32_t size)
{
    return numeric(Parameter::Kind::Float, size, np);
}

OP_ParAppendResult HostParameterManager::appendInt(const OP_NumericParameter& np, int32_t size)
{
    return numeric(Parameter::Kind::Int, size, np);
}

OP_ParAppendResult HostParameterManager::appendXY(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::XY, 2, np);
}

OP_ParAppendResult HostParameterManager::appendXYZ(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::XYZ, 3, np);
}

OP_ParAppendResult HostParameterManager::appendUV(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::UV, 2, np);
}

OP_ParAppendResult HostParameterManager::appendUVW(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::UVW, 3, np);
}

OP_ParAppendResult HostParameterManager::appendRGB(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::RGB, 3, np);
}

OP_ParAppendResult HostParameterManager::appendRGBA(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::RGBA, 4, np);
}

OP_ParAppendResult HostParameterManager::appendToggle(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::Toggle, 1, np);
}

OP_ParAppendResult HostParameterManager::appendPulse(const OP_NumericParameter& np)
{
    return numeric(Parameter::Kind::Pulse, 1, np);
}

OP_ParAppendResult HostParameterManager::appendString(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::String, sp);
}

OP_ParAppendResult HostParameterManager::appendFile(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::File, sp);
}

OP_ParAppendResult HostParameterManager::appendFolder(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::Folder, sp);
}

OP_ParAppendResult HostParameterManager::appendDAT(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::DAT, sp);
}

OP_ParAppendResult HostParameterManager::appendCHOP(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::CHOP, sp);
}

OP_ParAppendResult HostParameterManager::appendTOP(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::TOP, sp);
}

OP_ParAppendResult HostParameterManager::appendObject(const OP_StringParameter& sp)
{
    return text(Parameter::Kind::Object, sp);
}

OP_ParAppendResult HostParameterManager::appendMenu(
    const OP_StringParameter& sp, int32_t nItems, const char** names, const char** labels)
{
    return items(Parameter::Kind::Menu, sp, nItems, names, labels);
}

// Adds the entry through text, fills in its items in place, and takes it out again when an item is
// incomplete, so that a refused menu leaves the list as it was.
OP_ParAppendResult HostParameterManager::items(Parameter::Kind kind, const OP_StringParameter& sp,
    int32_t nItems, const char** names, const char** labels)
{
    const OP_ParAppendResult named = checkName(sp.name, kind);
    if (named != OP_ParAppendResult::Success) {
        return named;
    }
    // What the host does with missing item texts is not known; it is refused.
    if (nItems < 0 || (nItems > 0 && (names == nullptr || labels == nullptr))) {
        return refuse(sp.name, kind, OP_ParAppendResult::InvalidSize,
            "a menu needs a name and a label for each of its items");
    }
    // The name has passed checkName and the list has not changed since, so text succeeds and the
    // new entry stands at the old size. The reference p is good only while the vector is neither
    // grown nor shortened past it.
    const std::size_t sizeBefore = parameters_.size();
    text(kind, sp);
    Parameter& p = parameters_[sizeBefore];
    for (int32_t i = 0; i < nItems; ++i) {
        if (names[i] == nullptr || labels[i] == nullptr) {
            parameters_.pop_back();
            return refuse(sp.name, kind, OP_ParAppendResult::InvalidSize,
                "menu item " + std::to_string(i) + " has no name or no label");
        }
        p.itemNames.emplace_back(names[i]);
        p.itemLabels.emplace_back(labels[i]);
    }
    // The default names an item; one that names none selects the first item
    // (the host's choice there is not known).
    std::size_t selected = 0;
    // There is no early exit, so among equal names the last one wins: items a, b, a with default a
    // select 2, and default c selects 0.
    for (std::size_t i = 0; i < p.itemNames.size(); ++i) {
        if (p.itemNames[i] == p.defaultText) {
            selected = i;
        }
    }
    p.values[0] = static_cast<double>(selected);
    // A menu's text is brought in line with the selected item, so an unknown default is replaced
    // by the first item's name. Without items it becomes empty, which also avoids indexing an
    // empty list.
    if (kind == Parameter::Kind::Menu) {
        p.text = p.itemNames.empty() ? "" : p.itemNames[selected];
    } // a string menu's value is any text: its default as given
    return OP_ParAppendResult::Success;
}

} // namespace kestrik::host
