// Every status line the plug-in writes, in one table. There is no level,
// prefix or time stamp: each line is written to standard output as it
// stands, ended with a line break and flushed at once.
//
// Thread context: any host thread; lines from two threads never interleave.

#ifndef KESTRIK_CAPTURE_STATUSLINES_H
#define KESTRIK_CAPTURE_STATUSLINES_H

namespace kestrik::status {

inline constexpr char kVimbaStartup[] = "Vimba Startup!";
inline constexpr char kVimbaShutdown[] = "Vimba shutdown!";
inline constexpr char kNoVimba[] = "No Vimba";
inline constexpr char kCannotFindCameras[] = "Cannot find cameras!";
inline constexpr char kCameraFound[] = "Camera Found";
// Followed by the camera API's result and, where the node can tell, what it
// means: "-6, access refused (the camera is open in another program)".
inline constexpr char kCannotOpenCamera[] = "Cannot open camera: ";
inline constexpr char kSetPixelFormatMono8[] = "Set pixel format Mono8";
// Followed by the name of a Bayer or two-byte grey format.
inline constexpr char kSetPixelFormat[] = "Set pixel format ";
inline constexpr char kCannotSetPixelFormat[] = "Cannot set pixel format";
inline constexpr char kCannotLoadUserSet[] = "Cannot load user set "; // followed by its name
// Followed by the camera API's result.
inline constexpr char kCannotLoadCameraSettings[] = "Cannot load camera settings: ";
// Followed by a row's feature and why the camera cannot take it: "Gamma: 5
// is out of range 0.4 to 2.4".
inline constexpr char kCannotSetFeature[] = "Cannot set feature ";
inline constexpr char kEndCapture[] = "End capture";
inline constexpr char kClosedCamera[] = "Closed Camera";
inline constexpr char kResetPulsed[] = "Reset pulsed";
inline constexpr char kResetDevice[] = "Reset device: "; // followed by the camera API's result
inline constexpr char kResettingDevice[] = "Resetting device";
inline constexpr char kResetDone[] = "Reset done!";
inline constexpr char kResetTimedOut[] = "Reset timed out";
// No frame arrived for the stall time from a free-running camera that is
// still there: capture is restarted.
inline constexpr char kFramesStopped[] = "Frames stopped: restarting capture";

// Writes one status line.
void Write(const char* line);
// Writes a status line that ends in a signed decimal number.
void Write(const char* prefix, int number);
// Writes a status line that ends in a name.
void Write(const char* prefix, const char* name);

} // namespace kestrik::status

#endif // KESTRIK_CAPTURE_STATUSLINES_H
