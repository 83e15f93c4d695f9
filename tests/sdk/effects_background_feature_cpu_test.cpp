// The segmentation and chroma-key controllers against a recording engine: the four filters each
// makes, the background modes that exclude one another in any order, what goes to each filter
// and in which order, and what comes back in a new environment.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EffectsBackgroundFeature.h"
#include "EffectsChromaKey.h"
#include "core/ILumoEngine.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "filters/segment_filter/BackgroundMosaicFilter.h"
#include "quon_effects.h"
#include "support/TestSync.h"

namespace {

using Calls = std::vector<std::string>;

// Every call the engine and its handles get, in order, each naming its filter type:
// "create 4013", "4013 enable 0", "4014 type 3", "4013 path a.png", "delete 4015".
class Recorder {
public:
    void add(const std::string& call) {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
    }
    Calls take() {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::exchange(mCalls, {});
    }
    // The flags of the handles alive, by filter type.
    void setEnabled(int type, bool on) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabled[type] = on;
    }
    void forget(int type) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabled.erase(type);
    }
    // The background filters (4013, 4015, 4014) that are on.
    std::vector<int> backgroundsOn() {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<int> on;
        for (int type : {4013, 4015, 4014})
            if (mEnabled.count(type) && mEnabled[type]) on.push_back(type);
        return on;
    }

private:
    std::mutex mMutex;
    Calls mCalls;
    std::map<int, bool> mEnabled;
};

// The calls common to every handle, and the hook on setEnable where tests interleave.
template <typename Interface>
class RecordingRef : public Interface {
public:
    RecordingRef(Recorder* recorder, int filterType, std::function<void()>* onEnable)
        : mRecorder(recorder), mOnEnable(onEnable) {
        this->type = filterType;
        mRecorder->setEnabled(filterType, true);  // a new filter starts enabled
    }
    ~RecordingRef() override {
        mRecorder->forget(this->type);
        add("delete");
    }
    void setEnable(bool enable) override {
        if (*mOnEnable) (*mOnEnable)();
        mRecorder->setEnabled(this->type, enable);
        add("enable " + std::to_string(enable));
    }
    bool isEnable() override { return true; }
    void setIntensity(int intensity) override { add("intensity " + std::to_string(intensity)); }
    int getIntensity() override { return 0; }

protected:
    void add(const std::string& call) { mRecorder->add(std::to_string(this->type) + " " + call); }
    Recorder* mRecorder;
    std::function<void()>* mOnEnable;
};

class BackgroundRef : public RecordingRef<lumo::IBackgroundFilterRef> {
public:
    using RecordingRef::RecordingRef;
    void setBackgroundTexture(lumo::LumoTexture* t) override {
        add("texture " + std::to_string(t->id) + " " + std::to_string(t->width) + "x" + std::to_string(t->height) +
            " format " + std::to_string(t->colorFormat) + " seq " + std::to_string(t->seq));
    }
    void setBackgroundImage(lumo::ImageBuffer*) override { add("image"); }
    void setBackgroundPath(const char* path) override { add(std::string("path ") + path); }
    void setBackgroundClipType(lumo::BackgroundClipType type) override { add("clip " + std::to_string(type)); }
    void setForegroundPosition(lumo::LumoRectangle* r) override {
        add("foreground " + std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->width) + "," +
            std::to_string(r->height));
    }
};

class MosaicRef : public RecordingRef<lumo::IBackgroundMosaicFilterRef> {
public:
    using RecordingRef::RecordingRef;
    void setMosaicType(lumo::MosaicType type) override { add("type " + std::to_string(type)); }
};

class KeyRef : public RecordingRef<lumo::IChromaKeyFilterRef> {
public:
    using RecordingRef::RecordingRef;
    void setSimilarity(float v) override { add("similarity " + std::to_string(v)); }
    float getSimilarity() override { return 0; }
    void setSmoothness(float v) override { add("smoothness " + std::to_string(v)); }
    float getSmoothness() override { return 0; }
    void setOpacity(int v) override { add("opacity " + std::to_string(v)); }
    int getOpacity() override { return 0; }
    void setKeyColor(int v) override { add("key " + std::to_string(v)); }
    int getKeyColor() override { return 0; }
    void setBorderSize(int v) override { add("border " + std::to_string(v)); }
    int getBorderSize() override { return 0; }
};

