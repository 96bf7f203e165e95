// The host interface this build of the operator is for: interface 10 (host
// builds up to 2021.30000) or 11 (2023.10000 and later), chosen by the build
// with KESTRIK_HOST_INTERFACE, whose declarations are found by the host
// SDK's file names.
//
// Interface 11 declares its types in namespace TD, interface 10 in the
// global namespace; the code both operators share names them through
// kestrik::hostapi.

#ifndef KESTRIK_PLUGIN_HOSTINTERFACE_H
#define KESTRIK_PLUGIN_HOSTINTERFACE_H

#include "CPlusPlus_Common.h"

#ifndef KESTRIK_HOST_INTERFACE
#error "KESTRIK_HOST_INTERFACE must name the host interface: 10 or 11"
#endif

namespace kestrik {

inline constexpr int kHostInterface = KESTRIK_HOST_INTERFACE;

// The interface's types, as the shared code names them: hostapi::OP_Inputs
// and so on. A namespace of its own, so that other code of namespace kestrik
// built with this interface (the host emulator, which speaks both) still
// finds interface 10's names where it means them.
#if KESTRIK_HOST_INTERFACE >= 11
namespace hostapi = ::TD;
#else
namespace hostapi {
using ::OP_CustomOPInfo;
using ::OP_DATInput;
using ::OP_InfoCHOPChan;
using ::OP_InfoDATEntries;
using ::OP_InfoDATSize;
using ::OP_Inputs;
using ::OP_NumericParameter;
using ::OP_ParameterManager;
using ::OP_String;
using ::OP_StringParameter;
} // namespace hostapi
#endif

} // namespace kestrik

#endif // KESTRIK_PLUGIN_HOSTINTERFACE_H
