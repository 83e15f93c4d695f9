// Every built-in source compiles on Mesa and passes the reference compiler, which holds GLSL ES
// to the letter where Mesa is lenient (a fragment shader without a default float precision
// compiles on Mesa but fails on strict mobile drivers).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "gl/GLUtils.h"
#include "glprograms/blur/GaussPassProgram.h"
#include "glprograms/convert/YUVDownloadProgram.h"
#include "glprograms/convert/YUVUploadProgram.h"
#include "glprograms/shaders/ShaderSources.h"
#include "glprograms/shaders/ShaderTable.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"

namespace {

bool isVertexKey(const std::string& key) {
    std::string file = key.substr(key.rfind('/') + 1);
    auto endsWith = [&](const char* suffix) {
        std::string s(suffix);
        return file.size() >= s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith(".vertex") || endsWith(".vert") || endsWith(".vsh") || file.find("vertex") != std::string::npos;
}

// The first directive, after at most one empty line.
std::string versionLine(const std::string& source) {
    size_t start = !source.empty() && source[0] == '\n' ? 1 : 0;
    size_t end = source.find('\n', start);
    return source.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct ValidatorResult {
    int status;
    std::string output;
};

// glslangValidator picks the stage from the file's extension and the language from #version.
ValidatorResult validate(const std::string& key, const char* source, int index) {
    // The process id keeps runs of other checkouts on this machine from writing the same file.
    std::string path = ::testing::TempDir() + "lumo_shader_" + std::to_string(getpid()) + "_" + std::to_string(index) +
                       (isVertexKey(key) ? ".vert" : ".frag");
    {
        std::ofstream file(path, std::ios::binary);
        file << source;
    }
    ValidatorResult result{-1, ""};
    FILE* pipe = popen(("glslangValidator '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) result.output += buffer;
    result.status = pclose(pipe);
    std::remove(path.c_str());
    return result;
}

TEST(ShaderTable, EverySourceCompilesOnMesaAndValidates) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::LogCapture log;
    int index = 0;
    int total = 0;
    for (const ShaderGroup& group : allShaderGroups()) {
        for (size_t i = 0; i < group.count; ++i, ++index) {
            const std::string key = group.entries[i].key;
            const char* source = getShader(key);
            ASSERT_NE(source, nullptr) << key;
            ++total;
            // GLSL ES 1.00 throughout: the face-shape warp, the one GLSL ES 3.00 program, builds its
            // sources itself and keeps none here.
            EXPECT_EQ(versionLine(source), "#version 100") << key;

            GLuint shader = compile_shader_text(isVertexKey(key) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source);
            EXPECT_NE(shader, 0u) << key << " does not compile on Mesa";
            if (shader) glDeleteShader(shader);

            ValidatorResult result = validate(key, source, index);
            EXPECT_EQ(result.status, 0) << key << ":\n" << result.output;
        }
    }
    EXPECT_GT(total, 0);
    EXPECT_FALSE(log.contains("problem compiling shader"));
}

// The YUV programs assemble their fragment sources per format (the download from a table source);
// every assembled text is held to the same standard as the table's own.
TEST(ShaderTable, AssembledYUVSourcesCompileOnMesaAndValidate) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    int index = 10000;
    for (int format = 2; format <= 5; ++format) {
        for (const std::string& source :
             {YUVUploadProgram::fragmentSource(format), YUVDownloadProgram::fragmentSource(format)}) {
            ASSERT_FALSE(source.empty()) << format;
            EXPECT_EQ(versionLine(source), "#version 100");
            GLuint shader = compile_shader_text(GL_FRAGMENT_SHADER, source.c_str());
            EXPECT_NE(shader, 0u) << "format " << format << " does not compile on Mesa:\n" << source;
            if (shader) glDeleteShader(shader);
            ValidatorResult result = validate("shaders/convert/assembled.frag", source.c_str(), index++);
            EXPECT_EQ(result.status, 0) << "format " << format << ":\n" << result.output;
        }
    }
}

// The Gaussian pass generates its sources per radius: with and without the taps offset in the
// fragment shader, and the single-tap pass of a radius below one.
TEST(ShaderTable, GeneratedGaussianSourcesCompileOnMesaAndValidate) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    int index = 20000;
    for (float radius : {0.0f, 1.0f, 8.0f, 20.0f}) {
        const int n = GaussPassProgram::sampleRadiusFor(radius);
        const std::string sources[2] = {GaussPassProgram::makeVertexSource(n, radius),
                                        GaussPassProgram::makeFragmentSource(n, radius)};
        const char* keys[2] = {"shaders/blur/generated.vert", "shaders/blur/generated.frag"};
        for (int i = 0; i < 2; ++i) {
            GLuint shader = compile_shader_text(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, sources[i].c_str());
            EXPECT_NE(shader, 0u) << "radius " << radius << ":\n" << sources[i];
            if (shader) glDeleteShader(shader);
            ValidatorResult result = validate(keys[i], sources[i].c_str(), index++);
            EXPECT_EQ(result.status, 0) << "radius " << radius << ":\n" << result.output;
        }
        EXPECT_GT(createProgram(sources[0].c_str(), sources[1].c_str()), 0) << "radius " << radius;
    }
}

// The reference compiler is what catches the missing precision: Mesa accepts this text.
TEST(ShaderTable, ValidatorRejectsAFragmentWithoutDefaultPrecision) {
    const char* source =
        "#version 100\n"
        "varying vec2 vTexCoord;\n"
        "void main() { gl_FragColor = vec4(vTexCoord, 0.0, 1.0); }\n";
    EXPECT_NE(validate("shaders/test/no_precision.frag", source, 9999).status, 0);
}

TEST(ShaderTable, KeysOfTheEnginePrograms) {
    for (const char* key : {"shaders/line/line.frag", "shaders/line/line.vertex", "shaders/shape/shape.frag",
                            "shaders/shape/shape.vertex", "shaders/convert/rgb_to_yuv.frag"}) {
        EXPECT_NE(getShader(key), nullptr) << key;
    }
}

TEST(ShaderTable, MissingKeyLogsThePathAndReturnsNull) {
    lumotest::LogCapture log;
    for (const char* key : {"shaders/line/line", "shaders/LINE/line.frag", ""}) {
        log.clear();
        EXPECT_EQ(getShader(key), nullptr) << key;
        auto records = log.records();
        ASSERT_EQ(records.size(), 1u) << key;
        EXPECT_EQ(records[0].level, lumo::LogLevel_Error);
        EXPECT_EQ(records[0].function, "getShader");
        EXPECT_EQ(records[0].message,
                  std::string("[lumo::filter] 没有找到") + key + "对应的 shader, 检查一下 shaders 目录吧");
    }
}

TEST(ShaderTable, KeysAreUnique) {
    std::set<std::string> keys;
    for (const ShaderGroup& group : allShaderGroups()) {
        for (size_t i = 0; i < group.count; ++i) EXPECT_TRUE(keys.insert(group.entries[i].key).second)
            << group.entries[i].key;
    }
}

}  // namespace
