// The demosaic of an 8-bit Bayer camera image into the host's RGBA8 or BGRA8
// buffer.
//
// Colours: every pixel keeps its own raw sample in its own channel (R at a red
// site, G at a green one, B at a blue one); the two missing channels are
// bilinear, the rounded mean of the nearest samples of that colour among the
// eight neighbours: at a red or blue site, green from the four side
// neighbours and the opposite colour from the four diagonal ones; at a green
// site, the colour of its own row from the left and right neighbours and the
// other from the ones above and below. Means round to nearest, halves up:
// (a + b + 1) / 2 and (a + b + c + d + 2) / 4, exactly.
//
// Borders: the camera image is mirrored about its outermost rows and columns
// without repeating them (row -1 reads row 1, column w reads column w - 2),
// which keeps the Bayer layout, so every neighbour read has the colour the
// mean wants. An image one pixel wide (or high) has no neighbours in that
// direction: those samples are left out of their means, and a colour left
// with no sample at all is 0 (a one-pixel-wide "BayerRG8" column holds no
// blue sample, so its blue channel is 0 throughout).
//
// Cropping happens after the demosaic: the pixels at the edge of what the
// host shows are interpolated from camera pixels beyond it, and the mirror
// applies only at the camera image's own edges.

#ifndef KESTRIK_IMAGE_DEMOSAIC_H
#define KESTRIK_IMAGE_DEMOSAIC_H

#include <cstddef>
#include <vector>

#include "Images.h"
#include "WriteForm.h"

namespace kestrik {

// Whether format is one of "BayerGR8", "BayerRG8", "BayerGB8", "BayerBG8",
// the layouts DemosaicToHost takes.
bool IsBayer8(PixelLayout format);

// Writes every pixel of destination, an RGBA8 host buffer (pixel type 1) or a
// BGRA8 one (0, red and blue traded), from image, a Bayer8 camera image,
// placed as CopyToHost places every frame: camera row y in host row
// destination.height - 1 - y (BottomFirst) or y (TopFirst), anchored at the
// top-left corner of the picture the host shows, cut where the host is
// smaller, black (0, 0, 0, 255) where the camera does not cover; alpha is 255
// throughout. Never touches a byte outside destination, whatever either size.
// A format that is not Bayer8 gives an all-black picture; a destination of
// another pixel type is left untouched (its layout is not this function's).
// Reads only image and writes only destination: calls on distinct buffers may
// run on any threads at once.
void DemosaicToHost(const CameraImage& image, const HostImage& destination);

// The same in a given form, one of DemosaicForms(); the bytes written are
// the same in every form.
void DemosaicToHostAs(
    const WriteForm& form, const CameraImage& image, const HostImage& destination);

// Every form of the demosaic this processor can run: the plain loop first,
// then each instruction set's blocks through the caches with and without
// fetching ahead and, where the instruction set has them, with streaming
// stores; the one DemosaicToHost chooses among them.
std::vector<WriteForm> DemosaicForms();

// The form DemosaicToHost uses for a host buffer of that many bytes, on this
// processor.
WriteForm ChosenDemosaicForm(std::size_t hostBytes);

} // namespace kestrik

#endif // KESTRIK_IMAGE_DEMOSAIC_H
