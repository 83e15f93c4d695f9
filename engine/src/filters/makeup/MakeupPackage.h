// Makeup packages: a directory whose "config.json" lists items, one image per face part, each
// with how it is laid onto the normal face (the makeup filter's reference face) and the blend
// library mode that puts it onto the skin:
//
//     {"items": [{"name": "lip", "mode": 3, "blend": 2, "res": "lip.png",
//                 "x": 196, "y": 180, "w": 64, "h": 32}, ...]}
//
// Modes: 1 the image as a rectangle (x, y, w, h in pixels of the normal-face image, rows top
// first) on the blend layer of its "blend" value, 2 the image in the face mesh's texture layout
// on that layer, 3 a rectangle on the lip layer; other modes load but never draw. "blend" is one
// of the blend library's modes 0-16. "res" and "mask" are files inside the package.
//
// The package path is a prefix: "config.json" and the files the items name are read at the path
// followed directly by their names, so a package directory is given with its trailing separator
// ("makeup/rose/"); "makeup/rose" reads "makeup/roseconfig.json" beside it.
//
// Here are the part names and groups that callers address and the reading of a package's items;
// the makeup filter loads their images and draws them. Nothing here touches GL or keeps state, so
// any thread may call it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "texture/LumoTexture.h"

namespace lumo {

class IFileIO;

// The part groups in which callers set, remove and tune makeup.
enum MakeupWrapperType : int {
    MakeupWrapperType_Cheek = 0,
    MakeupWrapperType_Lip = 1,
    MakeupWrapperType_Eyeliner = 2,
    MakeupWrapperType_Eyeshadow = 3,
    MakeupWrapperType_Eyelash = 4,
    MakeupWrapperType_Eyeball = 5,
    MakeupWrapperType_All = 6,
};

enum MakeupPart : int {
    MakeupPart_Cheek = 0,
    MakeupPart_Lip = 1,
    MakeupPart_EyelinerLeft = 2,
    MakeupPart_EyelinerRight = 3,
    MakeupPart_EyeshadowLeft = 4,
    MakeupPart_EyeshadowRight = 5,
    MakeupPart_EyelashLeft = 6,
    MakeupPart_EyelashRight = 7,
    MakeupPart_EyeballLeft = 8,
    MakeupPart_EyeballRight = 9,
    // Has a name and an intensity but dresses nothing and belongs to no group.
    MakeupPart_Total = 10,
};

// Parts 0-9 dress the face; with "total" there are eleven names.
constexpr int kMakeupItemPartCount = 10;
constexpr int kMakeupPartCount = 11;

enum MakeupMode : int {
    MakeupMode_Rectangle = 1,
    MakeupMode_FaceMesh = 2,
    MakeupMode_Lip = 3,
};

// Part name -> part number, in name order.
using MakeupGroup = std::map<std::string, int>;

// The name of part 0-10; null for any other number.
const char* makeupPartName(int part);
// The part one of the eleven names stands for; -1 for any other name.
int makeupPartOf(const std::string& name);
// The parts of group 0-6; null for any other type.
const MakeupGroup* makeupGroup(int type);

struct MakeupItem {
    std::string name;
    int part = MakeupPart_Cheek;
    int mode = 0;
    int blend = 0;
    // The image file ("res" inside the package), empty without one; its texture is the makeup
    // filter's (null until loaded).
    std::string imagePath;
    std::shared_ptr<LumoTexture> texture;
    // "mask" inside the package: kept, not drawn.
    std::string maskPath;
    int x = 0, y = 0, w = 0, h = 0;
    // The rectangle in the normal face's clip space, a strip of four (computeMakeupQuad).
    float quad[4][2] = {};
};

// The blend library's last mode.
constexpr int kLastMakeupBlendMode = 16;

// The package path followed by a file name: "dir/" leads into dir, "dir" to "dir" + name beside it.
std::string makeupPackageFile(const std::string& packagePath, const std::string& name);

// The items of the package at `packagePath` in file order, through the file reader; with a
// group, only the items whose name is in it. What cannot be used is left out with a warning: a
// missing or unreadable "config.json" or one without an "items" array (no items at all), an item
// that is no object, whose "name" is none of the ten parts, whose "mode" or "blend" is missing
// or no integer, whose "blend" is no mode of the blend library, whose rectangle is missing in
// mode 1 or 3, or whose "res" or "mask" leads out of the directory the package path ends in
// (absolute, "..", a link out). Image files are not looked at here.
std::vector<MakeupItem> readMakeupPackage(IFileIO* files, const std::string& packagePath, const MakeupGroup* group);

// Fills item->quad from its rectangle over a normal face of width x height pixels: vertex 0 the
// rectangle's left end of its last row, then its first row, then the right end likewise
// (texture coordinates (0, 1), (0, 0), (1, 1), (1, 0)). All zero without a normal-face size.
void computeMakeupQuad(MakeupItem* item, int normalWidth, int normalHeight);

// The texture coordinates of the quad's four vertices, in its order.
extern const float kMakeupQuadTexCoords[8];

}  // namespace lumo
