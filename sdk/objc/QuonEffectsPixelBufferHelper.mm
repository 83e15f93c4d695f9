#import "QuonEffectsPixelBufferHelper.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

@implementation QuonEffectsPixelBufferHelper

+ (void)createTexture:(CVOpenGLESTextureRef*)texture
      fromPixelBuffer:(CVPixelBufferRef)pixelBuffer
                cache:(CVOpenGLESTextureCacheRef)cache {
    if (!texture || !pixelBuffer || !cache) return;
    CVPixelBufferLockBaseAddress(pixelBuffer, 0);
    const CVReturn made = CVOpenGLESTextureCacheCreateTextureFromImage(
        kCFAllocatorDefault, cache, pixelBuffer, nullptr, GL_TEXTURE_2D, GL_RGBA,
        static_cast<GLsizei>(CVPixelBufferGetWidth(pixelBuffer)),
        static_cast<GLsizei>(CVPixelBufferGetHeight(pixelBuffer)), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, texture);
    if (made != kCVReturnSuccess) {
        CVPixelBufferUnlockBaseAddress(pixelBuffer, 0);
        return;
    }
    const GLuint name = CVOpenGLESTextureGetName(*texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    CVPixelBufferUnlockBaseAddress(pixelBuffer, 0);
}

@end
