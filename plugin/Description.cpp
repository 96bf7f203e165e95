/*
 * Fills the host's description record with fixed texts; the build may define the author's e-mail,
 * and the one input is optional.
 */
#include "Description.h"

#ifndef KESTRIK_AUTHOR_EMAIL
#define KESTRIK_AUTHOR_EMAIL ""
#endif

namespace kestrik {

using namespace hostapi;

void Describe(OP_CustomOPInfo& info)
{
    info.opType->setString(kOpType);
    info.opLabel->setString(kOpLabel);
    info.opIcon->setString("CPM");
    info.authorName->setString("Kestrik");
    info.authorEmail->setString(KESTRIK_AUTHOR_EMAIL);
    info.minInputs = 0;
    info.maxInputs = 1;
}

} // namespace kestrik
