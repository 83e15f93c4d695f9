// Engine and model settings: deep copies that survive their source, self-assignment and lists
// replaced by themselves (run these under AddressSanitizer to see a double free), the derived
// shader library path and the performance cap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LumoServiceSettings.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes a visible marker.
// Missing paths can then be compared and printed like any other text.
std::string text(const char* s) { return s ? s : "(null)"; }

// The paths are copied into strings, so the result stays valid after the filter replaces or frees
// its list. With a count of 0 the models pointer is not read.
std::vector<std::string> modelPaths(const lumo::FilterModelSettings& filter) {
    const lumo::ModelSetting* models = nullptr;
    int count = 0;
    filter.getModelSettings(&models, &count);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(text(models[i].getModelPath()));
    return paths;
}

// An empty list is fine here: a null pointer plus 0 gives an empty range, so the vector comes out
// empty.
std::vector<int> backends(const lumo::EngineSetting& engine) {
    const int* list = nullptr;
    int count = 0;
    engine.getBackends(&list, &count);
    return std::vector<int>(list, list + count);
}

// The default engine type 2 and backend 4 differ from the 0 and 1 of an untouched ModelSetting.
lumo::ModelSetting model(const char* path, int engineType = 2, int backend = 4) {
    lumo::ModelSetting m;
    m.setModelPath(path);
    m.setEngineType(engineType);
    m.setBackend(backend);
    return m;
}

TEST(CString, NullAndCopies) {
    lumo::CString empty(nullptr);
    EXPECT_TRUE(empty.isNull());
    lumo::CString copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.isNull());

    // The source lives on the heap so that reset() really frees it. A copy that only shared its
    // pointer would then read freed memory in the comparisons below.
    auto source = std::make_unique<lumo::CString>("/res/common");
    lumo::CString copy(*source);
    lumo::CString assigned("old");
    assigned = *source;
    EXPECT_NE(copy.c_str(), source->c_str());
    source.reset();
    EXPECT_STREQ(copy.c_str(), "/res/common");
    EXPECT_STREQ(assigned.c_str(), "/res/common");

    assigned = empty;  // a null source keeps the text
    EXPECT_STREQ(assigned.c_str(), "/res/common");
    // Self-assignment must not free the text before copying it, since source and target are the
    // same storage.
    assigned = assigned;
    EXPECT_STREQ(assigned.c_str(), "/res/common");
}

TEST(ModelSetting, DefaultsAndNullArgumentsIgnored) {
    lumo::ModelSetting m;
    EXPECT_EQ(m.getModelPath(), nullptr);
    EXPECT_EQ(m.getEngineType(), 0);
    EXPECT_EQ(m.getBackend(), 1);
    m.setModelPath("/a/m.onnx");
    // A null path is ignored rather than clearing the one already set, which the comparison below
    // confirms.
    m.setModelPath(nullptr);
    m.setMetalLibPath(nullptr);
    EXPECT_STREQ(m.getModelPath(), "/a/m.onnx");
    // The argument points at the text being replaced, so the setter has to copy it, or notice the
    // match, before releasing the old one.
    m.setModelPath(m.getModelPath());  // its own text
    EXPECT_STREQ(m.getModelPath(), "/a/m.onnx");
}

