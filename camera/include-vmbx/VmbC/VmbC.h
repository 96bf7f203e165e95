// Vimba X's C layer (VmbC), as far as its C++ layer shows it to the plug-in:
// the types and values. The C functions themselves are not declared here;
// the plug-in calls the C++ layer (VmbCPP/VmbCPP.h) only.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBC_VMBC_H
#define VMBC_VMBC_H

#include "VmbC/VmbCTypeDefinitions.h"
#include "VmbC/VmbCommonTypes.h"

#endif // VMBC_VMBC_H
