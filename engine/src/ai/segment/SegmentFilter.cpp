#include "ai/segment/SegmentFilter.h"

#include "ai/segment/SegMnnInterpreter.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/virtual_background/MaskMixinProgram.h"
#include "util/AIUtil.h"

namespace lumo {
namespace filter {

namespace {

// A smoothed mask this much older than the drawn frame's is left out of the next mix.
constexpr double kHistoryMs = 66.0;

// Whether engine frame `seq` comes right after frame `last`: the engine counts 1 to 10001, then
// starts at 1 again.
bool followsFrame(int64_t seq, int64_t last) { return seq == last + 1 || (seq == 1 && last > 1); }

}  // namespace

SegmentFilter::SegmentFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

SegmentFilter::~SegmentFilter() = default;

void SegmentFilter::onCreate(FilterInitData* /*initData*/) {
    if (!mContext) return;
    if (!createEngine()) {
        segmentEngine.reset();
        return;
    }
    segmentEngine->getInputSize(&inW, &inH, &inC);
    segmentEngine->getOutputSize(&outW, &outH, &outC);
    // The standard quad through these turns the frame a quarter into the model's orientation and
    // back; each is the other's inverse.
    toModel.setIdentity();
    toModel.rotate(-90.0f, 0.0f, 0.0f, 1.0f);
    toModel.scale(1.0f, -1.0f, 1.0f);
    fromModel.setIdentity();
    fromModel.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    fromModel.scale(1.0f, -1.0f, 1.0f);
}

bool SegmentFilter::createEngine() {
    // Held while the model list is read: the list belongs to this copy of the settings.
    std::shared_ptr<const LumoServiceSettings> settings = mContext->getServiceSettings();
    const FilterModelSettings* filterSettings = findFilterSettings(settings.get(), FilterType_Segment);
    const ModelSetting* models = nullptr;
    int count = 0;
    if (filterSettings) filterSettings->getModelSettings(&models, &count);
    if (!models || count <= 0 || !models[0].getModelPath()) {
        // Logged first: the report carries the line just logged as its description.
        LUMO_LOGE_IN("onCreate", LogTag_CreateFilter,
                     "SegmentFilter: modelPath is null, did you set the modelSetting?");
        mContext->reportError(EngineError_ModelPathMissing, FilterType_Segment);
        return false;
    }
    LumoContext* context = mContext.get();
    const bool ok = loadAISettings(context, models, 1, [this, context](AISetting* list, int size) {
        if (size != 1) {
            LUMO_LOGE_IN("onCreate", LogTag_CreateFilter,
                         "SegmentFilter::init interpreter fail! settings size=%d, but want=%d", size, 1);
            return false;
        }
        if (list[0].getEngineType() == AIEngineType_MNN) segmentEngine = std::make_unique<SegMnnInterpreter>();
        if (segmentEngine) return segmentEngine->init(context, &list[0]);
        LUMO_LOGE_IN("onCreate", LogTag_CreateFilter,
                     "SegmentFilter: create segment inference fail, check the config please!");
        return false;
    });
    if (!ok) {
        LUMO_LOGE_IN("onCreate", LogTag_CreateFilter, "SegmentFilter: init segment AIEngine fail!");
        mContext->reportError(EngineError_InferenceFailed, FilterType_Segment);
    }
    return ok;
}

void SegmentFilter::onInit(FilterInitParams* params) {
    // Without a model every frame reports the missing engine; there is nothing to size.
    if (!segmentEngine) return;
    releaseTextures();
    maskFormat = floatMaskFormat(outC, floatTexturesFilterLinearly());
    // The model input is drawn and read back at the input's own size.
    inputTarget = LumoTexture(inW, inH);
    rawMask = LumoTexture(static_cast<int>(createFloatMaskTexture(maskFormat, outW, outH)), outW, outH, 0);
    maskBuffer.assign(static_cast<size_t>(outW) * outH * outC, 0.0f);
    mixProgram = makeProgram<MaskMixinProgram>();
    const double frame = static_cast<double>(params->width) * params->height;
    sizeClass = frame * 0.0625 >= static_cast<double>(outW) * outH * 1.5 ? TextureSizeClass_Quarter
                                                                          : TextureSizeClass_Half;
}

std::shared_ptr<LumoTexture> SegmentFilter::onRender(RenderParams* params) {
    if (!segmentEngine) {
        LUMO_LOGE(LogTag_Render, "SegmentFilter: missing ai engine!!!!!");
        mContext->reportError(EngineError_InferenceFailed, FilterType_Segment);
        return params->input;
    }
    // The origin is the frame of this call; without a convert filter ahead, the input is.
    const std::shared_ptr<LumoTexture>& image = params->origin ? params->origin : params->input;
    if (!image) return params->input;
    bindRenderTarget(inputTarget);
    const bool turned = (inH < inW && image->height > image->width) || (inW < inH && image->width > image->height);
    if (turned) {
        FullDrawProgram::drawTextureWithMatrix(mFullDrawProgram.get(), image->id, inW, inH, toModel.m);
    } else {
        // Rows kept in place: read-back row 0 is the frame's texture row 0, the model's top row.
        FullDrawProgram::drawTextureId(mFullDrawProgram.get(), image->id, inW, inH, true);
    }
    pixels.resize(static_cast<size_t>(inW) * inH * 4);
    const bool read = mContext->dumpToBufferWithDefaultENV(inW, inH, pixels.data());
    LUMO_GL_CHECK("SegmentFilter::texture to pixels");
    uint8_t* out = reinterpret_cast<uint8_t*>(maskBuffer.data());
    if (!read || !segmentEngine->invoke(pixels.data(), inW, inH, &out)) {
        mContext->reportError(EngineError_SegmentInvokeFailed, FilterType_Segment);
        return params->input;
    }
    frameSeq = params->seq;
    analysesDrawnFrame = !params->origin;
    if (std::shared_ptr<LumoTexture> mask = postProcessSegment(turned)) {
        mask->seq = params->seq;
        mContext->setOutputData(OutputDataKey_SegmentMask, mask);
    }
    pre = curr;
    curr = next;
    next.reset();
    return params->input;
}

std::shared_ptr<LumoTexture> SegmentFilter::postProcessSegment(bool turned) {
    uploadFloatMask(static_cast<GLuint>(rawMask.id), maskFormat, outW, outH, maskBuffer.data());
    mixProgram->setAlphaChannel(outC == 2 ? 1 : 0);
    LUMO_GL_CHECK("glTexImage2D maskBuffer");

    next = mContext->applyTexture(sizeClass);
    if (!next) return nullptr;
    next->seq = frameSeq;
    bindRenderTarget(*next);
    FullDrawProgram::drawTextureWithMatrix(mFullDrawProgram.get(), rawMask.id, next->width, next->height,
                                           turned ? fromModel.m : nullptr);

    if (!curr) curr = pre = next;
    // The chain draws the frame analysed on the previous call (the convert filter hands it on one
    // call late): the mask is centred on that frame's, with the newest frame's after it. Only
    // when the previous call made no mask does the newest stand in, and without a convert filter
    // the frame analysed is the one drawn.
    if (analysesDrawnFrame || !followsFrame(frameSeq, curr->seq)) curr = next;
    if (curr->timestamp - pre->timestamp > kHistoryMs) pre = curr;
    LumoTexture list[3] = {*curr, *next, *pre};
    int count = 3;
    if (curr->id == next->id && curr->id == pre->id) {
        count = 1;
    } else if (pre->id == curr->id) {
        count = 2;
    }

    std::shared_ptr<LumoTexture> out = mContext->applyTexture(sizeClass);
    if (!out) return nullptr;
    bindRenderTarget(*out);
    DrawParams draw;
    draw.textures = list;
    draw.textureCount = count;
    draw.viewport = LumoRectangle(0, 0, curr->width, curr->height);
    mixProgram->draw(&draw);
    out->timestamp = curr->timestamp;
    curr = out;
    return curr;
}

void SegmentFilter::releaseTextures() {
    // Made by this filter on the render thread, so deleted here too.
    if (inputTarget.id > 0) ::deleteTexture(inputTarget.id);
    if (rawMask.id > 0) ::deleteTexture(rawMask.id);
    inputTarget = LumoTexture();
    rawMask = LumoTexture();
}

void SegmentFilter::onDestroy() {
    pixels.clear();
    pixels.shrink_to_fit();
    maskBuffer.clear();
    maskBuffer.shrink_to_fit();
    mContext->removeOutputData(OutputDataKey_SegmentMask);
    releaseTextures();
    pre.reset();
    curr.reset();
    next.reset();
    mixProgram.reset();
}

}  // namespace filter
}  // namespace lumo