// The library path is the model path up to and including its last slash, followed by
// mnn.ios.metallib. It is worked out when first asked for and then kept, so later model paths no
// longer affect it.
TEST(ModelSetting, MetalLibPathIsDerivedOnceFromTheModelPath) {
    struct Case {
        const char* modelPath;
        const char* expected;
    };
    // "/a/b/model.mnn" keeps "/a/b/", "/model.mnn" keeps just "/", and "a/" is kept whole.
    // "model.mnn" has no slash and so no directory to build on, which gives null, as does a
    // missing model path.
    const Case cases[] = {
        {"/a/b/model.mnn", "/a/b/mnn.ios.metallib"},
        {"/model.mnn", "/mnn.ios.metallib"},
        {"a/", "a/mnn.ios.metallib"},
        {"model.mnn", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh object, because a path derived for one case would stick and hide
        // the result of the next.
        lumo::ModelSetting m;
        m.setModelPath(c.modelPath);
        EXPECT_EQ(text(m.getMetalLibPath()), text(c.expected)) << text(c.modelPath);
    }

    lumo::ModelSetting m;
    m.setModelPath("/a/b/model.mnn");
    EXPECT_STREQ(m.getMetalLibPath(), "/a/b/mnn.ios.metallib");
    // The first lookup has already stored "/a/b/mnn.ios.metallib", so this new model path leaves
    // the library path behind in the old directory.
    m.setModelPath("/other/model.mnn");
    EXPECT_STREQ(m.getMetalLibPath(), "/a/b/mnn.ios.metallib");

    // Nothing is stored when nothing could be derived.
    lumo::ModelSetting bare;
    bare.setModelPath("model.mnn");
    // This failed lookup must not count as the one derivation, or the path set next would never
    // yield a library path.
    EXPECT_EQ(bare.getMetalLibPath(), nullptr);
    bare.setModelPath("/c/model.mnn");
    EXPECT_STREQ(bare.getMetalLibPath(), "/c/mnn.ios.metallib");

    lumo::ModelSetting set;
    set.setModelPath("/a/b/model.mnn");
    // An explicit library path takes precedence: the lookup returns it instead of deriving one
    // from "/a/b/".
    set.setMetalLibPath("/lib/x.metallib");
    EXPECT_STREQ(set.getMetalLibPath(), "/lib/x.metallib");
}

// Assigning a ModelSetting merges texts but overwrites numbers. The source has neither path, so
// the target keeps both of its own, while engine type 1 and backend 2 become 2 and 5.
TEST(ModelSetting, AssignmentKeepsTextsTheSourceLacks) {
    lumo::ModelSetting target = model("/t/model.onnx", 1, 2);
    target.setMetalLibPath("/t/lib");
    lumo::ModelSetting source;
    source.setEngineType(2);
    source.setBackend(5);
    target = source;
    EXPECT_STREQ(target.getModelPath(), "/t/model.onnx");
    EXPECT_STREQ(target.getMetalLibPath(), "/t/lib");
    EXPECT_EQ(target.getEngineType(), 2);
    EXPECT_EQ(target.getBackend(), 5);

    target = target;
    EXPECT_STREQ(target.getModelPath(), "/t/model.onnx");

    auto owner = std::make_unique<lumo::ModelSetting>(model("/s/model.onnx"));
    lumo::ModelSetting copy(*owner);
    // This source does have a model path, so here the target's "/t/model.onnx" is replaced, and by
    // a copy that outlives the owner.
    target = *owner;
    owner.reset();
    EXPECT_STREQ(copy.getModelPath(), "/s/model.onnx");
    EXPECT_STREQ(target.getModelPath(), "/s/model.onnx");
}

TEST(FilterModelSettings, ListsAreCopiedAndMayBeReplacedByThemselves) {
    lumo::FilterModelSettings filter;
    EXPECT_EQ(filter.getFilterType(), 0);
    EXPECT_TRUE(modelPaths(filter).empty());

    {
        std::vector<lumo::ModelSetting> list = {model("/m/a.onnx"), model("/m/b.onnx")};
        filter.setFilterType(3050);
        filter.setModelSettings(list.data(), 2);
    }  // the caller's list is gone
    EXPECT_EQ(modelPaths(filter), (std::vector<std::string>{"/m/a.onnx", "/m/b.onnx"}));

    // A count of 0, a negative count and a null list are each ignored, and the two stored models
    // stay. EngineSetting::setBackends differs: there a count of 0 empties the list.
    lumo::ModelSetting one = model("/ignored.onnx");
    filter.setModelSettings(&one, 0);
    filter.setModelSettings(&one, -3);
    filter.setModelSettings(nullptr, 2);
    EXPECT_EQ(modelPaths(filter), (std::vector<std::string>{"/m/a.onnx", "/m/b.onnx"}));

    const lumo::ModelSetting* own = nullptr;
    int count = 0;
    filter.getModelSettings(&own, &count);
    // The list passed in is the filter's own array. The new copies must be complete before the old
    // array is released, or they would be made from freed memory.
    filter.setModelSettings(own, count);
    EXPECT_EQ(modelPaths(filter), (std::vector<std::string>{"/m/a.onnx", "/m/b.onnx"}));
    // The pointer is fetched again because the call above may have replaced the array it pointed
    // to.
    filter.getModelSettings(&own, &count);
    // Starting at the second element catches a check that only compares the argument with the
    // start of the stored array. Only /m/b.onnx may remain.
    filter.setModelSettings(own + 1, 1);  // a part of itself
    EXPECT_EQ(modelPaths(filter), (std::vector<std::string>{"/m/b.onnx"}));
}

// Assigning the models one by one into the old array would go wrong here: ModelSetting assignment
// keeps a path that the source lacks, so /old/a.onnx would survive. The target's list has to be
// built anew from the source.
TEST(FilterModelSettings, AssignmentReplacesTheWholeList) {
    lumo::FilterModelSettings target;
    std::vector<lumo::ModelSetting> old = {model("/old/a.onnx"), model("/old/b.onnx")};
    target.setModelSettings(old.data(), 2);

    auto source = std::make_unique<lumo::FilterModelSettings>();
    lumo::ModelSetting pathless;  // must not inherit /old/a.onnx
    source->setFilterType(2010);
    source->setModelSettings(&pathless, 1);
    lumo::FilterModelSettings copy(*source);
    target = *source;
    source.reset();
    EXPECT_EQ(target.getFilterType(), 2010);
    // One "(null)" entry means one model without a path. An empty vector would mean that the model
    // itself had been lost.
    EXPECT_EQ(modelPaths(target), (std::vector<std::string>{"(null)"}));
    EXPECT_EQ(modelPaths(copy), (std::vector<std::string>{"(null)"}));

    target.setModelSettings(old.data(), 2);
    target = target;
    EXPECT_EQ(modelPaths(target), (std::vector<std::string>{"/old/a.onnx", "/old/b.onnx"}));
}

TEST(EngineSetting, DefaultsAndBackendLists) {
    lumo::EngineSetting engine;
    EXPECT_EQ(engine.getEngineType(), 0);
    EXPECT_EQ(engine.getThreadCount(), 4);
    EXPECT_TRUE(backends(engine).empty());

    const int list[] = {4, 5, 1};
    engine.setEngineType(2);
    engine.setBackends(list, 3);
    const int* own = nullptr;
    int count = 0;
    engine.getBackends(&own, &count);
    // As with the model lists, the argument is the object's own array, so it must be copied before
    // it is released.
    engine.setBackends(own, count);
    EXPECT_EQ(backends(engine), (std::vector<int>{4, 5, 1}));

    auto source = std::make_unique<lumo::EngineSetting>(engine);
    lumo::EngineSetting assigned;
    assigned = *source;
    source.reset();
    EXPECT_EQ(backends(assigned), (std::vector<int>{4, 5, 1}));
    EXPECT_EQ(assigned.getEngineType(), 2);
    assigned = assigned;
    EXPECT_EQ(backends(assigned), (std::vector<int>{4, 5, 1}));

    // A count of 0 clears the backends even though the list pointer is valid.
    engine.setBackends(list, 0);
    EXPECT_TRUE(backends(engine).empty());
}

// Fills every group of settings with values that differ from the defaults, so a field lost in a
// copy shows up. The engine, filter and model arrays are locals that end with this function, so
// the returned object is usable only if each setter made deep copies.
lumo::LumoServiceSettings fullSettings() {
    lumo::LumoServiceSettings settings;
    lumo::EngineSetting engines[2];
    const int gl[] = {2, 1};
    const int mnn[] = {4, 5, 1};
    engines[0].setEngineType(1);
    engines[0].setBackends(gl, 2);
    engines[1].setEngineType(2);
    engines[1].setBackends(mnn, 3);
    settings.setEngineSettings(engines, 2);
    lumo::FilterModelSettings filters[2];
    std::vector<lumo::ModelSetting> face = {model("/models/face.onnx")};
    std::vector<lumo::ModelSetting> segment = {model("/models/seg.onnx"), model("/models/seg2.onnx")};
    filters[0].setFilterType(2086);
    filters[0].setModelSettings(face.data(), 1);
    filters[1].setFilterType(2010);
    filters[1].setModelSettings(segment.data(), 2);
    settings.setFilterModelSettings(filters, 2);
    settings.setResolutionLevel(4);
    settings.setCommonPath(lumo::CString("/res/common"));
    return settings;
}

// The counts are asserted before any element is read, so a lost list cannot lead to reading past
// its end. A failed ASSERT returns from this helper only; the calling test carries on.
void expectFull(const lumo::LumoServiceSettings& settings) {
    const lumo::EngineSetting* engines = nullptr;
    int engineCount = 0;
    settings.getEngineSettings(&engines, &engineCount);
    ASSERT_EQ(engineCount, 2);
    EXPECT_EQ(engines[0].getEngineType(), 1);
    EXPECT_EQ(backends(engines[0]), (std::vector<int>{2, 1}));
    EXPECT_EQ(backends(engines[1]), (std::vector<int>{4, 5, 1}));
    const lumo::FilterModelSettings* filters = nullptr;
    int filterCount = 0;
    settings.getFilterModelSettings(&filters, &filterCount);
    ASSERT_EQ(filterCount, 2);
    EXPECT_EQ(filters[0].getFilterType(), 2086);
    EXPECT_EQ(modelPaths(filters[0]), (std::vector<std::string>{"/models/face.onnx"}));
    EXPECT_EQ(filters[1].getFilterType(), 2010);
    EXPECT_EQ(modelPaths(filters[1]), (std::vector<std::string>{"/models/seg.onnx", "/models/seg2.onnx"}));
    EXPECT_EQ(settings.getResolutionLevel(), 4);
    EXPECT_STREQ(settings.getCommonPath().c_str(), "/res/common");
}

TEST(LumoServiceSettings, Defaults) {
    lumo::LumoServiceSettings settings;
    EXPECT_EQ(settings.getResolutionLevel(), 2);
    EXPECT_FALSE(settings.getPerformance());
    EXPECT_TRUE(settings.getCommonPath().isNull());
    const lumo::EngineSetting* engines = nullptr;
    // Starting at -1 shows that the getter really writes 0 for an empty list.
    int count = -1;
    settings.getEngineSettings(&engines, &count);
    EXPECT_EQ(count, 0);
    // The list pointer may be null when only the count is wanted.
    settings.getFilterModelSettings(nullptr, &count);
    EXPECT_EQ(count, 0);
}

TEST(LumoServiceSettings, CopiesOutliveTheirSource) {
    auto source = std::make_unique<lumo::LumoServiceSettings>(fullSettings());
    lumo::LumoServiceSettings copy(*source);
    lumo::LumoServiceSettings assigned;
    // Giving the target a path beforehand makes the assignment replace an existing text, not just
    // fill an empty one.
    assigned.setCommonPath(lumo::CString("/to/be/replaced"));
    assigned = *source;
    source.reset();
    expectFull(copy);
    expectFull(assigned);

    // Assignment makes an exact copy: a source without a common path clears it.
    assigned = lumo::LumoServiceSettings();
    // CString assignment keeps the old text when its source is null, so a plain member-by-member
    // assignment would leave "/res/common" here. The settings have to clear the path themselves.
    EXPECT_TRUE(assigned.getCommonPath().isNull());
    EXPECT_EQ(assigned.getResolutionLevel(), 2);

    copy = copy;
    expectFull(copy);
}

TEST(LumoServiceSettings, ListsReplacedByThemselvesOrByNothing) {
    lumo::LumoServiceSettings settings = fullSettings();
    const lumo::EngineSetting* engines = nullptr;
    int engineCount = 0;
    settings.getEngineSettings(&engines, &engineCount);
    settings.setEngineSettings(engines, engineCount);
    const lumo::FilterModelSettings* filters = nullptr;
    int filterCount = 0;
    settings.getFilterModelSettings(&filters, &filterCount);
    // The filters being replaced own model lists of their own, so copying too late would read
    // freed memory at both levels.
    settings.setFilterModelSettings(filters, filterCount);
    expectFull(settings);

    lumo::FilterModelSettings other;
    // None of these three calls may change anything: a count of 0, a null list with a count of 3,
    // and a null common path are all ignored.
    settings.setFilterModelSettings(&other, 0);
    settings.setEngineSettings(nullptr, 3);
    settings.setCommonPath(lumo::CString(nullptr));
    expectFull(settings);

    settings.setCommonPath(settings.getCommonPath());
    EXPECT_STREQ(settings.getCommonPath().c_str(), "/res/common");
}

TEST(LumoServiceSettings, PerformanceCapsTheResolutionLevel) {
    struct Case {
        int level;
        bool performance;
        int expectedLevel;
    };
    // Turning performance on lowers levels 2, 3 and 4 to 1, leaves 1 alone and does not raise 0.
    // With performance off, level 4 stays 4.
    const Case cases[] = {{3, true, 1}, {4, true, 1}, {2, true, 1}, {1, true, 1}, {0, true, 0}, {4, false, 4}};
    for (const Case& c : cases) {
        lumo::LumoServiceSettings settings;
        settings.setResolutionLevel(c.level);
        settings.setPerformance(c.performance);
        EXPECT_EQ(settings.getResolutionLevel(), c.expectedLevel) << c.level << " " << c.performance;
        EXPECT_EQ(settings.getPerformance(), c.performance);
    }
    lumo::LumoServiceSettings settings;
    settings.setPerformance(true);
    // The cap is applied once, at the moment performance is switched on; it is not a standing
    // limit. The order of the two setters therefore matters: level 4 then performance gives 1,
    // performance then level 4 gives 4.
    settings.setResolutionLevel(4);  // raised again afterwards
    EXPECT_EQ(settings.getResolutionLevel(), 4);
    EXPECT_TRUE(settings.getPerformance());
}

}  // namespace