class RecordingEngine : public lumo::ILumoEngine {
public:
    void init(int, int) override {}
    void unInit() override {}
    void destroy() override {}
    int createFilter(lumo::FilterType type, lumo::IFilterRef** out, lumo::FilterInitData*) override {
        recorder.add("create " + std::to_string(type));
        if (onCreate) onCreate(type);
        switch (type) {
            case 4013: *out = new BackgroundRef(&recorder, type, &onEnable); break;
            case 4014: *out = new MosaicRef(&recorder, type, &onEnable); break;
            case 4011: *out = new KeyRef(&recorder, type, &onEnable); break;
            default: *out = new RecordingRef<lumo::IFilterRef>(&recorder, type, &onEnable); break;
        }
        return type;  // printed by the chroma key's debug line
    }
    void deleteFilter(lumo::IFilterRef* ref) override { recorder.add("deleteFilter " + std::to_string(ref->type)); }
    int render(lumo::LumoTexture*) override { return 0; }
    void render(lumo::ImageBuffer*) override {}
    void setErrorListener(IEngineErrorListener*) override {}
    void setPendant(const char*) override {}
    void removePendant() override {}

    Recorder recorder;
    std::function<void(lumo::FilterType)> onCreate;
    std::function<void()> onEnable;
};

const Calls kSegmentationMade = {"create 2010", "create 4013", "create 4015", "create 4014"};
// The four handles dropped (in no particular order; as the controller happens to drop them).
const Calls kSegmentationDropped = {"4014 delete", "4015 delete", "4013 delete", "2010 delete"};

template <typename Controller>
class BackgroundControllerTest : public ::testing::Test {
protected:
    Calls take() { return engine.recorder.take(); }
    // Ready, enabled, and the creation's calls taken.
    void created() {
        controller->onEngineReady();
        controller->enable(true);
        take();
    }

    std::shared_ptr<RecordingEngine> owner = std::make_shared<RecordingEngine>();
    RecordingEngine& engine = *owner;
    std::shared_ptr<Controller> controller = std::make_shared<Controller>(owner);
};

using SegmentationTest = BackgroundControllerTest<EffectsPortraitSegmentation>;
using ChromaKeyTest = BackgroundControllerTest<EffectsChromaKey>;

// Every sequence of three switch calls (each background mode on or off, 216 in all): after each
// call the filter of the mode last switched on is the only one on, and after a switch-off none.
TEST_F(SegmentationTest, ModesExcludeOneAnotherInAnyOrder) {
    struct Switch {
        const char* name;
        void (EffectsBackgroundFeature::*call)(bool);
        int type;
    };
    const Switch switches[] = {{"background", &EffectsBackgroundFeature::enableBackground, 4013},
                               {"blur", &EffectsBackgroundFeature::enableBackgroundBlur, 4015},
                               {"mosaic", &EffectsBackgroundFeature::enableBackgroundMosaic, 4014}};
    created();
    for (int sequence = 0; sequence < 216; ++sequence) {
        int code = sequence;
        std::string trace;
        for (int step = 0; step < 3; ++step, code /= 6) {
            const Switch& s = switches[code % 3];
            const bool on = (code % 6) < 3;
            trace += std::string(s.name) + (on ? " on, " : " off, ");
            ((*controller).*s.call)(on);
            EXPECT_EQ(engine.recorder.backgroundsOn(), on ? std::vector<int>{s.type} : std::vector<int>{}) << trace;
        }
    }
}

