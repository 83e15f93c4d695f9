/*
 * Turns a makeup package's "config.json" into a list of checked items and answers lookups between
 * part names, part numbers and part groups. Reading goes from the whole document down to one item
 * at a time: each item's name is matched to a part, filtered by the caller's group, then its
 * numbers and file names are checked. An item that fails is dropped alone and the rest still load.
 * Textures stay null and quads zero here; computeMakeupQuad fills a quad in a separate call, once
 * the normal face's size is known.
 */
#include "filters/makeup/MakeupPackage.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "core/IFileIO.h"
#include "core/Log.h"
#include "pendant/StickerPath.h"
#include "util/JsonUtil.h"

namespace lumo {

namespace {

// The index is the part number, so the order must follow MakeupPart. Lookups in both directions
// and the groups below read this table; moving an entry would silently attach a name to another
// part.
const char* const kPartNames[kMakeupPartCount] = {
    "cheek",        "lip",           "eyeliner_left", "eyeliner_right", "eyeshadow_left", "eyeshadow_right",
    "eyelash_left", "eyelash_right", "eyeball_left",  "eyeball_right",  "total",
};

MakeupGroup groupOf(std::initializer_list<int> parts) {
    MakeupGroup group;
    for (int part : parts) group.emplace(kPartNames[part], part);
    return group;
}

// Indexed directly by MakeupWrapperType, so the order must follow that enum. Entry 2, for example,
// holds "eyeliner_left" -> 2 and "eyeliner_right" -> 3. The last entry stops at part 9, which
// keeps "total" out of the group for everything.
const MakeupGroup kGroups[] = {
    groupOf({MakeupPart_Cheek}),
    groupOf({MakeupPart_Lip}),
    groupOf({MakeupPart_EyelinerLeft, MakeupPart_EyelinerRight}),
    groupOf({MakeupPart_EyeshadowLeft, MakeupPart_EyeshadowRight}),
    groupOf({MakeupPart_EyelashLeft, MakeupPart_EyelashRight}),
    groupOf({MakeupPart_EyeballLeft, MakeupPart_EyeballRight}),
    groupOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
};

// The messages of this file belong to the filter's setMakeup.
constexpr const char* kOperation = "setMakeup";

// The value must be an object, which readItem checks before calling. A number written as 3.0 or
// one too large for an int counts as absent, so GetInt is valid on whatever comes back. The
// pointer leads into the parsed document and lives no longer than it.
const rapidjson::Value* intMember(const rapidjson::Value& item, const char* key) {
    auto member = item.FindMember(key);
    return member != item.MemberEnd() && member->value.IsInt() ? &member->value : nullptr;
}

// Where a package's files are: the directory its path leads into, and what the path adds to the
// start of every file name there (nothing when it ends with a separator).
struct PackagePrefix {
    std::string directory;
    std::string nameStart;
};

// Resolves the file an item names under `key`, appended to the package path, into *path (empty
// when the item names none). False, with a warning, when the value is no string or the file lies
// outside the package's directory.
bool packageFile(const rapidjson::Value& item, const char* key, const PackagePrefix& prefix, const std::string& name,
                 std::string* path) {
    path->clear();
    auto member = item.FindMember(key);
    if (member == item.MemberEnd()) return true;
    if (!member->value.IsString()) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter item[%s] %s is not a string, skipped",
                     name.c_str(), key);
        return false;
    }
    // Built with the explicit length, so a zero character inside the JSON string does not cut the
    // name short before it is checked.
    const std::string value(member->value.GetString(), member->value.GetStringLength());
    std::string why;
    // The empty value is caught first: with the name start "rose" it would otherwise resolve to
    // "rose" itself instead of a file the item names. In that case `why` stays empty, so the
    // message supplies its own reason.
    if (value.empty() || !resolveInside(prefix.directory, prefix.nameStart + value, {prefix.directory}, path, &why)) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter item[%s] %s[%s] refused, %s, skipped",
                     name.c_str(), key, value.c_str(), value.empty() ? "it names no file" : why.c_str());
        return false;
    }
    return true;
}

// One item of the package, or false (with a warning) when it cannot be used or is not in `group`.
bool readItem(const rapidjson::Value& value, const PackagePrefix& prefix, const MakeupGroup* group, MakeupItem* item) {
    if (!value.IsObject()) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter item is not an object, skipped");
        return false;
    }
    auto name = value.FindMember("name");
    if (name == value.MemberEnd() || !name->value.IsString()) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter item without a string \"name\", skipped");
        return false;
    }
    item->name.assign(name->value.GetString(), name->value.GetStringLength());
    item->part = makeupPartOf(item->name);
    // Unknown names arrive as -1 and "total" as 10; both are refused, so an accepted part lies in
    // 0-9.
    if (item->part < 0 || item->part >= kMakeupItemPartCount) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter item name[%s] is not a makeup part, skipped",
                     item->name.c_str());
        return false;
    }
    // Silent, since an item outside the requested group is no mistake in the package. It comes
    // before the remaining checks, so faulty values in items nobody asked for raise no warnings; a
    // bad name still does.
    if (group && group->count(item->name) == 0) return false;
    const rapidjson::Value* mode = intMember(value, "mode");
    const rapidjson::Value* blend = intMember(value, "blend");
    if (!mode || !blend) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter,
                     "BeautifulMakeupFilter item[%s] needs integer \"mode\" and \"blend\", skipped",
                     item->name.c_str());
        return false;
    }
    item->mode = mode->GetInt();
    item->blend = blend->GetInt();
    // The blend library paints any other mode opaque red.
    if (item->blend < 0 || item->blend > kLastMakeupBlendMode) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter,
                     "BeautifulMakeupFilter item[%s] blend %d is no blend mode (0-%d), skipped", item->name.c_str(),
                     item->blend, kLastMakeupBlendMode);
        return false;
    }
    const rapidjson::Value* rect[4] = {intMember(value, "x"), intMember(value, "y"), intMember(value, "w"),
                                       intMember(value, "h")};
    // The rectangle is taken whole or not at all: a mode 2 item with just "x" and "y" loads with
    // all four values left at 0.
    const bool hasRect = rect[0] && rect[1] && rect[2] && rect[3];
    if (!hasRect && (item->mode == MakeupMode_Rectangle || item->mode == MakeupMode_Lip)) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter,
                     "BeautifulMakeupFilter item[%s] of mode %d needs integer \"x\", \"y\", \"w\" and \"h\", skipped",
                     item->name.c_str(), item->mode);
        return false;
    }
    if (hasRect) {
        item->x = rect[0]->GetInt();
        item->y = rect[1]->GetInt();
        item->w = rect[2]->GetInt();
        item->h = rect[3]->GetInt();
    }
    // A refused "mask" drops the whole item even though the mask is not drawn. On false the item
    // may already be partly filled, so the caller must discard it.
    return packageFile(value, "res", prefix, item->name, &item->imagePath) &&
           packageFile(value, "mask", prefix, item->name, &item->maskPath);
}

}  // namespace

