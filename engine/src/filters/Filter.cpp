/*
 * Runs the life cycle shared by filters: create, init, render and destroy do the bookkeeping and
 * logging, then hand the real work to the subclass through onCreate, onInit, onRender and
 * onDestroy. The mInitialized flag ties them together: init raises it, render passes the input
 * through while it is down, and destroy lowers it for good. FilterRef reaches the same objects
 * from outside through weak pointers. Render targets are attached to one framebuffer taken from
 * the context, so a filter that redirects it has to bind its output again before drawing there.
 */
#include "filters/Filter.h"

#include <GLES3/gl3.h>
#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {

namespace {
std::atomic<int> gNextFilterId{1};

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Masks the hash of the thread id to 31 bits so that it prints as a non-negative int. Two threads
// may share a number, so use it only to tell log lines apart.
int threadNumber() { return static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7fffffff); }

// Turns a type into its log name: "lumo::filter::GuidedFilter" becomes "lumo:filter:GuidedFilter".
// If demangling fails, the raw type name goes through the same loop.
std::string displayName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string qualified = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so the buffer is freed here, after its text was
    // copied; free accepts the null of a failed call.
    std::free(demangled);
    std::string name;
    for (size_t i = 0; i < qualified.size(); ++i) {
        if (qualified[i] == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
            name += ':';
            ++i;
        } else {
            name += qualified[i];
        }
    }
    return name;
}
}  // namespace

FilterRef::FilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<filter::Filter>& filter)
    : mFilter(filter), mContext(context) {
    // Without a filter, id and type stay 0. Otherwise they are copied, so they can still be read
    // once the filter is gone.
    if (!filter) return;
    type = filter->getType();
    id = filter->getId();
}

void runOnContextThread(const std::shared_ptr<LumoContext>& context, const std::function<void()>& task) {
    context->runOnThread(task);
}

void FilterRef::setEnable(bool enable) {
    if (auto filter = mFilter.lock()) filter->setEnable(enable);
}

bool FilterRef::isEnable() {
    auto filter = mFilter.lock();
    return filter ? filter->isEnable() : false;
}

void FilterRef::setIntensity(int intensity) {
    if (auto filter = mFilter.lock()) filter->setIntensity(intensity);
}

int FilterRef::getIntensity() {
    auto filter = mFilter.lock();
    return filter ? filter->getIntensity() : 0;
}

