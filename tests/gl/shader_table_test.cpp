// Every built-in source compiles on Mesa and passes the reference compiler, which holds GLSL ES
// to the letter where Mesa is lenient (a fragment shader without a default float precision
// compiles on Mesa but fails on strict mobile drivers).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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

// Every key the table holds, in key order: those the programs look up and those no program asks
// for, which are carried all the same.
const char* const kTableKeys[] = {
    "shaders/average/average.frag",
    "shaders/average/average.vertex",
    "shaders/blur/bilateral_blur_fragment.shader",
    "shaders/blur/bilateral_blur_fragment2.shader",
    "shaders/blur/bilateral_blur_vertex2.shader",
    "shaders/blur/box_filter_fragment.frag",
    "shaders/blur/feathering.frag",
    "shaders/blur/gaussian_pass_fragment.frag",
    "shaders/blur/gaussian_pass_vertex.vert",
    "shaders/blur/highpass_fragment.shader",
    "shaders/blur/median_blur_fragment.shader",
    "shaders/chroma_key/chroma_key.frag",
    "shaders/convert/rgb_to_yuv.frag",
    "shaders/convert/yuv_to_rgba.frag",
    "shaders/facial/beauty_adjust_fragment.shader",
    "shaders/facial/beauty_blur_fragment.shader",
    "shaders/facial/beauty_blur_vertex.shader",
    "shaders/facial/big_eye_fragment.shader",
    "shaders/facial/bright_eye_fragment.frag",
    "shaders/facial/color_collect_skin_detection.frag",
    "shaders/facial/face_lifting.fsh",
    "shaders/facial/face_lifting.vsh",
    "shaders/facial/face_lifting_fragment-PC.frag",
    "shaders/facial/face_lifting_line.fsh",
    "shaders/facial/face_lifting_line.vsh",
    "shaders/facial/lookup_fragment.frag",
    "shaders/facial/mask_texture_fragment.frag",
    "shaders/facial/object_mask.frag",
    "shaders/facial/object_mask_feather.frag",
    "shaders/facial/skin_detection.frag",
    "shaders/guided/guided.frag",
    "shaders/guided/guided.vertex",
    "shaders/guided/guided_ab_average.frag",
    "shaders/guided/guided_averge_v.frag",
    "shaders/guided/guided_result.frag",
    "shaders/guided/guided_y_yy_average.frag",
    "shaders/line/line.frag",
    "shaders/line/line.vertex",
    "shaders/lip/lip.frag",
    "shaders/lip/lip.vertex",
    "shaders/mogic_light/light.frag",
    "shaders/mogic_light/light.vertex",
    "shaders/mosaic/mosaic_circle.frag",
    "shaders/mosaic/mosaic_hexagon.frag",
    "shaders/mosaic/mosaic_square.frag",
    "shaders/mosaic/mosaic_triangle.frag",
    "shaders/segment/foreground.frag",
    "shaders/segment/image_mixin.frag",
    "shaders/segment/mask_mixin.frag",
    "shaders/shape/shape.frag",
    "shaders/shape/shape.vertex",
};

// The table holds exactly these keys, each with a source; the texts are all different but for
// the one vertex shader the average and guided programs share.
TEST(ShaderTable, HoldsExactlyTheKeysOfTheList) {
    std::set<std::string> filled;
    for (const ShaderGroup& group : allShaderGroups()) {
        for (size_t i = 0; i < group.count; ++i) filled.insert(group.entries[i].key);
    }
    const std::set<std::string> listed(std::begin(kTableKeys), std::end(kTableKeys));
    ASSERT_EQ(listed.size(), 51u);
    EXPECT_EQ(filled, listed);

    std::set<std::string> texts;
    for (const char* key : kTableKeys) {
        const char* source = getShader(key);
        ASSERT_NE(source, nullptr) << key;
        texts.insert(source);
    }
    EXPECT_EQ(texts.size(), 50u);
    EXPECT_STREQ(getShader("shaders/average/average.vertex"), getShader("shaders/guided/guided.vertex"));
}

// Only the chroma key's text opens with an empty line before its version directive.
TEST(ShaderTable, OnlyTheChromaKeyOpensWithAnEmptyLine) {
    for (const char* key : kTableKeys) {
        const char* text = getShader(key);
        ASSERT_NE(text, nullptr) << key;
        const std::string source = text;
        const std::string start = std::string(key) == "shaders/chroma_key/chroma_key.frag" ? "\n#version 100\n"
                                                                                            : "#version 100\n";
        EXPECT_EQ(source.compare(0, start.size(), start), 0) << key;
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
