// How each interface's library marks the three functions the host looks up.

#ifndef KESTRIK_PLUGIN_EXPORTS_H
#define KESTRIK_PLUGIN_EXPORTS_H

#ifdef _WIN32
#define KESTRIK_EXPORT __declspec(dllexport)
#else
#define KESTRIK_EXPORT __attribute__((visibility("default")))
#endif

#endif // KESTRIK_PLUGIN_EXPORTS_H
