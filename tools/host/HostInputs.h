// The host's OP_Inputs for one cook: a copy of the node's parameter values
// taken as the cook starts, so that a value changed meanwhile on another
// thread shows from the next cook on. The node has no inputs.
//
// A DAT parameter's text is a path; getParDAT gives the DAT of the node's
// network at that path (see HostDAT), as a record that lives only until the
// end of the host's call it was asked in (releaseDATs), so that a reader
// that keeps it reads freed memory; null when no DAT is there, or for a
// parameter that is not a DAT parameter.
//
// Every getter works on a parameter of any type: a numeric one gives its
// components (its value as text to the string getter); a menu its selected
// index (its item's name to the string getter); a text one its text read as
// a number (0 when it is none) and its text. A name the node does not have
// reads as 0, and as null from the string getter (what the host gives there
// is not known; null is the harder case for a caller).
//
// Thread context: used by one cook at a time.

#ifndef KESTRIK_TOOLS_HOST_HOSTINPUTS_H
#define KESTRIK_TOOLS_HOST_HOSTINPUTS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/v10/CPlusPlus_Common.h"
#include "host/v11/CPlusPlus_Common.h"
#include "tools/host/Parameter.h"

namespace kestrik::host {

// A DAT of the node's network: its cells, row by row, and whether it is a
// table (a text DAT is not).
struct HostDAT {
    std::vector<std::vector<std::string>> rows;
    bool isTable = true;
};

class HostInputs final : public ::OP_Inputs {
public:
    HostInputs() = default;
    ~HostInputs() = default;
    HostInputs(const HostInputs&) = delete;
    HostInputs& operator=(const HostInputs&) = delete;

    // Takes a copy of the values and of the network's DATs by path, and
    // forgets the reads so far.
    void load(
        const std::vector<Parameter>& parameters, const std::map<std::string, HostDAT>& dats = {});
    // Ends the life of every DAT record handed out since the last call.
    void releaseDATs() const;
    // The DAT record of the DAT parameter of that name, for either
    // interface; null as getParDAT gives it.
    const ::OP_DATInput* dat10(const char* name) const;
    const TD::OP_DATInput* dat11(const char* name) const;

    // The names the getters were asked for since load, in order.
    const std::vector<std::string>& reads() const { return reads_; }
    // Records a read of a getter that has nothing to give here (interface
    // 11's operator inputs).
    void noteRead(const char* name) const { find(name); }

    int32_t getNumInputs() const override { return 0; }
    const ::OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const ::OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const ::OP_DATInput* getParDAT(const char* name) const override;
    const ::OP_TOPInput* getParTOP(const char* name) const override;
    const ::OP_CHOPInput* getParCHOP(const char* name) const override;
    const ::OP_ObjectInput* getParObject(const char* name) const override;
    double getParDouble(const char* name, int32_t index) const override;
    void getParDouble2(const char* name, double& v0, double& v1) const override;
    void getParDouble3(const char* name, double& v0, double& v1, double& v2) const override;
    void getParDouble4(
        const char* name, double& v0, double& v1, double& v2, double& v3) const override;
    int32_t getParInt(const char* name, int32_t index) const override;
    void getParInt2(const char* name, int32_t& v0, int32_t& v1) const override;
    void getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const override;
    void getParInt4(
        const char* name, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const override;
    const char* getParString(const char* name) const override;

private:
    // The parameter of that name, or null; records the read.
    const Parameter* find(const char* name) const;
    double component(const Parameter* p, int32_t index) const;

    // A DAT as getParDAT hands it over: the cells copied, with their
    // pointers, and both interfaces' records over them.
    struct DatRecord {
        std::vector<std::string> texts;
        std::vector<const char*> cells;
        std::string path;
        ::OP_DATInput v10{};
        TD::OP_DATInput v11{};
    };
    const DatRecord* record(const char* name) const;

    std::vector<Parameter> parameters_;
    std::map<std::string, HostDAT> dats_;
    mutable std::vector<std::unique_ptr<DatRecord>> records_;
    mutable std::vector<std::string> reads_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTINPUTS_H
