// Engine error codes, the listener that receives them, and the keys of the context's data store.
#pragma once

namespace lumo {

enum EngineError : int {
    EngineError_None = 0,
    EngineError_CreateFilterFailed = 1,
    // The caller's textures cannot be used: the render context could not join the share group of
    // the context current at init (another client API or version, a display that cannot make the
    // engine's contexts, or EGL refusing the shared context). Also a frame whose texture id names
    // no 2D texture with storage, and a frame or environment size that cannot be right.
    EngineError_InputTextureUnusable = 3,
    EngineError_UnsupportedColorFormat = 5,
    EngineError_ConvertBufferFailed = 6,
    // The render thread did not finish a frame within its wait limit (a driver call that does not
    // return): the engine gave it up and takes no more work.
    EngineError_RenderThreadStuck = 7,
    EngineError_CreateInterpreterFailed = 13,
    EngineError_CreateSessionFailed = 14,
    EngineError_ModelPathMissing = 15,
    EngineError_InferenceFailed = 16,
    EngineError_SegmentInvokeFailed = 17,
    EngineError_FaceMeshInvokeFailed = 18,
    EngineError_FaceLandmarkFailed = 19,
    EngineError_FaceMeshMissing = 20,
    EngineError_BackgroundPathEmpty = 21,
    EngineError_BackgroundTextureFailed = 22,
    EngineError_LookupPathInvalid = 23,
    EngineError_LookupTextureFailed = 24,
};

enum OutputDataKey : int {
    OutputDataKey_SkinMask = 10000,
    OutputDataKey_FaceLandmark = 10001,
    OutputDataKey_FaceDetect = 10002,
    OutputDataKey_LandmarkCoordinates = 10003,
    OutputDataKey_SegmentMask = 10005,
    OutputDataKey_ForegroundRect = 10006,
    OutputDataKey_FaceSegment = 10007,
};

}  // namespace lumo

// Implemented by the SDK instance; called on the reporting thread.
class IEngineErrorListener {
public:
    virtual ~IEngineErrorListener() = default;
    virtual void onEngineError(int code, int filterType) = 0;
    // The report with the engine's reason: the warning or error it logged as it found the fault
    // ("" when it logged none). A listener that has no use for the reason need not take it.
    virtual void onEngineError(int code, int filterType, const char* /*reason*/) { onEngineError(code, filterType); }
};