namespace filter {

// Without a context mFrameBuffer stays 0, which GL takes as the default framebuffer.
Filter::Filter(const std::shared_ptr<LumoContext>& context, FilterType type) : mContext(context), mType(type) {
    if (mContext) mFrameBuffer = static_cast<unsigned>(mContext->getFbo());
}

// The subclass part is already gone here, so its onDestroy can no longer be reached: destroy has
// to run before the last reference is dropped.
Filter::~Filter() {
    // Only the name made while the object was whole names the subclass: here typeid sees a Filter.
    LUMO_LOGI(LogTag_Filter, "Filter::~Filter delete resource type=%d, name=%s", mType, mName.c_str());
    mInitialized.store(false);
    mContext.reset();
    mFullDrawProgram.reset();
}

void Filter::create(FilterInitData* initData) {
    LUMO_LOGI(LogTag_CreateFilter, "Filter::create name=%s", getName().c_str());
    auto start = std::chrono::steady_clock::now();
    onCreate(initData);
    LUMO_LOGI(LogTag_CreateFilter, "Filter::create name=%s, time cost=%.1f", getName().c_str(), elapsedMs(start));
}

void Filter::init(int width, int height, FilterInitData* initData) {
    // Once ever: a destroyed filter has left the chain, and GL objects made now would never go.
    if (mInitialized.load() || mDestroyed.load()) return;
    mWidth = width;
    mHeight = height;
    // Raised before onInit, so isInitialized already answers true inside it.
    mInitialized.store(true);
    if (mContext) mFullDrawProgram = mContext->getFullDrawProgram();
    // Lives only for this call; onInit must copy what it wants to keep.
    FilterInitParams params{width, height, initData};
    onInit(&params);
}

std::shared_ptr<LumoTexture> Filter::render(RenderParams* params) {
    if (!params) return nullptr;
    LUMO_LOGI(LogTag_Render, "Filter::render， start name=%s, context:%p, threadID:%d", getName().c_str(),
              static_cast<void*>(mContext.get()), threadNumber());
    if (!mInitialized.load() || !isEnable()) return params->input;
    auto start = std::chrono::steady_clock::now();
    LUMO_GL_CHECK("");
    // Remembers the target of this frame, so that bindOutputTexture can attach it again after a
    // subclass has drawn into textures of its own.
    if (params->output) {
        mOutputTexture.copyTextureInfo(*params->output);
        mOutputTexture.kind = params->output->kind;
        mOutputTexture.seq = params->output->seq;
        mOutputTexture.timestamp = params->output->timestamp;
        bind_fbo(static_cast<GLuint>(params->output->id), mFrameBuffer);
    }
    // Blending is state of the whole GL context; left on by an earlier pass, it would mix the
    // result with the target's old pixels.
    glDisable(GL_BLEND);
    std::shared_ptr<LumoTexture> result = onRender(params);
    LUMO_GL_CHECK("");
    LUMO_LOGI(LogTag_Render, "Filter::render name=%s, input=%d, output=%d, next=%d, async=%d, time cost=%.1fms",
              getName().c_str(), params->input ? params->input->id : -1, result ? result->id : -1,
              params->origin ? params->origin->id : -1, isAsync() ? 1 : 0, elapsedMs(start));
    return result;
}

void Filter::destroy() {
    if (!mInitialized.load()) return;
    LUMO_LOGI(LogTag_Filter, "Filter::destroy name=%s", getName().c_str());
    onDestroy();
    // Raised before mInitialized falls, so an init that sees the filter uninitialised from here on
    // also sees it destroyed and does not start it again.
    mDestroyed.store(true);
    mInitialized.store(false);
    // The program may outlive the context's reference; its GL objects must go on this thread.
    mFullDrawProgram.reset();
}

void Filter::setEnable(bool enable) { mEnabled.store(enable); }

bool Filter::isEnable() { return mEnabled.load(); }

void Filter::setIntensity(int intensity) { mIntensity.store(intensity < 0 ? 0 : (intensity > 100 ? 100 : intensity)); }

int Filter::getIntensity() { return mIntensity.load(); }

int Filter::getId() {
    // One value from the counter per filter, even when several threads ask first at once:
    // a lost race must not burn an id, or ids of filters made one after the other skip.
    std::call_once(mIdOnce, [this] { mId.store(gNextFilterId.fetch_add(1)); });
    return mId.load();
}

IFilterRef* Filter::newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) {
    return new FilterRef(context, self);
}

const std::string& Filter::getName() {
    std::call_once(mNameOnce, [this] { mName = displayName(typeid(*this)); });
    return mName;
}

void Filter::bindRenderTarget(const LumoTexture& texture) {
    bind_fbo(static_cast<GLuint>(texture.id), mFrameBuffer);
}

void Filter::bindOutputTexture() { bindRenderTarget(mOutputTexture); }

// Linear from minimum at 0 to maximum at 100: intensity 25 between 0.2 and 1.0 gives 0.2 + 0.25 *
// 0.8 = 0.4. Nothing is clamped here.
float Filter::mapIntensity(int intensity, float minimum, float maximum) {
    return minimum + static_cast<float>(intensity) * 0.01f * (maximum - minimum);
}

// Waits by taking mLock and releasing it at once. seq only labels the log lines. The mutex is not
// recursive, so a thread that holds mLock must not call this.
void AsyncFilter::waitLock(int64_t seq) {
    LUMO_LOGD(LogTag_Filter, "AsyncFilter Wait Lock Start seq=%ld", static_cast<long>(seq));
    auto start = std::chrono::steady_clock::now();
    { std::lock_guard<std::mutex> lock(mLock); }
    LUMO_LOGD(LogTag_Filter, "AsyncFilter Wait Lock End seq=%ld, time cost=%.1fms", static_cast<long>(seq),
              elapsedMs(start));
}

}  // namespace filter
}  // namespace lumo
