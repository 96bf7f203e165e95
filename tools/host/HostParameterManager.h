// The host's side of setupParameters: takes each declaration into the node's
// parameter list, refusing what the host refuses.
//
// Thread context: used by the thread that calls setupParameters, during that
// call.

#ifndef KESTRIK_TOOLS_HOST_HOSTPARAMETERMANAGER_H
#define KESTRIK_TOOLS_HOST_HOSTPARAMETERMANAGER_H

#include <string>
#include <vector>

#include "host/v10/CPlusPlus_Common.h"
#include "tools/host/Parameter.h"

namespace kestrik::host {

// A declaration the host refused, and why.
struct RefusedParameter {
    std::string name; // "(null)" when the declaration had none
    std::string kind;
    std::string reason;
};

class HostParameterManager final : public ::OP_ParameterManager {
public:
    // Declarations go to parameters, refusals to refused; both borrowed for
    // the manager's life.
    HostParameterManager(
        std::vector<Parameter>& parameters, std::vector<RefusedParameter>& refused);

    // A name that breaks the host's rule (validParameterName) or is taken
    // gives InvalidName; a component count outside 1 to 4, InvalidSize; a
    // menu without item names or labels, or with a negative count,
    // InvalidSize. A refused declaration is not listed.
    ::OP_ParAppendResult appendFloat(const ::OP_NumericParameter& np, int32_t size) override;
    ::OP_ParAppendResult appendInt(const ::OP_NumericParameter& np, int32_t size) override;
    ::OP_ParAppendResult appendXY(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendXYZ(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendUV(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendUVW(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendRGB(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendRGBA(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendToggle(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendPulse(const ::OP_NumericParameter& np) override;
    ::OP_ParAppendResult appendString(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendFile(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendFolder(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendDAT(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendCHOP(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendTOP(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendObject(const ::OP_StringParameter& sp) override;
    ::OP_ParAppendResult appendMenu(const ::OP_StringParameter& sp, int32_t nItems,
        const char** names, const char** labels) override;

    // The declarations of every kind, by kind: what the append calls of
    // both interfaces take. items declares a menu (Menu: the value is an
    // item's name; StringMenu: any text, the items only suggest).
    ::OP_ParAppendResult numeric(
        Parameter::Kind kind, int32_t size, const ::OP_NumericParameter& np);
    ::OP_ParAppendResult text(Parameter::Kind kind, const ::OP_StringParameter& sp);
    ::OP_ParAppendResult items(Parameter::Kind kind, const ::OP_StringParameter& sp, int32_t nItems,
        const char** names, const char** labels);

private:
    // Checks the name; records a refusal and returns its result when it fails.
    ::OP_ParAppendResult checkName(const char* name, Parameter::Kind kind);
    ::OP_ParAppendResult refuse(
        const char* name, Parameter::Kind kind, ::OP_ParAppendResult result, std::string reason);

    std::vector<Parameter>& parameters_;
    std::vector<RefusedParameter>& refused_;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTPARAMETERMANAGER_H
