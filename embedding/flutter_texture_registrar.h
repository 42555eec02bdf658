// The texture registrar of an engine. This embedding draws no external
// textures: the handle exists so that plugin registrars can hand it on, and
// it has no operations.
#ifndef QUILLET_EMBEDDING_FLUTTER_TEXTURE_REGISTRAR_H_
#define QUILLET_EMBEDDING_FLUTTER_TEXTURE_REGISTRAR_H_

#include "embedding/flutter_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopTextureRegistrar*
    FlutterDesktopTextureRegistrarRef;

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_FLUTTER_TEXTURE_REGISTRAR_H_
