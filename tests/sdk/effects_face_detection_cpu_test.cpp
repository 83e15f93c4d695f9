// The face detection controller against a stand-in engine: when it creates the face mesh filter,
// which handle gets its callback, what reaches the host per frame, and its handle and engine
// across host threads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "EffectsFaceDetection.h"
#include "core/ILumoEngine.h"
#include "support/TestSync.h"

namespace {

// What the fake handles report. It belongs to the engine and is shared by all the handles it
// makes, so the counts add up over environments: after a second creation, created is 2.
struct HandleLog {
    int created = 0;
    int deleted = 0;
    std::vector<bool> enables;
    // The last value passed in. Deleting a handle leaves it as it was, so null after a
    // registration means that the controller took its callback back.
    lumo::IFaceDetectionCallback* callback = nullptr;
    std::function<void()> onSetEnable;  // runs inside setEnable, before it records
};

// Writes to a log it does not own, so the engine holding the log must outlive the handle.
class FakeFaceMeshRef : public lumo::IFaceMeshFilterRef {
public:
    explicit FakeFaceMeshRef(HandleLog* log) : mLog(log) { ++mLog->created; }
    ~FakeFaceMeshRef() override { ++mLog->deleted; }
    // The hook comes first so that a test can hold a thread inside the call; the value is recorded
    // only once the hook returns.
    void setEnable(bool enable) override {
        if (mLog->onSetEnable) mLog->onSetEnable();
        mLog->enables.push_back(enable);
    }
    bool isEnable() override { return true; }
    void setIntensity(int) override {}
    int getIntensity() override { return 0; }
    void setFaceDetectionCallback(lumo::IFaceDetectionCallback* callback) override { mLog->callback = callback; }

private:
    HandleLog* mLog;
};

class FakeEngine : public lumo::ILumoEngine {
public:
    void init(int, int) override {}
    void unInit() override {}
    void destroy() override {}
    // With the hook running first, a creation held in it has left no trace yet: types and
    // log.created change only after it is let go. The new handle belongs to the caller.
    int createFilter(lumo::FilterType type, lumo::IFilterRef** out, lumo::FilterInitData*) override {
        if (onCreate) onCreate();
        types.push_back(type);
        if (out) *out = new FakeFaceMeshRef(&log);
        return 0;
    }
    // Only counts and does not free the handle, so log.deleted rises only when the controller
    // releases the handle itself.
    void deleteFilter(lumo::IFilterRef*) override { ++deletedFilters; }
    int render(lumo::LumoTexture*) override { return 0; }
    void render(lumo::ImageBuffer*) override {}
    void setErrorListener(IEngineErrorListener*) override {}
    void setPendant(const char*) override {}
    void removePendant() override {}

