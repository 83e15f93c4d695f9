/*
 * Turns a table path into a texture and draws the frame through it. A path arrives from the
 * handle, which posts it to the filter, or from the creation parameter; it is resolved to an
 * image, loaded into lookupTexture and handed on to the program. An id of 0 or less in
 * lookupTexture stands for no table, and rendering then returns its input. Whenever lookupTexture
 * changes, the program must be told, since it works from its own copy of the texture's info.
 */
#include "filters/lookup/LookupFilter.h"

#include <rapidjson/document.h>

#include <optional>

#include "core/EngineError.h"
#include "core/IFileIO.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/lookup/LookupProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "util/StringUtil.h"

namespace lumo {
namespace filter {

namespace {

// A file name from a table directory's configuration stays inside the directory.
bool staysInside(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    // Compares whole components, so "a/../b" is refused at its second one while "a..b" passes. A
    // trailing slash, as in "a/", gives one last empty component, which is harmless and ends the
    // walk.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void LookupFilter::FilterRefImpl::setLookupTable(const char* path) {
    // Copied: the task runs on the render thread (the caller waits for it).
    std::optional<std::string> copy;
    // Stays unset for null, so that the filter can tell a null path from an empty one.
    if (path) copy = path;
    post([copy](LookupFilter& filter) { filter.setLookupTable(copy ? copy->c_str() : nullptr); });
}

LookupFilter::LookupFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

LookupFilter::~LookupFilter() = default;

IFilterRef* LookupFilter::newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void LookupFilter::onInit(FilterInitParams* params) {
    program = makeProgram<LookupProgram>();
    program->setLookupTexture(lookupTexture);
    // An absent or empty text means the filter starts without a table, which is not reported as an
    // error.
    if (params && params->initData && params->initData->text && *params->initData->text) {
        setLookupTable(params->initData->text);
    }
}

std::string LookupFilter::resolveImagePath(const std::string& path) {
    if (endsWith(path, ".png")) return path;
    IFileIO* io = mContext ? mContext->getFileIO() : nullptr;
    const std::string config = path + "/config.json";
    // Without a configuration the path is taken for the image itself, so names that do not end in
    // ".png" work too; the caller checks that the file exists.
    if (!io || !io->isFileExist(config.c_str())) return path;
    char* text = nullptr;
    unsigned length = 0;
    if (io->readFile(config.c_str(), &text, &length) != 0 || !text) {
        delete[] text;
        return "";
    }
    rapidjson::Document document;
    // The length is passed because the text need not end in a null. Parsing copies the strings
    // into the document, so the buffer can go before "lut" is read.
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    delete[] text;
    if (document.HasParseError() || !document.IsObject()) return "";
    auto lut = document.FindMember("lut");
    if (lut == document.MemberEnd() || !lut->value.IsString()) return "";
    const std::string name(lut->value.GetString(), lut->value.GetStringLength());
    return staysInside(name) ? path + "/" + name : "";
}

void LookupFilter::setLookupTable(const char* path) {
    if (!path) {
        LUMO_LOGE(LogTag_Filter, "%s: lookupTablePath is nullptr.", getName().c_str());
        mContext->reportError(EngineError_LookupPathInvalid, FilterType_Lookup);
        return;
    }
    if (lookupTablePath == path) return;
    lookupTablePath = path;
    const std::string image = resolveImagePath(lookupTablePath);
    IFileIO* io = mContext->getFileIO();
    // Returns before the current texture is touched: after a path that cannot be used, the table
    // loaded earlier goes on being drawn.
    if (image.empty() || !io || !io->isFileExist(image.c_str())) {
        LUMO_LOGE(LogTag_Filter, "%s: lookupTablePath is empty or not exist!", getName().c_str());
        mContext->reportError(EngineError_LookupPathInvalid, FilterType_Lookup);
        return;
    }
    LUMO_LOGI(LogTag_Filter, "%s: create lookupTexture from lookupTablePath=%s", getName().c_str(), image.c_str());
    deleteLookupTexture();
    lookupTexture = LumoTexture(image);
    if (program) program->setLookupTexture(lookupTexture);
    if (lookupTexture.id <= 0) {
        LUMO_LOGE(LogTag_Filter, "%s: create lookupTexture from lookupTablePath fail. lookupTablePath=%s",
                  getName().c_str(), image.c_str());
        mContext->reportError(EngineError_LookupTextureFailed, FilterType_Lookup);
    }
}

std::shared_ptr<LumoTexture> LookupFilter::onRender(RenderParams* params) {
    if (lookupTexture.id <= 0) {
        LUMO_LOGW(LogTag_Render, "%s: not set lookupTexture", getName().c_str());
        return params->input;
    }
    // The filter's intensity is a percentage: 80 reaches the program as 0.8.
    program->drawThroughTable(*params->input, static_cast<float>(getIntensity()) / 100.0f);
    return params->output;
}

void LookupFilter::deleteLookupTexture() {
    if (lookupTexture.id > 0) deleteTexture(lookupTexture.id);
    lookupTexture = LumoTexture();
    // Hands over the empty table as well, so the program does not keep the name of a deleted
    // texture.
    if (program) program->setLookupTexture(lookupTexture);
}

void LookupFilter::onDestroy() {
    deleteLookupTexture();
    program.reset();
}

}  // namespace filter
}  // namespace lumo
