// Filters inside a context with a real render thread: per-filter handle setters run there and
// return once applied; an enabled filter draws into the output it is given; its GL objects go in
// destroy, on the render thread.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <thread>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "filters/Filter.h"
#include "support/GLTestSupport.h"
#include "texture/LumoTexture.h"
#include "thread/RenderThread.h"

using lumotest::HostContext;

namespace lumo {

class ITintProbeFilterRef : public IFilterRef {
public:
    virtual void setTint(int tint) = 0;
    virtual int getTint() = 0;
};

namespace filter {

// Clears its output to a grey of its tint; records where its setting was applied.
class TintProbeFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<ITintProbeFilterRef, TintProbeFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setTint(int tint) override {
            post([tint](TintProbeFilter& filter) { filter.applyTint(tint); });
        }
        int getTint() override {
            return read([](TintProbeFilter& filter) { return filter.tint.load(); }, -1);
        }
    };

    explicit TintProbeFilter(const std::shared_ptr<LumoContext>& context) : Filter(context, 3003) {}
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override {
        return new FilterRefImpl(context, self);
    }

    void applyTint(int value) {
        tint = value;
        appliedOn = std::this_thread::get_id();
    }
    std::atomic<int> tint{0};
    std::thread::id appliedOn;  // written on the render thread, read after a synchronous post

    const LumoTexture& outputRecord() const { return mOutputTexture; }
    bool holdsFullDrawProgram() const { return mFullDrawProgram != nullptr; }

protected:
    void onInit(FilterInitParams*) override {}
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override {
        float grey = tint.load() / 255.f;
        glViewport(0, 0, params->output->width, params->output->height);
        glClearColor(grey, grey, grey, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        return params->output;
    }
};

// Another class, for handles whose down-cast must fail.
class PlainProbeFilter : public Filter {
public:
    explicit PlainProbeFilter(const std::shared_ptr<LumoContext>& context) : Filter(context, 3004) {}

protected:
    void onInit(FilterInitParams*) override {}
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override { return params->input; }
};

}  // namespace filter
}  // namespace lumo

namespace {

using lumo::filter::PlainProbeFilter;
using lumo::filter::TintProbeFilter;

// A context with a running render thread, made and released on that thread as the engine does.
class FilterContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHost.ok());
        mThread = std::make_shared<RenderThread>("filters");
        mThread->start(kSize, kSize);
        mContext = std::make_shared<lumo::LumoContext>(mThread, std::make_shared<lumo::FilterManager>());
        mThread->runOnThread([this] {
            mContext->init(kSize, kSize);
            renderThread = std::this_thread::get_id();
        });
    }
    void TearDown() override {
        if (mContext) mThread->runOnThread([this] { mContext->release(); });
        mContext.reset();
        mThread->stop();
    }

    static constexpr int kSize = 16;
    HostContext mHost;
    std::shared_ptr<RenderThread> mThread;
    std::shared_ptr<lumo::LumoContext> mContext;
    std::thread::id renderThread;
};

TEST_F(FilterContextTest, HandleSettersRunOnTheRenderThreadAndReturnOnceApplied) {
    auto filter = std::make_shared<TintProbeFilter>(mContext);
    std::unique_ptr<lumo::IFilterRef> base(filter->newFilterRef(mContext, filter));
    auto* handle = dynamic_cast<lumo::ITintProbeFilterRef*>(base.get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(base->id, filter->getId());
    EXPECT_EQ(base->type, 3003);

    handle->setTint(7);
    EXPECT_EQ(filter->tint.load(), 7);
    EXPECT_EQ(filter->appliedOn, renderThread);
    EXPECT_EQ(handle->getTint(), 7);

    // Called on the render thread itself, the setter runs at once.
    int seenInside = -1;
    mThread->runOnThread([&] {
        handle->setTint(9);
        seenInside = filter->tint.load();
    });
    EXPECT_EQ(seenInside, 9);

    // The base operations reach the filter directly.
    handle->setIntensity(-3);
    EXPECT_EQ(filter->getIntensity(), 0);
    handle->setEnable(false);
    EXPECT_FALSE(handle->isEnable());
}

TEST_F(FilterContextTest, HandleSettersAreDroppedWhenFilterOrContextIsGoneOrOfAnotherClass) {
    // Filter gone: nothing to apply, the poster still returns.
    auto gone = std::make_shared<TintProbeFilter>(mContext);
    TintProbeFilter::FilterRefImpl goneHandle(mContext, gone);
    gone.reset();
    goneHandle.setTint(5);
    EXPECT_EQ(goneHandle.getTint(), -1);
    EXPECT_FALSE(goneHandle.isEnable());
    EXPECT_EQ(goneHandle.getIntensity(), 0);

    // Context gone: the setter returns without posting; getters still read the live filter.
    auto alive = std::make_shared<TintProbeFilter>(mContext);
    auto otherContext = std::make_shared<lumo::LumoContext>(mThread, nullptr);
    TintProbeFilter::FilterRefImpl orphanHandle(otherContext, alive);
    otherContext.reset();
    orphanHandle.setTint(5);
    EXPECT_EQ(alive->tint.load(), 0);
    EXPECT_EQ(orphanHandle.getTint(), 0);

    // A filter of another class: the down-cast fails and the setting is dropped.
    auto plain = std::make_shared<PlainProbeFilter>(mContext);
    TintProbeFilter::FilterRefImpl mismatched(mContext, plain);
    mismatched.setTint(5);
    EXPECT_EQ(mismatched.getTint(), -1);
    EXPECT_TRUE(mismatched.isEnable());  // the base operations need no down-cast
}

TEST_F(FilterContextTest, EnabledFilterDrawsIntoTheOutputAndFreesItsProgramInDestroy) {
    auto filter = std::make_shared<TintProbeFilter>(mContext);
    filter->tint = 200;
    auto params = std::make_shared<lumo::filter::RenderParams>();
    std::shared_ptr<lumo::LumoTexture> result;
    lumotest::Image drawn;
    mThread->runOnThread([&] {
        filter->create(nullptr);
        filter->init(kSize, kSize, nullptr);
        params->seq = 4;
        params->input = mContext->applyTexture(lumo::TextureSizeClass_Full);
        params->output = mContext->applyTexture(lumo::TextureSizeClass_Full);
        params->output->seq = 4;
        result = filter->render(params.get());
        drawn = lumotest::readTexture(static_cast<GLuint>(params->output->id), kSize, kSize);
    });
    ASSERT_TRUE(params->output);
    EXPECT_EQ(result.get(), params->output.get());
    EXPECT_EQ(filter->outputRecord().id, params->output->id);
    EXPECT_EQ(filter->outputRecord().seq, 4);
    EXPECT_EQ(filter->outputRecord().width, kSize);
    ASSERT_EQ(drawn.width, kSize);
    EXPECT_EQ(drawn.at(0, 0), (lumotest::Rgba{200, 200, 200, 255}));
    EXPECT_EQ(drawn.at(kSize - 1, kSize - 1), (lumotest::Rgba{200, 200, 200, 255}));
    EXPECT_TRUE(filter->holdsFullDrawProgram());

    mThread->runOnThread([&] {
        filter->destroy();
        params.reset();
        result.reset();
    });
    // Nothing GL is left for the destructor, which may run on any thread.
    EXPECT_FALSE(filter->holdsFullDrawProgram());
}

}  // namespace
