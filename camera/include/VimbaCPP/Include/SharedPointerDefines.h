// Helper macros over the camera API's reference-counted pointer. Code that
// uses only these and the pointer's own members compiles against the vendor's
// pointer as well as against ours.

#ifndef AVT_VMBAPI_SHAREDPOINTERDEFINES_H
#define AVT_VMBAPI_SHAREDPOINTERDEFINES_H

#include <cstddef>

#include "VimbaCPP/Include/SharedPointer.h"

#define SP_SET(sp, rawPtr) (sp).reset(rawPtr)
#define SP_RESET(sp) (sp).reset()
#define SP_ISEQUAL(sp1, sp2) ((sp1) == (sp2))
#define SP_ISNULL(sp) (NULL == (sp).get())
#define SP_ACCESS(sp) (sp).get()
#define SP_DYN_CAST(sp, className) AVT::VmbAPI::dynamic_pointer_cast<className>(sp)

#endif // AVT_VMBAPI_SHAREDPOINTERDEFINES_H
