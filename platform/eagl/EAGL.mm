#import "eagl/EAGL.h"

@interface EAGLContext (StandIn)
- (id)initStandingFor:(eagl::Context*)context;
@end

@implementation EAGLContext

+ (EAGLContext*)currentContext {
    eagl::Context* current = eagl::currentContext();
    if (!current) return nil;
    // The object made current last on this thread, when it still is.
    EAGLContext* set = [[[NSThread currentThread] threadDictionary] objectForKey:@"EAGLContext"];
    if (set && [set eaglContext] == current) return set;
    return [[[EAGLContext alloc] initStandingFor:current] autorelease];
}

+ (BOOL)setCurrentContext:(EAGLContext*)context {
    if (!eagl::setCurrentContext(context ? [context eaglContext] : nullptr)) return NO;
    NSMutableDictionary* thread = [[NSThread currentThread] threadDictionary];
    if (context) {
        [thread setObject:context forKey:@"EAGLContext"];
    } else {
        [thread removeObjectForKey:@"EAGLContext"];
    }
    return YES;
}

- (id)initWithAPI:(EAGLRenderingAPI)api {
    return [self initWithAPI:api sharegroup:nullptr];
}

- (id)initWithAPI:(EAGLRenderingAPI)api sharegroup:(EAGLSharegroup*)sharegroup {
    if (!(self = [super init])) return nil;
    _context = eagl::createContext(api, sharegroup);
    _owned = YES;
    if (!_context) {
        [self release];
        return nil;
    }
    return self;
}

- (id)initStandingFor:(eagl::Context*)context {
    if (!(self = [super init])) return nil;
    _context = context;
    _owned = NO;
    return self;
}

- (void)dealloc {
    if (_owned) eagl::releaseContext(_context);
    [super dealloc];
}

- (EAGLRenderingAPI)API {
    return static_cast<EAGLRenderingAPI>(eagl::contextAPI(_context));
}

- (EAGLSharegroup*)sharegroup {
    return eagl::contextSharegroup(_context);
}

- (eagl::Context*)eaglContext {
    return _context;
}

@end