    std::vector<int> types;
    HandleLog log;
    int deletedFilters = 0;
    std::function<void()> onCreate;  // runs first in createFilter
};

// Copies the faces out of the callback, so the tests do not depend on the array after it returns.
// nullArray is kept apart from the count, since an empty list alone would not show which pointer
// came.
struct HostCalls {
    struct Call {
        void* handle;
        std::vector<quon_effects_face_detection_result> faces;
        bool nullArray;
    };
    std::vector<Call> calls;
};
// Global because the host callback is a plain function with no captures; SetUp clears it, or calls
// from one test would count in the next.
HostCalls gHost;

void hostCallback(void* handle, quon_effects_face_detection_result* faces, int count) {
    HostCalls::Call call{handle, {}, faces == nullptr};
    for (int i = 0; i < count; ++i) call.faces.push_back(faces[i]);
    gHost.calls.push_back(call);
}

// An arbitrary value that the tests only compare, to show that the host's pointer comes back
// unchanged.
void* const kHandle = reinterpret_cast<void*>(0x5a5a);

class EffectsFaceDetectionTest : public ::testing::Test {
protected:
    void SetUp() override { gHost.calls.clear(); }
    std::shared_ptr<EffectsFaceDetection> makeController() { return std::make_shared<EffectsFaceDetection>(owner); }
    // Must be declared before engine, which binds to the object it points to. The fixture's share
    // also keeps the log readable after a controller is gone.
    std::shared_ptr<FakeEngine> owner = std::make_shared<FakeEngine>();
    FakeEngine& engine = *owner;
};

TEST_F(EffectsFaceDetectionTest, CreatesTheFaceMeshFilterOnlyWhenEnabledAndReady) {
    auto controllerOwner = makeController();
    EffectsFaceDetection& controller = *controllerOwner;
    // Here the environment comes before the switch; the next test takes the opposite order, and
    // both must end in a creation.
    controller.onEngineReady();
    EXPECT_TRUE(engine.types.empty()) << "not enabled: nothing made";
    EXPECT_EQ(controller.getState(), EffectsFeature::State_Pending);
    controller.enable(true);
    EXPECT_EQ(engine.types, std::vector<int>{2086});
    EXPECT_EQ(controller.getState(), EffectsFeature::State_Created);
    EXPECT_EQ(engine.log.callback, &controller);
    EXPECT_EQ(engine.log.enables, std::vector<bool>{true});
}

TEST_F(EffectsFaceDetectionTest, EnabledBeforeTheEnvironmentCreatesOnReadyAndAgainAfterDestroy) {
    auto controllerOwner = makeController();
    EffectsFaceDetection& controller = *controllerOwner;
    controller.enable(true);
    EXPECT_TRUE(engine.types.empty());
    controller.onEngineReady();
    EXPECT_EQ(engine.types.size(), 1u);
    controller.onEngineDestroyed();
    EXPECT_EQ(engine.log.deleted, 1);
    EXPECT_EQ(controller.getState(), EffectsFeature::State_Idle);
    // There is no second enable(true): the new filter can only come from the switch kept across
    // the environment's end.
    controller.onEngineReady();
    EXPECT_EQ(engine.types.size(), 2u) << "the flag survives the environment";
}

TEST_F(EffectsFaceDetectionTest, FacesReachTheHostAsTheEngineGaveThem) {
    auto controllerOwner = makeController();
    EffectsFaceDetection& controller = *controllerOwner;
    controller.setCallback(kHandle, hostCallback);
    controller.enable(true);
    controller.onEngineReady();
    lumo::FaceDetectionInfo faces[2];
    faces[0].score = 7.5f;
    faces[0].rect = lumo::LumoRectangle(10, 20, 30, 40);
    faces[1].score = 2.25f;
    faces[1].rect = lumo::LumoRectangle(100, 5, 50, 60);
    // Called directly, in the engine's place; the controller is the callback object that the
    // handle was given.
    controller.onFaceDetected(2, faces);
    controller.onFaceDetected(0, nullptr);
    ASSERT_EQ(gHost.calls.size(), 2u);
    EXPECT_EQ(gHost.calls[0].handle, kHandle);
    ASSERT_EQ(gHost.calls[0].faces.size(), 2u);
    EXPECT_FLOAT_EQ(gHost.calls[0].faces[0].score, 7.5f);
    EXPECT_EQ(gHost.calls[0].faces[0].rect.x, 10);
    EXPECT_EQ(gHost.calls[0].faces[0].rect.y, 20);
    EXPECT_EQ(gHost.calls[0].faces[0].rect.width, 30);
    EXPECT_EQ(gHost.calls[0].faces[0].rect.height, 40);
    EXPECT_EQ(gHost.calls[0].faces[1].rect.x, 100);
    EXPECT_TRUE(gHost.calls[1].faces.empty()) << "a frame without faces arrives as count 0";
    EXPECT_TRUE(gHost.calls[1].nullArray);
}

TEST_F(EffectsFaceDetectionTest, NothingReachesTheHostWhenOffOrUnregistered) {
    auto controllerOwner = makeController();
    EffectsFaceDetection& controller = *controllerOwner;
    controller.enable(true);
    controller.onEngineReady();
    lumo::FaceDetectionInfo face;
    controller.onFaceDetected(1, &face);  // no callback yet
    // The function is set but the user data is null, and that alone must hold the results back.
    controller.setCallback(nullptr, hostCallback);
    controller.onFaceDetected(1, &face);  // no user data
    controller.setCallback(kHandle, hostCallback);
    controller.enable(false);
    controller.onFaceDetected(1, &face);  // switched off: the filter stays, results stop
    EXPECT_TRUE(gHost.calls.empty());
    // Switching off neither removes the filter nor makes another, so there is still the one
    // creation.
    EXPECT_EQ(engine.types.size(), 1u);
    controller.enable(true);
    controller.onFaceDetected(1, &face);
    EXPECT_EQ(gHost.calls.size(), 1u);
}

TEST_F(EffectsFaceDetectionTest, GoingAwayUnhooksTheFilter) {
    {
        // The controller lives only in this block, so its destructor has run by the checks below.
        // The null callback is then its own doing, as the fake's destructor does not reset it.
        auto controller = makeController();
        controller->enable(true);
        controller->onEngineReady();
        EXPECT_EQ(engine.log.callback, controller.get());
    }
    EXPECT_EQ(engine.log.callback, nullptr);
    EXPECT_EQ(engine.log.deleted, 1);
}

// One host thread switches detection off while the environment goes away on another: the handle
// it is using stays alive until its call returns.
TEST_F(EffectsFaceDetectionTest, AHandleInUseOutlivesTheEnvironmentGoingAway) {
    auto controller = makeController();
    controller->enable(true);
    controller->onEngineReady();
    lumotest::Signal inside, release;
    // Installed after the filter is made, so the call it holds is the setEnable(false) from the
    // launched thread.
    engine.log.onSetEnable = [&] {
        inside.open();
        release.wait();
    };
    auto switching = lumotest::launch([&] { controller->enable(false); });
    inside.wait();
    // Has to return while the other thread is still inside setEnable: release opens only below, so
    // waiting here for that call would hang the test.
    controller->onEngineDestroyed();
    EXPECT_EQ(engine.log.deleted, 0) << "deleted under a running call";
    release.open();
    lumotest::expectFinishes(switching, "enable");
    // Only the false is there: switching on before the environment led to creation without a
    // setEnable call, unlike switching on afterwards.
    EXPECT_EQ(engine.log.enables, std::vector<bool>{false});
    // The switching thread held the last reference, so the handle went when its call ended. The
    // log is read after that thread has finished.
    EXPECT_EQ(engine.log.deleted, 1);
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
}

// A creation still under way when the environment ends is dropped, not kept for the next one.
TEST_F(EffectsFaceDetectionTest, ACreationThatStraddlesTheEnvironmentsEndIsDropped) {
    auto controller = makeController();
    controller->onEngineReady();
    lumotest::Signal creating, release;
    // Holds the launched thread inside createFilter, before the handle exists, so that the
    // environment can end in the middle of a creation.
    engine.onCreate = [&] {
        creating.open();
        release.wait();
    };
    auto enabling = lumotest::launch([&] { controller->enable(true); });
    creating.wait();
    // Must not wait for the creation in progress, which is let go only on the next line.
    controller->onEngineDestroyed();
    release.open();
    lumotest::expectFinishes(enabling, "enable");
    // The fake still makes its handle after the release, so the controller gets one that belongs
    // to an environment already over.
    EXPECT_EQ(engine.log.created, 1);
    EXPECT_EQ(engine.log.deleted, 1);
    EXPECT_EQ(engine.deletedFilters, 1) << "the stale filter is handed back to the engine";
    EXPECT_EQ(engine.log.callback, nullptr);
    engine.onCreate = nullptr;
    controller->onEngineReady();
    // The switch given during the dropped creation was kept, so readiness alone is enough to
    // create again.
    EXPECT_EQ(engine.log.created, 2) << "the next environment creates its own";
    EXPECT_EQ(engine.log.callback, controller.get());
}

}  // namespace
