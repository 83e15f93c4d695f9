// Data between filters of one frame: an analysis-like filter publishes a stamped item, a later
// filter of the same frame reads it, and the store is empty again after the engine's unInit.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "core/EngineError.h"
#include "core/LumoContext.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "support/GLTestSupport.h"
#include "support/TestFilters.h"

namespace {

struct Seen {
    int64_t frame;
    int64_t stamp;  // -2: nothing was stored
    int value;
};

TEST(DataStoreFrames, AReaderSeesTheItemPublishedEarlierInTheSameFrame) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    std::mutex mutex;
    std::vector<Seen> seen;

    // Publishes a rectangle stamped with the frame, as the face mesh publishes its results.
    lumotest::ScopedFilterClass producer(
        {2086, 999, 0, true, false}, nullptr, [](lumotest::DeclaredFilter& self, lumo::filter::RenderParams* params) {
            auto item = std::make_shared<lumo::LumoRectangle>(static_cast<int>(params->seq), 0, 1, 1);
            item->seq = params->seq;
            self.context()->setOutputData(lumo::OutputDataKey_FaceLandmark, item);
        });
    // Reads it, as an effect on the face mesh does.
    lumotest::ScopedFilterClass consumer(
        {3040, 1000, 2086, true, false}, nullptr,
        [&](lumotest::DeclaredFilter& self, lumo::filter::RenderParams* params) {
            auto item = self.context()->getOutputData(lumo::OutputDataKey_FaceLandmark);
            auto* rectangle = dynamic_cast<lumo::LumoRectangle*>(item.get());
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({params->seq, item ? item->seq : -2, rectangle ? rectangle->x : -1});
        });

    lumotest::Image pattern = lumotest::quadrantPattern(64, 64);
    GLuint texture = lumotest::uploadTexture(pattern);
    {
        lumo::LumoEngine engine;
        engine.init(64, 64);
        ASSERT_GT(engine.getFilterManager()->createFilter(engine.getContext(), 3040, nullptr, nullptr), 0);  // brings the producer with it
        lumo::LumoTexture frame(static_cast<int>(texture), 64, 64, 0);
        for (int i = 0; i < 3; ++i) engine.render(&frame);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ASSERT_EQ(seen.size(), 3u);
            for (size_t i = 0; i < seen.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(seen[i].frame, static_cast<int64_t>(i + 1));
                EXPECT_EQ(seen[i].stamp, seen[i].frame);
                EXPECT_EQ(seen[i].value, seen[i].frame);
            }
        }
        std::shared_ptr<lumo::LumoContext> context = engine.getContext();
        ASSERT_TRUE(context->getOutputData(lumo::OutputDataKey_FaceLandmark));
        engine.unInit();
        EXPECT_FALSE(context->getOutputData(lumo::OutputDataKey_FaceLandmark));
        engine.destroy();
    }
    lumotest::deleteTexture(texture);
}

}  // namespace
