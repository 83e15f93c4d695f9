#include "filters/segment_filter/ForegroundFilter.h"

#include <GLES3/gl3.h>

#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/virtual_background/ForegroundProgram.h"

namespace lumo {
namespace filter {

ForegroundFilter::ForegroundFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

ForegroundFilter::~ForegroundFilter() = default;

void ForegroundFilter::onInit(FilterInitParams* /*params*/) { tintProgram = makeProgram<ForegroundProgram>(); }

std::shared_ptr<LumoTexture> ForegroundFilter::onRender(RenderParams* params) {
    if (!tintProgram || !params->input) return params->input;
    FullDrawProgram::drawTexture(mFullDrawProgram.get(), params->input.get(), true);
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, params->input->width, params->input->height);
    // The tint's own alpha only weights its colour: the frame keeps its alpha (the person mask).
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    tintProgram->draw(&draw);
    glDisable(GL_BLEND);
    return params->output;
}

// The program's GL objects go on the render thread, where destroy runs.
void ForegroundFilter::onDestroy() { tintProgram.reset(); }

}  // namespace filter
}  // namespace lumo
