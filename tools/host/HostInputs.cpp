#include "tools/host/HostInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kestrik::host {

void HostInputs::load(
    const std::vector<Parameter>& parameters, const std::map<std::string, HostDAT>& dats)
{
    parameters_ = parameters;
    dats_ = dats;
    releaseDATs();
    for (Parameter& p : parameters_) {
        if (p.numericKind()) {
            char text[32];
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

void HostInputs::releaseDATs() const { records_.clear(); }

const HostInputs::DatRecord* HostInputs::record(const char* name) const
{
    const Parameter* p = find(name);
    if (p == nullptr || p->kind != Parameter::Kind::DAT) {
        return nullptr;
    }
    const auto found = dats_.find(p->text);
    if (found == dats_.end()) {
        return nullptr;
    }
    const HostDAT& dat = found->second;
    auto made = std::make_unique<DatRecord>();
    std::size_t columns = 0;
    for (const std::vector<std::string>& row : dat.rows) {
        columns = std::max(columns, row.size());
    }
    // A table is rectangular: short rows are filled with empty cells.
    for (const std::vector<std::string>& row : dat.rows) {
        for (std::size_t col = 0; col < columns; ++col) {
            made->texts.push_back(col < row.size() ? row[col] : std::string());
        }
    }
    for (const std::string& text : made->texts) {
        made->cells.push_back(text.c_str());
    }
    made->path = found->first;
    const auto opId = static_cast<uint32_t>(std::distance(dats_.begin(), found) + 1);
    const auto rows = static_cast<int32_t>(dat.rows.size());
    const auto cols = static_cast<int32_t>(columns);
    made->v10.opPath = made->path.c_str();
    made->v10.opId = opId;
    made->v10.numRows = rows;
    made->v10.numCols = cols;
    made->v10.isTable = dat.isTable;
    made->v10.cells = made->cells.data();
    made->v11.opPath = made->path.c_str();
    made->v11.opId = opId;
    made->v11.numRows = rows;
    made->v11.numCols = cols;
    made->v11.isTable = dat.isTable;
    made->v11.cells = made->cells.data();
    records_.push_back(std::move(made));
    return records_.back().get();
}

const OP_DATInput* HostInputs::dat10(const char* name) const
{
    const DatRecord* found = record(name);
    return found != nullptr ? &found->v10 : nullptr;
}

const TD::OP_DATInput* HostInputs::dat11(const char* name) const
{
    const DatRecord* found = record(name);
    return found != nullptr ? &found->v11 : nullptr;
}

const OP_DATInput* HostInputs::getParDAT(const char* name) const { return dat10(name); }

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
