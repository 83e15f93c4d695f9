// The face-film handle on real GL: calls reach the film of their id among several of one type
// (the last in the chain for a shared id), ids no film carries and films that left the chain are
// logged and untouched, and frame names from the script stay inside the sticker.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/FrameAnimation.h"
#include "pendant/FaceFilmImpl.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/StickerDirectory.h"

namespace {

using Film = std::shared_ptr<lumo::filter::FaceFilmFilter>;

class FaceFilmImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        files.files[sticker.path("res/a.png")] =
            lumotest::encodePng(2, 2, 4, std::vector<uint8_t>(16, 200));
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
    }
    void TearDown() override { lumo::getService()->setFileIO(previous); }

    // A new film filter of `type` carrying `filmId`, the last in the chain.
    Film addFilm(lumo::FilterType type, int filmId) {
        lumo::IFilterRef* ref = harness.createFilter(type);
        EXPECT_NE(ref, nullptr);
        auto film = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(
            harness.engine().getFilterManager()->findById(ref ? ref->id : -1));
        if (film) film->setFilmId(filmId);
        return film;
    }
    lumo::FaceFilmImpl handle(lumo::FilterType type) { return lumo::FaceFilmImpl(context(), sticker.path(), type); }
    std::shared_ptr<lumo::LumoContext> context() { return harness.engine().getContext(); }

    // Waits until the render thread has run what was posted to it, then the film's decoding.
    void settle(const Film& film) {
        context()->runOnThread([] {});
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> drained = done->get_future();
        film->getAnimation()->runOnThreadAsync([done] { done->set_value(); });
        drained.wait();
    }

    lumotest::HostContext host;
    lumotest::StickerDirectory sticker;
    lumotest::MemoryFileIO files;
    lumo::IFileIO* previous = nullptr;
    lumotest::EffectHarness harness{64, 64};
};

TEST_F(FaceFilmImplTest, CallsReachTheFilmOfTheirIdAndType) {
    const Film uv1 = addFilm(lumo::FilterType_UVFaceFilm, 1);
    const Film uv2 = addFilm(lumo::FilterType_UVFaceFilm, 2);
    const Film other2 = addFilm(lumo::FilterType_FaceFilm, 2);
    ASSERT_TRUE(uv1 && uv2 && other2);
    lumo::FaceFilmImpl films = handle(lumo::FilterType_UVFaceFilm);
    EXPECT_EQ(films.getFaceFilmFilter(2), uv2);

    films.setBlendType(2, 7);
    films.start(0, 2, -1);
    films.setTargets(2, {"a.png"}, 12);
    settle(uv2);
    EXPECT_EQ(uv2->getBlendType(), 7);
    EXPECT_TRUE(uv2->isStarted());
    EXPECT_TRUE(uv2->getAnimation()->isLoaded());
    for (const Film& untouched : {uv1, other2}) {
        settle(untouched);
        EXPECT_EQ(untouched->getBlendType(), 0);
        EXPECT_FALSE(untouched->isStarted());
        EXPECT_FALSE(untouched->getAnimation()->isLoaded());
    }
    films.stop(0, 2);
    EXPECT_FALSE(uv2->isStarted());
}

TEST_F(FaceFilmImplTest, OfTwoFilmsWithOneIdTheLaterInTheChainWins) {
    const Film first = addFilm(lumo::FilterType_UVFaceFilm, 5);
    const Film later = addFilm(lumo::FilterType_UVFaceFilm, 5);
    lumo::FaceFilmImpl films = handle(lumo::FilterType_UVFaceFilm);
    films.setBlendType(5, 3);
    EXPECT_EQ(later->getBlendType(), 3);
    EXPECT_EQ(first->getBlendType(), 0);
}

TEST_F(FaceFilmImplTest, AnIdNoFilmCarriesIsLoggedAndHarmless) {
    const Film film = addFilm(lumo::FilterType_UVFaceFilm, 1);
    lumotest::LogCapture log;
    lumo::FaceFilmImpl films = handle(lumo::FilterType_UVFaceFilm);
    films.setTargets(9, {"a.png"}, 10);
    films.setBlendType(9, 4);
    films.start(0, 9, -1);
    films.stop(0, 9);
    settle(film);
    EXPECT_TRUE(log.contains("no FaceReplaceFilter, to replace Face "));
    for (const char* call : {"setBlendType", "start", "stop"}) {
        EXPECT_TRUE(log.contains(std::string("FaceFilmImpl ") + call + ": no face film 9 of type 10100")) << call;
    }
    // Each record names the operation the script called, not a helper or the posted task.
    for (const auto& record : log.records()) {
        if (record.message.find("no FaceReplaceFilter") != std::string::npos) EXPECT_EQ(record.function, "setTargets");
        for (const char* call : {"setBlendType", "start", "stop"}) {
            if (record.message.find(std::string("FaceFilmImpl ") + call + ":") != std::string::npos)
                EXPECT_EQ(record.function, call);
        }
    }
    EXPECT_EQ(film->getBlendType(), 0);
    EXPECT_FALSE(film->isStarted());
    EXPECT_FALSE(film->getAnimation()->isLoaded());
}

// Files set in the same render-thread step that removes the film reach nothing: the posted work
// looks its film up when it runs. Later calls find no film either.
TEST_F(FaceFilmImplTest, AFilmThatLeftTheChainIsNotTouched) {
    const Film film = addFilm(lumo::FilterType_UVFaceFilm, 1);
    lumotest::LogCapture log;
    lumo::FaceFilmImpl films = handle(lumo::FilterType_UVFaceFilm);
    context()->runOnThread([&] {
        films.setTargets(1, {"a.png"}, 10);  // runs after this task
        harness.engine().getFilterManager()->removeFilter(film->getId());
    });
    settle(film);
    EXPECT_TRUE(log.contains("no FaceReplaceFilter, to replace Face "));
    EXPECT_FALSE(film->getAnimation()->isLoaded());
    films.start(0, 1, -1);
    EXPECT_FALSE(film->isStarted());
    EXPECT_EQ(films.getFaceFilmFilter(1), nullptr);
}

// A frame name that leads out of the sticker is refused; its slot stays empty.
TEST_F(FaceFilmImplTest, FrameNamesStayInsideTheSticker) {
    const Film film = addFilm(lumo::FilterType_UVFaceFilm, 1);
    lumotest::LogCapture log;
    lumo::FaceFilmImpl films = handle(lumo::FilterType_UVFaceFilm);
    films.setTargets(1, {"../../../etc/secret.png", "/etc/secret.png", "a.png"}, 10);
    settle(film);
    EXPECT_EQ(log.count("FaceFilmImpl setTargets: frame "), 2);
    EXPECT_FALSE(log.contains("FrameAnimation read image " + sticker.path("res/../../../etc/secret.png")));
    EXPECT_TRUE(log.contains("FrameAnimation read image " + sticker.path("res/a.png")));
    EXPECT_TRUE(film->getAnimation()->isLoaded());
}

}  // namespace
