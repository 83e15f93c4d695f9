// The sticker colour filter without GL: a table texture that comes back as 0 is not loaded.
// With no GL context current, texture creation leaves the id at 0, as a driver that makes no
// texture would.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "core/LumoContext.h"
#include "filters/FilterFactory.h"
#include "pendant/ColourInitData.h"
#include "support/AITestSupport.h"
#include "support/MemoryFileIO.h"

namespace {

TEST(ColourFilterWithoutGL, ATableTextureOfIdZeroIsNotLoaded) {
    lumotest::MemoryFileIO files;
    files.files["/res/table.png"] = lumotest::lookupTablePng(64, 8, [](int, int, int) { return lumotest::Rgba{9, 9, 9, 255}; });
    lumotest::ScopedFileIO reader(&files);
    lumotest::LevelLogCapture log;
    lumotest::RecordingErrorListener errors;
    auto context = std::make_shared<lumo::LumoContext>(nullptr, nullptr);
    context->setErrorListener(&errors);

    std::shared_ptr<lumo::filter::Filter> colour = lumo::FilterFactory::create(context, lumo::FilterType_Colour);
    ASSERT_NE(colour, nullptr);
    lumo::ColourInitData init("/res/table.png");
    colour->create(&init);
    colour->init(64, 64, &init);

    EXPECT_TRUE(log.contains("ColourSubFilter: create lookupTexture from lookupTablePath fail. lookupTablePath=/res/table.png",
                             lumo::LogLevel_Error))
        << log.dump();
    EXPECT_EQ(errors.errors(), (std::vector<std::pair<int, int>>{{24, lumo::FilterType_FaceLifting}}));
    colour->destroy();
}

}  // namespace
