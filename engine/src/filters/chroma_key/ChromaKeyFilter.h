// Keys out a chosen colour (a green or blue screen): keeps the frame's colours and writes into
// its alpha how far each pixel's chroma lies from the key colour's, so that the background
// filters (order 1010) draw the frame over a new background as they do with the person mask.
// Reads:     the frame.
// Publishes: nothing.
// Order 1000. Intensity and similarity are one parameter on the same 0..100 scale.
#pragma once

#include <memory>
#include <mutex>

#include "filters/Filter.h"
#include "glprograms/chroma_key/ChromaKeyProgram.h"

namespace lumo {

// Setters take effect from the next frame; getters answer the last applied values, or the
// defaults once the filter is gone.
class IChromaKeyFilterRef : public IFilterRef {
public:
    virtual void setSimilarity(float v) = 0;  // 0..100, default 67
    virtual float getSimilarity() = 0;
    virtual void setSmoothness(float v) = 0;  // 0..100, default 80
    virtual float getSmoothness() = 0;
    virtual void setOpacity(int v) = 0;  // 0..100, default 100
    virtual int getOpacity() = 0;
    virtual void setKeyColor(int v) = 0;  // 0xBBGGRR, default 0x00FF00 (green)
    virtual int getKeyColor() = 0;
    virtual void setBorderSize(int v) = 0;  // 0..100, kept in tenths: 0..10, default 1
    virtual int getBorderSize() = 0;
};

namespace filter {

class ChromaKeyFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IChromaKeyFilterRef, ChromaKeyFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setSimilarity(float v) override;
        float getSimilarity() override;
        void setSmoothness(float v) override;
        float getSmoothness() override;
        void setOpacity(int v) override;
        int getOpacity() override;
        void setKeyColor(int v) override;
        int getKeyColor() override;
        void setBorderSize(int v) override;
        int getBorderSize() override;
    };

    ChromaKeyFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~ChromaKeyFilter() override;

    void setIntensity(int intensity) override;
    int getIntensity() override;
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // The keying state, changed on the render thread and read from any thread.
    template <typename Change>
    void change(Change apply) {
        std::lock_guard<std::mutex> lock(stateMutex);
        apply(state);
    }
    ChromaKeyState getState();

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<ChromaKeyProgram> keyProgram;
    std::mutex stateMutex;
    ChromaKeyState state;
};

}  // namespace filter
}  // namespace lumo
