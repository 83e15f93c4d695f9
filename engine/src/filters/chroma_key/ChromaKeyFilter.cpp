/*
 * Keys each frame by colour in one program draw, with settings that callers change through a ref
 * object. The ref's setters post a task that edits the state through change(), and its getters
 * read a copy through getState(); both paths take stateMutex. onRender hands the program a fresh
 * copy of the state before drawing. onInit has to run first because it creates the program; until
 * then frames pass through.
 */
#include "filters/chroma_key/ChromaKeyFilter.h"

#include <cmath>

#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

namespace {

// What the getters answer once the filter is gone: the initial state.
const ChromaKeyState& initialState() {
    // Built on the first call and const afterwards, so getters on several threads share it without
    // a lock.
    static const ChromaKeyState state;
    return state;
}

}  // namespace

void ChromaKeyFilter::FilterRefImpl::setSimilarity(float v) {
    // Both lambdas capture v by value, since the posted task may run after this call has returned.
    post([v](ChromaKeyFilter& f) { f.change([v](ChromaKeyState& s) { s.setSimilarity(v); }); });
}
float ChromaKeyFilter::FilterRefImpl::getSimilarity() {
    return read([](ChromaKeyFilter& f) { return f.getState().getSimilarity(); }, initialState().getSimilarity());
}
void ChromaKeyFilter::FilterRefImpl::setSmoothness(float v) {
    post([v](ChromaKeyFilter& f) { f.change([v](ChromaKeyState& s) { s.setSmoothness(v); }); });
}
float ChromaKeyFilter::FilterRefImpl::getSmoothness() {
    return read([](ChromaKeyFilter& f) { return f.getState().getSmoothness(); }, initialState().getSmoothness());
}
void ChromaKeyFilter::FilterRefImpl::setOpacity(int v) {
    post([v](ChromaKeyFilter& f) { f.change([v](ChromaKeyState& s) { s.setOpacity(v); }); });
}
int ChromaKeyFilter::FilterRefImpl::getOpacity() {
    return read([](ChromaKeyFilter& f) { return f.getState().opacity; }, initialState().opacity);
}
void ChromaKeyFilter::FilterRefImpl::setKeyColor(int v) {
    // Red sits in the low byte: 0x0000FF is red and 0xFF0000 is blue.
    post([v](ChromaKeyFilter& f) { f.change([v](ChromaKeyState& s) { s.setKeyColor(v); }); });
}
int ChromaKeyFilter::FilterRefImpl::getKeyColor() {
    return read([](ChromaKeyFilter& f) { return f.getState().keyColor; }, initialState().keyColor);
}
void ChromaKeyFilter::FilterRefImpl::setBorderSize(int v) {
    post([v](ChromaKeyFilter& f) { f.change([v](ChromaKeyState& s) { s.setBorderSize(v); }); });
}
int ChromaKeyFilter::FilterRefImpl::getBorderSize() {
    // Answers on the stored 0..10 scale, not the setter's 0..100.
    return read([](ChromaKeyFilter& f) { return f.getState().borderSize; }, initialState().borderSize);
}

ChromaKeyFilter::ChromaKeyFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

ChromaKeyFilter::~ChromaKeyFilter() = default;

IFilterRef* ChromaKeyFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                          const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void ChromaKeyFilter::setIntensity(int intensity) {
    change([intensity](ChromaKeyState& s) { s.setSimilarity(static_cast<float>(intensity)); });
}

// Drops the fraction: a similarity of 66.9 reads as 66.
int ChromaKeyFilter::getIntensity() { return static_cast<int>(std::trunc(getState().getSimilarity())); }

ChromaKeyState ChromaKeyFilter::getState() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return state;
}

void ChromaKeyFilter::onInit(FilterInitParams* /*params*/) {
    LUMO_GL_CHECK("onInit");
    keyProgram = makeProgram<ChromaKeyProgram>();
    // Back to the defaults on init, so settings applied earlier do not survive it.
    change([](ChromaKeyState& s) { s = ChromaKeyState(); });
}

std::shared_ptr<LumoTexture> ChromaKeyFilter::onRender(RenderParams* params) {
    if (!keyProgram || !params->input) return params->input;
    // A copy taken under the lock: the frame uses one consistent set of values, and the lock is
    // not held while drawing.
    keyProgram->state = getState();
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, params->input->width, params->input->height);
    keyProgram->draw(&draw);
    return params->output;
}

// The program's GL objects go on the render thread, where destroy runs.
void ChromaKeyFilter::onDestroy() { keyProgram.reset(); }

}  // namespace filter
}  // namespace lumo
