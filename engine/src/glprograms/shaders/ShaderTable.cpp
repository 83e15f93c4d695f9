#include "glprograms/shaders/ShaderTable.h"

#include <map>

#include "core/Log.h"
#include "glprograms/shaders/ShaderSources.h"

namespace {

const std::map<std::string, const char*>& table() {
    // Built once, on first use, and read-only afterwards, so lookups need no lock.
    static const std::map<std::string, const char*> sources = [] {
        std::map<std::string, const char*> map;
        for (const ShaderGroup& group : allShaderGroups()) {
            // emplace keeps the first source of a repeated key
            for (size_t i = 0; i < group.count; ++i) map.emplace(group.entries[i].key, group.entries[i].text);
        }
        return map;
    }();
    return sources;
}

// Filled while the library loads, before any engine exists.
const bool gTableFilled = !table().empty();

}  // namespace

const char* getShader(const std::string& path) {
    (void)gTableFilled;
    const auto& sources = table();
    auto it = sources.find(path);
    if (it != sources.end()) return it->second;
    lumo::writeLog(lumo::LogLevel_Error, __FILE__, __LINE__, "getShader", lumo::LogTag_Filter,
                   "没有找到%s对应的 shader, 检查一下 shaders 目录吧", path.c_str());
    return nullptr;
}
