// EAGLContext for Objective-C over our context layer (eagl/EAGLContext.h): an OpenGL ES context
// object that can be made current on the calling thread, made alone or in the share group of
// another context.
#pragma once

#import <Foundation/Foundation.h>

#include "eagl/EAGLContext.h"

typedef enum EAGLRenderingAPI {
    kEAGLRenderingAPIOpenGLES2 = eagl::kEAGLRenderingAPIOpenGLES2,
    kEAGLRenderingAPIOpenGLES3 = eagl::kEAGLRenderingAPIOpenGLES3,
} EAGLRenderingAPI;

typedef eagl::Sharegroup EAGLSharegroup;

@interface EAGLContext : NSObject {
    eagl::Context* _context;
    BOOL _owned;
}

// The context current on the calling thread, or nil. A context this class did not make (one made
// with plain EGL or our C++ layer) comes back as an object that stands for it while it stays
// current, and that never destroys it.
+ (EAGLContext*)currentContext;
// Makes `context` current on the calling thread, or none for nil.
+ (BOOL)setCurrentContext:(EAGLContext*)context;

// A context in a share group of its own; nil when none can be made.
- (id)initWithAPI:(EAGLRenderingAPI)api;
// A context sharing textures and buffers with every context of `sharegroup` (a new group when
// null); nil when none can be made.
- (id)initWithAPI:(EAGLRenderingAPI)api sharegroup:(EAGLSharegroup*)sharegroup;

- (EAGLRenderingAPI)API;
- (EAGLSharegroup*)sharegroup;
// The context of our layer beneath, as CoreVideo's texture cache takes it.
- (eagl::Context*)eaglContext;
@end
