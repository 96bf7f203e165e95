// The Vimba face's calls a test of both faces in one process makes, in a
// translation unit of their own (Vimba's and Vimba X's declarations do not
// go together in one); results are the API's codes.

#ifndef KESTRIK_TESTS_SIM_VMBX_VIMBASIDE_H
#define KESTRIK_TESTS_SIM_VMBX_VIMBASIDE_H

#include <string>

namespace kestrik::test::vimba {

int startup();
int shutdown();
// Opens the first listed camera with full access, as the Vimba face lists
// it; keeps it until closeAll().
int openFirst();
bool firstIsOpen(); // the kept camera's feature lookup works
void closeAll();

} // namespace kestrik::test::vimba

#endif // KESTRIK_TESTS_SIM_VMBX_VIMBASIDE_H