// Blur, then the image: the blur filter goes off before the image filter comes on, and a new
// environment brings back the image filter alone, with everything kept, in the replay order.
TEST_F(SegmentationTest, ANewEnvironmentReplaysTheLastModeAndTheKeptSettings) {
    created();
    controller->enableBackgroundBlur(true);
    EXPECT_EQ(take(), (Calls{"4013 enable 0", "4014 enable 0", "4015 enable 1"}));
    controller->enableBackground(true);
    EXPECT_EQ(take(), (Calls{"4015 enable 0", "4014 enable 0", "4013 enable 1"}));

    quon_effects_blur_param blur{30};
    quon_effects_mosaic_param mosaic{40, 2};
    quon_effects_rect rect{10, 20, 300, 400};
    controller->setBackgroundBlurParam(&blur);
    controller->setBackgroundMosaicParam(&mosaic);
    controller->setForegroundPosition(&rect);
    controller->setBackgroundPath(1, "sky.png");
    EXPECT_EQ(take(), (Calls{"4015 intensity 30", "4014 type 3", "4014 intensity 40", "4013 foreground 10,20,300,400",
                             "4013 clip 1", "4013 path sky.png"}));

    controller->onEngineDestroyed();
    EXPECT_EQ(take(), kSegmentationDropped);
    controller->enableBackgroundBlur(true);  // kept, nothing to send it to
    controller->enableBackground(true);
    EXPECT_EQ(take(), Calls{});
    controller->onEngineReady();
    Calls expected = kSegmentationMade;
    for (const char* call : {"4015 enable 0", "4014 enable 0", "4013 enable 1", "4013 clip 1", "4013 path sky.png",
                             "4015 intensity 30", "4013 foreground 10,20,300,400", "4014 type 3", "4014 intensity 40"})
        expected.push_back(call);
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(engine.recorder.backgroundsOn(), std::vector<int>{4013});
}

// The chroma key's own order: its debug line, the background flag once more, then the
// foreground, blur, key and mosaic; the key parameters from the border size to the similarity.
TEST_F(ChromaKeyTest, CreationPrintsItsLineAndReplaysInItsOwnOrder) {
    quon_effects_chroma_key_param key{40.0f, 20.0f, 90, 0xFF0000, 30};
    quon_effects_blur_param blur{70};
    quon_effects_mosaic_param mosaic{10, 1};
    quon_effects_rect rect{1, 2, 3, 4};
    controller->setChromaKeyParam(&key);
    controller->setBackgroundMosaicParam(&mosaic);
    controller->setBackgroundBlurParam(&blur);
    controller->setForegroundPosition(&rect);
    controller->enableBackgroundMosaic(true);
    controller->enable(true);
    EXPECT_EQ(take(), Calls{}) << "no environment: only kept";
    // The debug line goes to standard error: standard output is the host's.
    testing::internal::CaptureStderr();
    controller->onEngineReady();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[DEBUG] create chroma key filter: 4011, background filter: 4013\n");
    EXPECT_EQ(take(), (Calls{"create 4011", "create 4013", "create 4015", "create 4014", "4013 enable 0",
                             "4015 enable 0", "4014 enable 1", "4013 enable 0", "4015 enable 0", "4014 enable 1",
                             "4013 foreground 1,2,3,4", "4015 intensity 70", "4011 border 30", "4011 key 16711680",
                             "4011 opacity 90", "4011 smoothness 20.000000", "4011 similarity 40.000000",
                             "4014 type 0", "4014 intensity 10"}));
}

struct MosaicTypeCase {
    const char* name;
    int sdkType;
    lumo::MosaicType type;
};
void PrintTo(const MosaicTypeCase& c, std::ostream* out) { *out << c.name; }

class SegmentationMosaicTypeTest : public SegmentationTest, public ::testing::WithParamInterface<MosaicTypeCase> {};

TEST_P(SegmentationMosaicTypeTest, SdkTypeReachesTheFilterAsItsShape) {
    created();
    quon_effects_mosaic_param mosaic{50, GetParam().sdkType};
    controller->setBackgroundMosaicParam(&mosaic);
    EXPECT_EQ(take(), (Calls{"4014 type " + std::to_string(GetParam().type), "4014 intensity 50"}));
}

INSTANTIATE_TEST_SUITE_P(Types, SegmentationMosaicTypeTest,
                         ::testing::Values(MosaicTypeCase{"Triangle", 1, lumo::MosaicType_Triangle},
                                           MosaicTypeCase{"Hexagon", 2, lumo::MosaicType_Hexagon},
                                           MosaicTypeCase{"ZeroIsSquare", 0, lumo::MosaicType_Square},
                                           MosaicTypeCase{"SevenIsSquare", 7, lumo::MosaicType_Square}),
                         [](const ::testing::TestParamInfo<MosaicTypeCase>& info) {
                             return std::string(info.param.name);
                         });

