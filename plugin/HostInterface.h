// The host interface this build of the operator is for: interface 10 (host
// builds up to 2021.30000) or 11 (2023.10000 and later), chosen by the build
// with KESTRIK_HOST_INTERFACE, whose declarations are found by the host
// SDK's file names.
//
// Interface 11 declares its types in namespace TD. The code both operators
// share names them unqualified inside namespace kestrik; for interface 11
// the names it uses are brought in here.

#ifndef KESTRIK_PLUGIN_HOSTINTERFACE_H
#define KESTRIK_PLUGIN_HOSTINTERFACE_H

#include "CPlusPlus_Common.h"

#ifndef KESTRIK_HOST_INTERFACE
#error "KESTRIK_HOST_INTERFACE must name the host interface: 10 or 11"
#endif

namespace kestrik {

inline constexpr int kHostInterface = KESTRIK_HOST_INTERFACE;

#if KESTRIK_HOST_INTERFACE >= 11
using TD::OP_CustomOPInfo;
using TD::OP_InfoCHOPChan;
using TD::OP_InfoDATEntries;
using TD::OP_InfoDATSize;
using TD::OP_Inputs;
using TD::OP_NumericParameter;
using TD::OP_ParameterManager;
using TD::OP_String;
using TD::OP_StringParameter;
#endif

} // namespace kestrik

#endif // KESTRIK_PLUGIN_HOSTINTERFACE_H
