/*
 * Answers an operator's parameter queries from a private copy of the node's parameters. load
 * replaces the copy and empties the log of names. After that the getters that take a name go
 * through find, which logs it and looks it up, and the numeric ones pass the result to component,
 * which picks or converts one value. Pointers from find and getParString reach into the copy, so
 * they hold until the next load.
 */
#include "tools/host/HostInputs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrik::host {

void HostInputs::load(const std::vector<Parameter>& parameters)
{
    parameters_ = parameters;
    for (Parameter& p : parameters_) {
        if (p.numericKind()) {
            char text[32];
            // The text comes from the first component alone, with six significant digits: 0.5
            // gives "0.5", 1234567 gives "1.23457e+06".
            std::snprintf(text, sizeof text, "%g", p.values[0]);
            p.text = text;
        }
    }
    reads_.clear();
}

const Parameter* HostInputs::find(const char* name) const
{
    // Logged before the lookup, so null and unknown names show in reads() too.
    reads_.emplace_back(name != nullptr ? name : "(null)");
    if (name == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(name);
    for (const Parameter& p : parameters_) {
        if (p.name.size() == length && std::memcmp(p.name.data(), name, length) == 0) {
            return &p;
        }
    }
    return nullptr;
}

double HostInputs::component(const Parameter* p, int32_t index) const
{
    if (p == nullptr) {
        return 0.0;
    }
    if (p->kind == Parameter::Kind::Menu) {
        return p->values[0];
    }
    if (!p->numericKind()) {
        // strtod takes the leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
        return std::strtod(p->text.c_str(), nullptr);
    }
    // The bound is the four stored values, not the declared size, so an index past that size reads
    // what is stored there.
    return index >= 0 && index < 4 ? p->values[index] : 0.0;
}

const OP_DATInput* HostInputs::getParDAT(const char* name) const
{
    // Called for its log entry alone.
    find(name);
    return nullptr; // the host runs no other operators
}

const OP_TOPInput* HostInputs::getParTOP(const char* name) const
{
    find(name);
    return nullptr;
}

const OP_CHOPInput* HostInputs::getParCHOP(const char* name) const
{
    find(name);
    return nullptr;
}

const OP_ObjectInput* HostInputs::getParObject(const char* name) const
{
    find(name);
    return nullptr;
}

double HostInputs::getParDouble(const char* name, int32_t index) const
{
    return component(find(name), index);
}

void HostInputs::getParDouble2(const char* name, double& v0, double& v1) const
{
    // One find serves all components, so the log gets one entry per call.
    const Parameter* p = find(name);
    v0 = component(p, 0);
    v1 = component(p, 1);
}

void HostInputs::getParDouble3(const char* name, double& v0, double& v1, double& v2) const
{
    const Parameter* p = find(name);
    v0 = component(p, 0);
    v1 = component(p, 1);
    v2 = component(p, 2);
}

void HostInputs::getParDouble4(
    const char* name, double& v0, double& v1, double& v2, double& v3) const
{
    const Parameter* p = find(name);
    v0 = component(p, 0);
    v1 = component(p, 1);
    v2 = component(p, 2);
    v3 = component(p, 3);
}

namespace {

// lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a bare cast would give
// 2 and -2.
int32_t toInt(double value) { return static_cast<int32_t>(std::lround(value)); }

} // namespace

int32_t HostInputs::getParInt(const char* name, int32_t index) const
{
    return toInt(component(find(name), index));
}

void HostInputs::getParInt2(const char* name, int32_t& v0, int32_t& v1) const
{
    const Parameter* p = find(name);
    v0 = toInt(component(p, 0));
    v1 = toInt(component(p, 1));
}

void HostInputs::getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const
{
    const Parameter* p = find(name);
    v0 = toInt(component(p, 0));
    v1 = toInt(component(p, 1));
    v2 = toInt(component(p, 2));
}

void HostInputs::getParInt4(
    const char* name, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const
{
    const Parameter* p = find(name);
    v0 = toInt(component(p, 0));
    v1 = toInt(component(p, 1));
    v2 = toInt(component(p, 2));
    v3 = toInt(component(p, 3));
}

const char* HostInputs::getParString(const char* name) const
{
    const Parameter* p = find(name);
    return p != nullptr ? p->text.c_str() : nullptr;
}

} // namespace kestrik::host
