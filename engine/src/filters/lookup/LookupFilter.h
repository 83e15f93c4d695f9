// Colour grading of the frame through a lookup table, blended with the source by the intensity.
// The table is an image of 8 x 8 squares of 64 x 64 pixels, or a directory whose "config.json"
// names that image ("lut"); it is set through the handle or by the creation parameter.
// Reads:     nothing but the frame.
// Publishes: nothing.
// Order 5000 (after stickers); no dependency. Without a table the frame passes unchanged.
// FaceWhiteningFilter and RosyFilter are this filter at order 1000, among the beauty filters;
// the teeth whitening filter builds on it.
#pragma once

#include <memory>
#include <string>

#include "filters/Filter.h"
#include "texture/LumoTexture.h"

class LookupProgram;

namespace lumo {

class ILookupFilterRef : public IFilterRef {
public:
    virtual void setLookupTable(const char* path) = 0;
};

namespace filter {

class LookupFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<ILookupFilterRef, LookupFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setLookupTable(const char* path) override;
    };

    LookupFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~LookupFilter() override;
    int getOrder() override { return 5000; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // Render thread. Selects and loads the table; failures are reported (23, 24 with type 4100)
    // and logged. The same path again does nothing.
    void setLookupTable(const char* path);

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

    LookupProgram* getProgram() const { return program.get(); }

private:
    // The image a table path names: the path itself, or the image a directory's "config.json"
    // names. Empty when the configuration cannot be used.
    std::string resolveImagePath(const std::string& path);
    void deleteLookupTexture();

    std::unique_ptr<LookupProgram> program;
    LumoTexture lookupTexture;
    std::string lookupTablePath;
};

}  // namespace filter
}  // namespace lumo
