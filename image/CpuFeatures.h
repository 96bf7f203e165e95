// What the processor the host runs on offers, for the copies that choose
// their vectorised form at run time. Only on x86 processors; each answer is
// read once and kept.

#ifndef KESTRIK_IMAGE_CPUFEATURES_H
#define KESTRIK_IMAGE_CPUFEATURES_H

namespace kestrik {

bool CpuHasSse2();
bool CpuHasSsse3();
// AVX2, and an operating system that saves the 256-bit registers.
bool CpuHasAvx2();
// AVX-512 with its byte and word instructions and the byte permutes (VBMI),
// and an operating system that saves the 512-bit registers and the masks.
bool CpuHasAvx512Vbmi();

} // namespace kestrik

#endif // KESTRIK_IMAGE_CPUFEATURES_H