const float kMakeupQuadTexCoords[8] = {0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f, 0.f};

const char* makeupPartName(int part) { return part >= 0 && part < kMakeupPartCount ? kPartNames[part] : nullptr; }

int makeupPartOf(const std::string& name) {
    for (int part = 0; part < kMakeupPartCount; ++part) {
        if (name == kPartNames[part]) return part;
    }
    return -1;
}

// The range check keeps the table index in bounds. The returned group has static storage, so
// callers may keep the pointer.
const MakeupGroup* makeupGroup(int type) {
    return type >= MakeupWrapperType_Cheek && type <= MakeupWrapperType_All ? &kGroups[type] : nullptr;
}

std::string makeupPackageFile(const std::string& packagePath, const std::string& name) { return packagePath + name; }

std::vector<MakeupItem> readMakeupPackage(IFileIO* files, const std::string& packagePath, const MakeupGroup* group) {
    std::vector<MakeupItem> items;
    const std::string config = makeupPackageFile(packagePath, "config.json");
    // Without the test for an empty path, the prefix would vanish and "config.json" would be
    // looked up in the working directory.
    if (packagePath.empty() || !files || !files->isFileExist(config.c_str())) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter config[%s] not exist!", config.c_str());
        return items;
    }
    char* text = nullptr;
    unsigned length = 0;
    rapidjson::Document document;
    const bool parsed = files->readFile(config.c_str(), &text, &length) == 0 && text &&
                        parseJson(text, length, &document) && document.IsObject();
    // The buffer belongs to this function once readFile has filled it, and is released whether or
    // not parsing succeeded; deleting null is harmless.
    delete[] text;
    auto array = parsed ? document.FindMember("items") : document.MemberEnd();
    if (!parsed || array == document.MemberEnd() || !array->value.IsArray()) {
        LUMO_LOGW_IN(kOperation, LogTag_Filter, "BeautifulMakeupFilter config[%s] holds no \"items\" array",
                     config.c_str());
        return items;
    }
    // The files stay in the directory the prefix ends in; a prefix without a trailing separator
    // brings the start of their names.
    const size_t slash = packagePath.rfind('/');
    PackagePrefix prefix;
    if (slash == std::string::npos) {
        prefix = {".", packagePath};
    } else {
        // "makeup/rose/" gives directory "makeup/rose" and an empty name start; "makeup/rose"
        // gives "makeup" and "rose", so "lip.png" is sought as "makeup/roselip.png". For "/rose"
        // the directory comes out empty and is restored to the root below.
        prefix.directory = packagePath.substr(0, slash);
        while (!prefix.directory.empty() && prefix.directory.back() == '/') prefix.directory.pop_back();
        if (prefix.directory.empty()) prefix.directory = "/";
        prefix.nameStart = packagePath.substr(slash + 1);
    }
    for (const rapidjson::Value& value : array->value.GetArray()) {
        // A fresh item each round keeps values from a rejected entry out of the next one. Two
        // entries for the same part are both returned.
        MakeupItem item;
        if (readItem(value, prefix, group, &item)) items.push_back(std::move(item));
    }
    return items;
}

void computeMakeupQuad(MakeupItem* item, int normalWidth, int normalHeight) {
    if (normalWidth <= 0 || normalHeight <= 0) {
        for (auto& vertex : item->quad) vertex[0] = vertex[1] = 0.0f;
        return;
    }
    const float w = static_cast<float>(normalWidth), h = static_cast<float>(normalHeight);
    // Maps pixels 0..size to -1..1. On a 400 x 400 face, x 196, y 180, w 64, h 32 gives left
    // -0.02, right 0.3, top -0.1 and bottom 0.06. Rows are not flipped: image row 0 lands at -1.
    const float left = 2.0f * item->x / w - 1.0f, right = 2.0f * (item->x + item->w) / w - 1.0f;
    const float top = 2.0f * item->y / h - 1.0f, bottom = 2.0f * (item->y + item->h) / h - 1.0f;
    // This order must match kMakeupQuadTexCoords vertex by vertex, or the image is drawn mirrored
    // or twisted.
    const float quad[4][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
    std::copy(&quad[0][0], &quad[0][0] + 8, &item->quad[0][0]);
}

}  // namespace lumo
