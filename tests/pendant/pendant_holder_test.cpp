// What the pendant controller hands a sticker's script through the engine holder, on a real
// engine: the game-engine filter's creation data (the holder, the directories, whether the face
// mesh and segmentation were listed before it), the face films' film ids and handles, and the
// face cut-out's textures as "faceSegment", present in the engine table only when listed before
// the game-engine entry. The game-engine filter is a stand-in that records its creation data.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoService.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_segment/FaceSegmentResult.h"
#include "pendant/CocosInitData.h"
#include "pendant/FaceFilmFilterRef.h"
#include "sticker_host/ILumoEngineHolder.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"
#include "support/TestFilters.h"

namespace {

using lumotest::Declaration;
using lumotest::ScopedFilterClass;

// What the stand-in game-engine filter saw when it was initialised.
struct SeenCreation {
    bool made = false;
    std::string commonPath, pendantPath;
    bool hasFaceMesh = false, hasSegment = false;
    std::shared_ptr<lumo::ILumoEngineHolder> holder;
    std::set<std::string> paramNames;  // the holder's texture parameters at that moment
};

class RecordingCocosFilter : public lumotest::DeclaredFilter {
public:
    RecordingCocosFilter(const std::shared_ptr<lumo::LumoContext>& context, SeenCreation* seen)
        : DeclaredFilter(context, {10011, 2000, 0, true, true}, nullptr, nullptr), mSeen(seen) {}

protected:
    void onInit(lumo::FilterInitParams* params) override {
        auto* data = dynamic_cast<lumo::CocosInitData*>(params->initData);
        if (!data) return;
        *mSeen = {true, data->commonPath, data->pendantPath, data->hasFaceMesh, data->hasSegment, data->holder,
                  data->holder ? data->holder->getParamNames() : std::set<std::string>()};
    }

private:
    SeenCreation* mSeen;
};

class PendantHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        previousReader = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(EffectsManager::getInstance());
    }
    void TearDown() override { lumo::getService()->setFileIO(previousReader); }

    std::string sticker(const std::string& filters) {
        tree.write("sticker/filter.config", "{\"filters\": [" + filters + "]}");
        return tree.path("sticker");
    }

    lumotest::HostContext host;
    lumotest::StickerDirectory tree;
    lumotest::ScopedServiceSettings settings{[this] {
        lumo::LumoServiceSettings withCommon;
        withCommon.setCommonPath(lumo::CString(tree.path("common").c_str()));
        return withCommon;
    }()};
    lumo::IFileIO* previousReader = nullptr;
    SeenCreation seen;
    ScopedFilterClass cocos{lumo::FilterType_Cocos, [this](const std::shared_ptr<lumo::LumoContext>& context,
                                                           lumo::FilterType) {
                                return std::make_shared<RecordingCocosFilter>(context, &seen);
                            }};
    lumotest::FilterEvents events;
    // Stand-ins: no models needed.
    ScopedFilterClass faceMesh{Declaration{2086, 999, 0, true, false}, &events};
    ScopedFilterClass segment{Declaration{2010, 1000, 0, true, false}, &events};
};

TEST_F(PendantHolderTest, TheGameEngineFilterGetsTheHolderAndWhatWasListedBeforeIt) {
    const struct {
        const char* filters;
        bool faceMesh, segment;
    } cases[] = {{R"({"type": 2086}, {"type": 2010}, {"type": 10011})", true, true},
                 {R"({"type": 10011}, {"type": 2086}, {"type": 2010})", false, false},
                 {R"({"type": 2086}, {"type": 10011}, {"type": 2010})", true, false}};
    lumotest::EffectHarness harness(64, 64);
    std::shared_ptr<lumo::ILumoEngineHolder> previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filters);
        seen = SeenCreation();
        const std::string path = sticker(c.filters);
        harness.engine().setPendant(path.c_str());
        ASSERT_TRUE(seen.made);
        EXPECT_EQ(seen.hasFaceMesh, c.faceMesh);
        EXPECT_EQ(seen.hasSegment, c.segment);
        EXPECT_EQ(seen.pendantPath, path);
        EXPECT_EQ(seen.commonPath, tree.path("common"));
        ASSERT_NE(seen.holder, nullptr);
        EXPECT_NE(seen.holder, previous) << "every sticker gets a holder of its own";
        previous = seen.holder;
    }
}

TEST_F(PendantHolderTest, FaceFilmsAndTheFaceCutoutReachTheHolder) {
    lumotest::EffectHarness harness(64, 64);
    harness.engine().setPendant(
        sticker(R"({"type": 10100, "id": 7}, {"type": 10112}, {"type": 10100}, {"type": 10011})").c_str());
    ASSERT_TRUE(seen.made);
    // Film ids: the entry's, or 0 without one.
    std::multiset<int> ids;
    harness.engine().getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& f, int, int) {
        if (auto film = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(f)) ids.insert(film->getFilmId());
    });
    EXPECT_EQ(ids, (std::multiset<int>{0, 7}));
    // One UV handle serves both films by id; no face film entry, no face film handle.
    ASSERT_NE(seen.holder->getUVFaceFilm(), nullptr);
    EXPECT_EQ(seen.holder->getFaceFilm(), nullptr);
    seen.holder->getUVFaceFilm()->setBlendType(7, 3);
    harness.engine().getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& f, int, int) {
        if (auto film = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(f))
            EXPECT_EQ(film->getBlendType() == 3, film->getFilmId() == 7);
    });
    // The cut-out's two textures, as published, listed before the game-engine entry.
    EXPECT_EQ(seen.paramNames, (std::set<std::string>{"faceSegment"}));
    auto faces = std::dynamic_pointer_cast<lumo::FaceSegmentResult>(
        harness.engine().getContext()->getOutputData(lumo::OutputDataKey_FaceSegment));
    ASSERT_NE(faces, nullptr);
    const lumo::LuaTextureParam* param = seen.holder->getParam("faceSegment");
    ASSERT_NE(param, nullptr);
    EXPECT_TRUE(param->isArray);
    ASSERT_EQ(param->count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(param->textures[i].texID, faces->textures[i].texID);
        EXPECT_GT(param->textures[i].texID, 0);
        EXPECT_EQ(param->textures[i].width, faces->textures[i].width);
        EXPECT_EQ(param->textures[i].height, faces->textures[i].height);
        EXPECT_TRUE(param->textures[i].available);
    }
}

TEST_F(PendantHolderTest, AFaceCutoutListedAfterTheGameEngineEntryIsNotInItsTable) {
    lumotest::EffectHarness harness(64, 64);
    harness.engine().setPendant(sticker(R"({"type": 10011}, {"type": 10112}, {"type": 10101, "id": 2})").c_str());
    ASSERT_TRUE(seen.made);
    EXPECT_TRUE(seen.paramNames.empty());
    EXPECT_NE(seen.holder->getParam("faceSegment"), nullptr) << "the holder has it, the table built before not";
    EXPECT_NE(seen.holder->getFaceFilm(), nullptr);
    EXPECT_EQ(seen.holder->getUVFaceFilm(), nullptr);
}

}  // namespace
