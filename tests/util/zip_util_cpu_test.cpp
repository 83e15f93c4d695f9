/*
 * Runs lumo::ZipUtil on archives that libzip writes to temporary files, some of which are then
 * damaged on purpose. A typical test builds an archive with writeZip, may alter its bytes through
 * readBytes and writeBytes, then opens it and reads an entry. The fixture puts a CapturingLog into
 * the service for the length of each test, so both the returned code and the logged text can be
 * checked. A successful readFile hands its buffer to the caller, while the failed reads tested
 * here must leave the pointer null.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "util/ZipUtil.h"

namespace {

// The defaults make {name, content} a deflated, unencrypted entry.
struct ZipEntry {
    std::string name;
    std::string content;
    int32_t compression = ZIP_CM_DEFLATE;
    uint16_t encryption = ZIP_EM_NONE;
};

std::string tempPath(const std::string& leaf) { return lumotest::tempFilePath("zip_util_" + leaf); }

// Writes an archive with libzip itself; every encrypted entry uses `password`.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries, const char* password = nullptr) {
    int error = 0;
    // ZIP_TRUNCATE discards whatever an earlier run left at this path; otherwise old entries would
    // stay in the archive and upset the counts.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (const ZipEntry& entry : entries) {
        // The final 0 tells libzip not to free the buffer. It does not copy it either, so the
        // strings in `entries` must stay alive and unchanged until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        ASSERT_NE(source, nullptr);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        ASSERT_EQ(zip_set_file_compression(archive, index, entry.compression, 0), 0) << zip_strerror(archive);
        if (entry.encryption != ZIP_EM_NONE) {
            ASSERT_EQ(zip_file_set_encryption(archive, index, entry.encryption, password), 0) << zip_strerror(archive);
        }
    }
    // libzip compresses, encrypts and writes the file only here, so errors in that work show up at
    // this call rather than in the loop.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Binary mode matters here and in writeBytes: newline translation on some platforms would shift
// the offsets that the damage tests rely on.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first as the zip format stores numbers, whatever the
// host's byte order. For 122 it writes 7a 00 00 00. The caller must make sure that offset + 3 lies
// inside the string.
void putLe32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Keeps each message for later checks. The texts are copied into strings, so they do not depend on
// how long the logger's pointers stay valid, and the mutex serialises calls that arrive from
// several threads.
class CapturingLog : public lumo::ILog {
public:
    void log(int level, const char*, int, const char* function, const char* message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back({level, function, message});
    }
    struct Line {
        int level;
        std::string function;
        std::string message;
    };
    std::mutex mutex;
    std::vector<Line> lines;
};

class ZipUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = lumo::getService()->getLog();
        lumo::getService()->setLog(&log);
    }
    // The service holds a pointer to the `log` member, so it has to be given the old logger before
    // the fixture goes away.
    void TearDown() override { lumo::getService()->setLog(previous); }
    lumo::ILog* previous = nullptr;

    // The one error line logged so far, or "" when there is none or more than one.
    std::string onlyError(std::string* function = nullptr) {
        std::string found;
        int count = 0;
        for (const auto& line : log.lines) {
            if (line.level != lumo::LogLevel_Error) continue;
            ++count;
            found = line.message;
            // Set at each error, so it names the last one even when the returned text is ""
            // because there were several. Check it together with the text.
            if (function) *function = line.function;
        }
        return count == 1 ? found : "";
    }

    CapturingLog log;
};

// Reads `name` and checks the buffer contract: length bytes of content plus a terminating 0.
void expectEntry(lumo::ZipUtil& zip, const std::string& name, const std::string& content) {
    // Start values that a successful read cannot leave behind, so a readFile that returns 0
    // without setting its outputs does not pass unnoticed.
    char* data = reinterpret_cast<char*>(1);
    long length = -1;
    ASSERT_EQ(zip.readFile(name.c_str(), &data, &length), 0) << name;
    ASSERT_NE(data, nullptr);
    // The buffer is released with delete[], so readFile must allocate it with new[]. Taking
    // ownership before the checks frees it however they turn out.
    std::unique_ptr<char[]> owned(data);
    EXPECT_EQ(length, static_cast<long>(content.size()));
    // Built from pointer and length, so the comparison does not stop at a zero byte inside the
    // content.
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), content);
    EXPECT_EQ(data[length], '\0');
}

// 200 similar lines, 7490 bytes in all, so that deflate has real work to do and the compressed
// size differs clearly from the plain one.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of a compressible model file\n";
    return text;
}();

TEST_F(ZipUtilTest, ListsAndReadsEntriesOfPlainArchive) {
    const std::string path = tempPath("plain.zip");
    writeZip(path, {{"config.json", "{\"models\":[]}"},
                    {"models/ten.bin", "0123456789", ZIP_CM_STORE},
                    {"models/big.txt", kLongText},
                    {"empty.txt", ""}});

    lumo::ZipUtil zip;
    ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
    EXPECT_EQ(zip.getPath(), path);
    EXPECT_EQ(zip.getEntryCount(), 4);
    // Names come back whole, folder part included, in the order in which they were added.
    EXPECT_EQ(zip.getEntryNames(),
              (std::vector<std::string>{"config.json", "models/ten.bin", "models/big.txt", "empty.txt"}));

    expectEntry(zip, "config.json", "{\"models\":[]}");
    expectEntry(zip, "models/ten.bin", "0123456789");  // 10 bytes: an 11-byte buffer, last byte 0
    expectEntry(zip, "models/big.txt", kLongText);
    // An empty entry is a valid entry: success with an empty, terminated buffer.
    expectEntry(zip, "empty.txt", "");
    // Successful opens and reads must log nothing at any level.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(zip.closeArchive(), 0);
}

struct EncryptionCase {
    const char* label;
    uint16_t method;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label in place of the
// raw bytes of the struct.
void PrintTo(const EncryptionCase& c, std::ostream* out) { *out << c.label; }

class ZipUtilEncryptionTest : public ZipUtilTest, public ::testing::WithParamInterface<EncryptionCase> {};

TEST_P(ZipUtilEncryptionTest, ReadsWithPasswordAndRefusesWithout) {
    const uint16_t method = GetParam().method;
    // The second argument 1 asks about encrypting, which writeZip needs; 0 would ask about
    // decrypting. A libzip built without a crypto backend has no AES, and the case is then skipped
    // rather than failed.
    if (!zip_encryption_method_supported(method, 1)) GTEST_SKIP() << "libzip cannot write this encryption";
    const std::string path = tempPath("encrypted.zip");
    writeZip(path, {{"config.json", "{\"engine\":1}", ZIP_CM_DEFLATE, method},
                    {"model.bin", kLongText, ZIP_CM_DEFLATE, method},
                    {"readme.txt", "not secret", ZIP_CM_STORE}},
             "right-password");

    {
        // Each block has its own ZipUtil, so no password carries over from one block to the next.
        lumo::ZipUtil zip;
        ASSERT_EQ(zip.openArchive(path.c_str(), "right-password"), 0);
        EXPECT_EQ(zip.getEntryCount(), 3);
        expectEntry(zip, "config.json", "{\"engine\":1}");
        expectEntry(zip, "model.bin", kLongText);
        expectEntry(zip, "readme.txt", "not secret");
    }

    // Opening needs no password; reading an encrypted entry does.
    {
        lumo::ZipUtil zip;
        ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
        char* data = nullptr;
        long length = 0;
        EXPECT_EQ(zip.readFile("model.bin", &data, &length), ZIP_ER_NOPASSWD);
        EXPECT_EQ(data, nullptr);
        // The failed read must not spoil the open archive: an unencrypted entry is still readable
        // after it.
        expectEntry(zip, "readme.txt", "not secret");
    }

    // A wrong password usually fails its check value; when the check passes by chance the data
    // fails its checksum instead. Either way it must not come back as success.
    {
        lumo::ZipUtil zip;
        ASSERT_EQ(zip.openArchive(path.c_str(), "wrong-password"), 0);
        char* data = nullptr;
        long length = 0;
        EXPECT_NE(zip.readFile("model.bin", &data, &length), 0);
        EXPECT_EQ(data, nullptr);
    }
}

// The label becomes the last part of the test name, as in .../Aes128. GoogleTest accepts only
// letters, digits and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Methods, ZipUtilEncryptionTest,
                         ::testing::Values(EncryptionCase{"TraditionalPkware", ZIP_EM_TRAD_PKWARE},
                                           EncryptionCase{"Aes128", ZIP_EM_AES_128},
                                           EncryptionCase{"Aes256", ZIP_EM_AES_256}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ZipUtilTest, MissingArchiveReturnsOpenErrorAndLogsPath) {
    const std::string path = tempPath("does-not-exist.zip");
    lumo::ZipUtil zip;
    int result = zip.openArchive(path.c_str(), nullptr);
    EXPECT_EQ(result, ZIP_ER_NOENT);
    std::string function;
    // The logged err is the same number that openArchive returns, so the log line and the caller's
    // code can be matched.
    EXPECT_EQ(onlyError(&function),
              "[lumo::other] ZipUtil open zip(" + path + ") failed, err=" + std::to_string(result) + "\n");
    EXPECT_EQ(function, "openArchive");
    EXPECT_EQ(zip.getEntryCount(), 0);
    // What the bundle loader does after a failed open.
    EXPECT_EQ(zip.closeArchive(), 0);
}

TEST_F(ZipUtilTest, TruncatedOrForeignFileIsNotAnArchive) {
    const std::string good = tempPath("good.zip");
    writeZip(good, {{"a.txt", kLongText}, {"b.txt", "bee"}});
    const std::string bytes = readBytes(good);

    struct Case {
        const char* leaf;
        std::string bytes;
    };
    // A zip file is found through the directory at its end, so half a file has lost it. The
    // closing record is 22 bytes long without a comment; cutting 10 leaves 12, too few to be
    // parsed.
    const Case cases[] = {
        {"truncated.zip", bytes.substr(0, bytes.size() / 2)},
        {"no-directory.zip", bytes.substr(0, bytes.size() - 10)},
        {"text.zip", "this is not a zip archive at all"},
        {"empty.zip", ""},
    };
    for (const Case& c : cases) {
        const std::string path = tempPath(c.leaf);
        writeBytes(path, c.bytes);
        lumo::ZipUtil zip;
        // Only non-zero is required, because the exact libzip code depends on what kind of damage
        // it meets first.
        EXPECT_NE(zip.openArchive(path.c_str(), nullptr), 0) << c.leaf;
        char* data = nullptr;
        long length = 0;
        // readFile must also report an error after a failed open, since a caller may not have
        // stopped at the first one.
        EXPECT_NE(zip.readFile("a.txt", &data, &length), 0) << c.leaf;
        EXPECT_EQ(data, nullptr) << c.leaf;
        EXPECT_EQ(zip.closeArchive(), 0);
    }
}

TEST_F(ZipUtilTest, UnknownEntryLogsStatFailure) {
    const std::string path = tempPath("one.zip");
    writeZip(path, {{"config.json", "{}"}});
    lumo::ZipUtil zip;
    ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
    char* data = nullptr;
    long length = 0;
    EXPECT_EQ(zip.readFile("model.bin", &data, &length), ZIP_ER_NOENT);
    EXPECT_EQ(data, nullptr);
    std::string function;
    EXPECT_EQ(onlyError(&function), "[lumo::other] ZipUtil stat file(model.bin) of zip(" + path +
                                        ") failed: No such file\n");
    EXPECT_EQ(function, "readFile");
}

// A stored entry keeps its bytes verbatim in the archive, so they can be found and damaged.
TEST_F(ZipUtilTest, ChecksumErrorIsAnError) {
    const std::string path = tempPath("crc.zip");
    const std::string content = "stored model bytes that will be damaged";
    writeZip(path, {{"model.bin", content, ZIP_CM_STORE}});
    std::string bytes = readBytes(path);
    size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // Flips a single bit at index 5, turning the "d" of "stored" into "D". The length and headers
    // still agree, so the checksum is all that can reveal the change.
    bytes[at + 5] ^= 0x20;
    writeBytes(path, bytes);

    lumo::ZipUtil zip;
    ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
    char* data = nullptr;
    long length = 0;
    EXPECT_EQ(zip.readFile("model.bin", &data, &length), ZIP_ER_CRC);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(onlyError(), "[lumo::other] ZipUtil read file(model.bin) of zip(" + path + ") failed: CRC error\n");
}

TEST_F(ZipUtilTest, CorruptCompressedDataIsAnError) {
    const std::string path = tempPath("inflate.zip");
    writeZip(path, {{"model.txt", kLongText, ZIP_CM_DEFLATE}});
    std::string bytes = readBytes(path);
    // Local header: 30 fixed bytes, then name and extra field, then the compressed data.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    // The casts to uint8_t keep bytes of 0x80 and above from being sign-extended where char is
    // signed.
    auto le16 = [&](size_t o) { return static_cast<uint8_t>(bytes[o]) | static_cast<uint8_t>(bytes[o + 1]) << 8; };
    // Offsets 26 and 28 hold the lengths of the name and the extra field. For the 9-byte name
    // "model.txt" with no extra field, the data starts at 30 + 9 = 39.
    const size_t dataStart = 30 + le16(26) + le16(28);
    // Inverts 20 bytes but leaves the first 4 alone, so the damage lies inside the compressed
    // stream and not at its start.
    for (size_t i = dataStart + 4; i < dataStart + 24; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    writeBytes(path, bytes);

    lumo::ZipUtil zip;
    ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
    char* data = nullptr;
    long length = 0;
    // The damage may surface as an inflate error or as a wrong checksum, so the code itself is not
    // fixed.
    EXPECT_NE(zip.readFile("model.txt", &data, &length), 0);
    EXPECT_EQ(data, nullptr);
}

// The directories promise more bytes than the entry holds: the read comes up short.
TEST_F(ZipUtilTest, ShortReadIsAnError) {
    const std::string path = tempPath("short.zip");
    const std::string content = "only these bytes exist";
    writeZip(path, {{"model.bin", content, ZIP_CM_STORE}});
    std::string bytes = readBytes(path);
    // 22 real bytes + 100 = 122 promised.
    const uint32_t promised = static_cast<uint32_t>(content.size() + 100);
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    putLe32(bytes, 22, promised);  // local header: uncompressed size
    // The first match is the right record because the archive has one entry and its content does
    // not contain this signature.
    size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Both copies of the size get the same value so that they agree with each other; the
    // compressed size stays at 22.
    putLe32(bytes, central + 24, promised);  // central directory: uncompressed size
    writeBytes(path, bytes);

    lumo::ZipUtil zip;
    ASSERT_EQ(zip.openArchive(path.c_str(), nullptr), 0);
    char* data = nullptr;
    long length = 0;
    EXPECT_NE(zip.readFile("model.bin", &data, &length), 0);
    EXPECT_EQ(data, nullptr);
}

TEST_F(ZipUtilTest, ReadWithoutOpenArchiveFails) {
    lumo::ZipUtil zip;
    char* data = nullptr;
    long length = 0;
    EXPECT_NE(zip.readFile("config.json", &data, &length), 0);
    EXPECT_EQ(data, nullptr);
}

TEST_F(ZipUtilTest, CloseTwiceAndReopenAreSafe) {
    const std::string first = tempPath("first.zip");
    const std::string second = tempPath("second.zip");
    writeZip(first, {{"a.txt", "a"}, {"b.txt", "b"}});
    writeZip(second, {{"c.txt", "c"}});

    lumo::ZipUtil zip;
    // The second open follows without a closeArchive between them, so openArchive itself has to
    // drop the first archive.
    ASSERT_EQ(zip.openArchive(first.c_str(), nullptr), 0);
    // Reopening replaces the listing rather than appending to it.
    ASSERT_EQ(zip.openArchive(second.c_str(), nullptr), 0);
    EXPECT_EQ(zip.getEntryNames(), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(zip.getEntryCount(), 1);
    expectEntry(zip, "c.txt", "c");

    EXPECT_EQ(zip.closeArchive(), 0);
    // Closing with nothing open counts as success, which lets callers close without tracking
    // state.
    EXPECT_EQ(zip.closeArchive(), 0);
    char* data = nullptr;
    long length = 0;
    // The name was listed and readable before the close, so this shows that a closed ZipUtil no
    // longer serves old entries.
    EXPECT_NE(zip.readFile("c.txt", &data, &length), 0);
    EXPECT_EQ(data, nullptr);
    // The destructor closes again after the explicit closes.
}

}  // namespace