// A path given before the environment reaches the filter when the effect is switched on, its
// mode as the clip type set before the path, so that the path is fitted by it (mode 0: centre
// zoom).
TEST_F(SegmentationTest, APathGivenEarlyIsFittedByItsMode) {
    controller->setBackgroundPath(0, "sky.png");
    controller->onEngineReady();
    EXPECT_EQ(take(), Calls{});
    controller->enable(true);
    Calls expected = kSegmentationMade;
    for (const char* call : {"4013 enable 0", "4015 enable 0", "4014 enable 0", "4013 clip 2", "4013 path sky.png",
                             "2010 enable 1"})
        expected.push_back(call);
    EXPECT_EQ(take(), expected);
    controller->setBackgroundPath(9, nullptr);  // any other mode: centre fill; null: the empty path
    EXPECT_EQ(take(), (Calls{"4013 clip 1", "4013 path "}));
}

// A texture without its parameters is kept but not sent; with them its id, size and engine colour
// format go to the filter after the clip type, and again in the next environment.
TEST_F(SegmentationTest, TextureGoesWithItsParameters) {
    created();
    controller->setBackgroundTexture(2, 17, nullptr);
    EXPECT_EQ(take(), Calls{});
    quon_effects_video_frame_param param{640, 360, 1};
    controller->setBackgroundTexture(2, 17, &param);
    EXPECT_EQ(take(), (Calls{"4013 clip 0", "4013 texture 17 640x360 format 1 seq -1"}));
    controller->onEngineDestroyed();
    take();
    controller->onEngineReady();
    const Calls calls = take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"4013 clip 0", "4013 texture 17 640x360 format 1 seq -1"}));
}

// The separating switch leaves the background filters as they are; a null parameter drops what
// was kept, so the next environment sends none of it.
TEST_F(SegmentationTest, SwitchingOffLeavesTheBackgroundsAndNullsDropWhatWasKept) {
    created();
    controller->enableBackgroundMosaic(true);
    take();
    controller->enable(false);
    EXPECT_EQ(take(), Calls{"2010 enable 0"});
    EXPECT_EQ(engine.recorder.backgroundsOn(), std::vector<int>{4014});

    quon_effects_blur_param blur{30};
    controller->setBackgroundBlurParam(&blur);
    controller->setBackgroundBlurParam(nullptr);
    controller->setForegroundPosition(nullptr);
    controller->setBackgroundMosaicParam(nullptr);
    EXPECT_EQ(take(), Calls{"4015 intensity 30"});
    controller->onEngineDestroyed();
    controller->onEngineReady();
    EXPECT_EQ(take(), kSegmentationDropped) << "off: nothing made";
    controller->enable(true);
    Calls expected = kSegmentationMade;
    for (const char* call : {"4013 enable 0", "4015 enable 0", "4014 enable 1", "2010 enable 1"})
        expected.push_back(call);
    EXPECT_EQ(take(), expected);
}

// The environment ends while the filters are being made: the handles belong to none and go.
TEST_F(SegmentationTest, FiltersMadeForAnEnvironmentThatEndedAreDropped) {
    controller->enable(true);
    engine.onCreate = [&](lumo::FilterType type) {
        if (type != 4014) return;
        engine.onCreate = nullptr;
        controller->onEngineDestroyed();
    };
    controller->onEngineReady();
    Calls expected = kSegmentationMade;
    for (const char* call : {"deleteFilter 2010", "deleteFilter 4013", "deleteFilter 4015", "deleteFilter 4014"})
        expected.push_back(call);
    expected.insert(expected.end(), kSegmentationDropped.begin(), kSegmentationDropped.end());
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(controller->getState(), EffectsFeature::State_Idle);
}

// Another host thread switches the mosaic on while the blur's switches are on their way to the
// handles: the handles end with the mosaic alone. The other call runs inside a handle's
// setEnable, where the interleaving happens.
TEST_F(SegmentationTest, TheHandlesEndWithTheLastModeWhenCallsOverlap) {
    created();
    bool overlapped = false;
    engine.onEnable = [&] {
        if (overlapped) return;
        overlapped = true;
        lumotest::launch([&] { controller->enableBackgroundMosaic(true); }).wait();
    };
    controller->enableBackgroundBlur(true);
    EXPECT_TRUE(overlapped);
    EXPECT_EQ(engine.recorder.backgroundsOn(), std::vector<int>{4014});
}

}  // namespace
