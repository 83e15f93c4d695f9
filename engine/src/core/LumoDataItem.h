// Values exchanged with the engine and between its parts, stamped with the frame they belong to.
#pragma once

#include <cstdint>

namespace lumo {

enum DataItemKind : int {
    DataItemKind_Texture = 0,
    DataItemKind_ImageBuffer = 1,
    DataItemKind_Rectangle = 2,
    DataItemKind_FilterInitData = 3,
    DataItemKind_Size = 4,
    DataItemKind_DirectImageBuffer = 5,
    DataItemKind_YUVImageBuffer = 6,
};

class LumoDataItem {
public:
    LumoDataItem() = default;
    explicit LumoDataItem(int kind) : kind(kind) {}
    virtual ~LumoDataItem() = default;
    // A new item owned by the caller; clones never carry the frame stamp.
    virtual LumoDataItem* clone() const { return new LumoDataItem(kind); }

    int kind = 0;
    int64_t seq = -1;  // -1: belongs to no frame
};

class LumoTexture;

class LumoRectangle : public LumoDataItem {
public:
    LumoRectangle() : LumoDataItem(DataItemKind_Rectangle) {}
    LumoRectangle(int width, int height) : LumoDataItem(DataItemKind_Rectangle), width(width), height(height) {}
    LumoRectangle(int x, int y, int width, int height)
        : LumoDataItem(DataItemKind_Rectangle), x(x), y(y), width(width), height(height) {}
    LumoRectangle(const LumoRectangle& other)
        : LumoDataItem(DataItemKind_Rectangle), x(other.x), y(other.y), width(other.width), height(other.height) {}
    LumoRectangle& operator=(const LumoRectangle& other) = default;
    void setFromTexture(const LumoTexture& texture);
    LumoDataItem* clone() const override { return new LumoRectangle(*this); }

    int x = 0, y = 0, width = 0, height = 0;
};

// Sizes and init data clone into their own class: a bare base item carrying their kind would
// be read as one of them by whoever dispatches on the kind.
class LumoSize : public LumoDataItem {
public:
    LumoSize() : LumoDataItem(DataItemKind_Size) {}
    LumoSize(int width, int height) : LumoDataItem(DataItemKind_Size), width(width), height(height) {}
    LumoDataItem* clone() const override { return new LumoSize(width, height); }
    int width = 0, height = 0;
};

// Creation data of a filter: a text the filter interprets (not owned; a clone points at the
// same text).
class FilterInitData : public LumoDataItem {
public:
    FilterInitData() : LumoDataItem(DataItemKind_FilterInitData) {}
    explicit FilterInitData(const char* text) : LumoDataItem(DataItemKind_FilterInitData), text(text) {}
    LumoDataItem* clone() const override { return new FilterInitData(text); }
    const char* text = nullptr;
};

}  // namespace lumo
