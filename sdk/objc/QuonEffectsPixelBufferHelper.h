// Makes a GL texture that shows a pixel buffer, through a CoreVideo texture cache.
#pragma once

#import <Foundation/Foundation.h>

#include "corevideo/CoreVideo.h"

@interface QuonEffectsPixelBufferHelper : NSObject

// On success `texture` holds a texture of the 32-bit BGRA `pixelBuffer`, bound to nothing and set
// to linear filtering and clamping, which the caller releases with CFRelease; texture unit 1 is
// then the active unit. On failure `texture` is left as it was, so callers set it to NULL first.
// The buffer is unlocked again either way.
+ (void)createTexture:(CVOpenGLESTextureRef*)texture
      fromPixelBuffer:(CVPixelBufferRef)pixelBuffer
                cache:(CVOpenGLESTextureCacheRef)cache;

@end
