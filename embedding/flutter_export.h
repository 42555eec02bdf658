// FLUTTER_EXPORT marks the C functions of flutter_windows.dll: exported while
// the DLL itself is built (FLUTTER_DESKTOP_LIBRARY defined), imported by
// everything that links against it. The native test build, which has no
// DLL, keeps the declarations plain.
#ifndef QUILLET_EMBEDDING_FLUTTER_EXPORT_H_
#define QUILLET_EMBEDDING_FLUTTER_EXPORT_H_

#if !defined(_WIN32)
#define FLUTTER_EXPORT
#elif defined(FLUTTER_DESKTOP_LIBRARY)
#define FLUTTER_EXPORT __declspec(dllexport)
#else
#define FLUTTER_EXPORT __declspec(dllimport)
#endif

#endif  // QUILLET_EMBEDDING_FLUTTER_EXPORT_H_
