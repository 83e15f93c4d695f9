#pragma once
#include "core/ILumoEngine.h"
namespace lumo {
class LumoEngine : public virtual ILumoEngine {
public:
    void init(int, int) override {}
    void unInit() override {}
    void destroy() override {}
    int createFilter(FilterType, IFilterRef**, FilterInitData*) override { return 0; }
    void deleteFilter(IFilterRef*) override {}
    int render(LumoTexture*) override { return -1; }
    void render(ImageBuffer*) override {}
    void setErrorListener(IEngineErrorListener*) override {}
    void setPendant(const char*) override {}
    void removePendant() override {}
};
}  // namespace lumo
