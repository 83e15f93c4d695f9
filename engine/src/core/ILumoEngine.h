// The engine interface one SDK instance owns.
#pragma once

// Drives one engine for a host: bring-up and teardown, filters, and frames held in a texture or in
// memory.
class IEngineErrorListener;
namespace lumo {

class IFilterRef;
class FilterInitData;
class LumoTexture;
class ImageBuffer;

using FilterType = int;

class ILumoEngine {
public:
    virtual ~ILumoEngine() = default;
    virtual void init(int width, int height) = 0;
    virtual void unInit() = 0;
    virtual void destroy() = 0;
    // The result is no success flag: LumoEngine returns 0 in every case, so set *out to null first
    // and test it.
    virtual int createFilter(FilterType type, IFilterRef** out, FilterInitData* initData) = 0;
    virtual void deleteFilter(IFilterRef* ref) = 0;
    virtual int render(LumoTexture* texture) = 0;
    virtual void render(ImageBuffer* buffer) = 0;
    virtual void setErrorListener(IEngineErrorListener* listener) = 0;
    virtual void setPendant(const char* path) = 0;
    virtual void removePendant() = 0;
};

}  // namespace lumo
