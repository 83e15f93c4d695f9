/*
 * Carries values and reference-counted engine objects between C++ and Lua. registerClass builds a
 * class table for scripts and, behind it, a metatable for the objects; pushObject wraps an object
 * in a user data box that holds one reference, and collectObject gives that reference back. A weak
 * registry table maps object addresses to their boxes, so an object keeps one identity in Lua.
 * Boxes and class tables are recognised by marker keys before their contents are used. The type
 * name map is shared by the whole process, while classes and boxes belong to one Lua state.
 */
#include "cocos/lua/LuaBindingSupport.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "cocos/platform/FileUtils.h"

namespace cocos2d {
namespace lua {

namespace {

// Registry keys.
const char* const kObjectsKey = "cc.objects";  // weak table: engine object address -> its user data
// Fields every class table and every object metatable carry, keyed by these addresses so no
// script can fake them.
const char kClassMarker = 0;
// Both markers hold 0 because only their addresses count; they must stay two separate variables,
// or classes and objects could not be told apart.
const char kObjectMarker = 0;
const char* const kClassNameField = ".classname";

// The content of the user data. `ref` is null for a singleton and after the reference was given
// back.
struct ObjectBox {
    Ref* ref;
};

std::unordered_map<std::string, std::string>& luaTypeNames() {
    static std::unordered_map<std::string, std::string> names;
    return names;
}

// The raw read keeps the marker from being inherited: a script table that merely has a class table
// as its metatable does not pass.
bool hasMarker(lua_State* L, int index, const char* marker) {
    if (!lua_istable(L, index)) return false;
    lua_pushlightuserdata(L, const_cast<char*>(marker));
    // The pushed key moves relative indices down by one, so -1 becomes -2.
    lua_rawget(L, index < 0 ? index - 1 : index);
    const bool marked = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return marked;
}

// True when the table at `index` is one of our class tables (cc.Sprite).
bool isClassTable(lua_State* L, int index) { return hasMarker(L, index, &kClassMarker); }

// The marker in the metatable is what justifies the cast: user data of another library has a
// different layout. Returns null, with the stack unchanged, for any value that is not one of our
// boxes.
ObjectBox* toBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    const bool ours = hasMarker(L, -1, &kObjectMarker);
    lua_pop(L, 1);
    return ours ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}

int collectObject(lua_State* L) {
    // Also reachable as cc.X.__gc from a script: the reference goes back once, and later calls on
    // the user data fail as calls on a released object.
    if (ObjectBox* box = toBox(L, 1)) {
        Ref* ref = box->ref;
        // Cleared before the release, which may destroy the object: code running during it already
        // finds the box empty, and a second call releases nothing.
        box->ref = nullptr;
        if (ref) ref->release();
    }
    return 0;
}

int describeObject(lua_State* L) {
    ObjectBox* box = toBox(L, 1);
    // Scripts can call cc.X.__tostring with any value, so self may not be a box.
    if (!box) {
        lua_pushstring(L, "userdata");
        return 1;
    }
    // The name comes from the real metatable, not through lookup on the object. The values left
    // below the result do no harm, as Lua takes only the top one.
    lua_getmetatable(L, 1);
    lua_pushstring(L, kClassNameField);
    lua_rawget(L, -2);
    lua_pushfstring(L, "%s: %p", lua_tostring(L, -1), static_cast<void*>(box->ref));
    return 1;
}

// Sets a field of the table on top of the stack. `valueIndex` counts from before the call, so -1
// is the table itself and -2 the value below it.
void rawsetField(lua_State* L, const char* field, int valueIndex) {
    lua_pushstring(L, field);
    lua_pushvalue(L, valueIndex < 0 ? valueIndex - 1 : valueIndex);
    lua_rawset(L, -3);
}

void rawsetFunction(lua_State* L, const char* field, lua_CFunction function) {
    lua_pushstring(L, field);
    lua_pushcfunction(L, function);
    lua_rawset(L, -3);
}

void rawsetMarker(lua_State* L, const char* marker) {
    lua_pushlightuserdata(L, const_cast<char*>(marker));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
}

// The metatable of `luaName`'s objects (under that name in the registry) and its class table,
// made when they do not exist yet. The class table is what scripts see (cc.Sprite, and
// getmetatable of an object); the objects' metatable is out of their reach, so that the
// collector's "__gc" stays ours: LuaJIT runs finalizers with hooks off, where a script's would
// escape its limits. Leaves the metatable at -2 and the class table on top.
void pushClassAndMetatable(lua_State* L, const char* luaName) {
    if (!luaL_newmetatable(L, luaName)) {
        // The metatable already exists, so the class table is fetched from its "__index", where
        // the code below stored it.
        lua_pushstring(L, "__index");
        lua_rawget(L, -2);
        return;
    }
    lua_newtable(L);
    rawsetMarker(L, &kClassMarker);
    lua_pushstring(L, kClassNameField);
    lua_pushstring(L, luaName);
    lua_rawset(L, -3);
    // A derived class has this table as its metatable, so its failed lookups continue here through
    // "__index".
    rawsetField(L, "__index", -1);
    // Callable by hand as before; the collector only ever calls the metatable's.
    rawsetFunction(L, "__gc", collectObject);
    rawsetFunction(L, "__tostring", describeObject);

    lua_insert(L, -2);  // class, metatable
    rawsetMarker(L, &kObjectMarker);
    lua_pushstring(L, kClassNameField);
    lua_pushstring(L, luaName);
    lua_rawset(L, -3);
    // The class table now lies just below the metatable, hence -2 here and in the next line.
    rawsetField(L, "__index", -2);
    rawsetField(L, "__metatable", -2);
    rawsetFunction(L, "__gc", collectObject);
    rawsetFunction(L, "__tostring", describeObject);
    lua_insert(L, -2);  // metatable, class
}

// Pushes the class table of `luaName`, making an empty class when it does not exist yet.
void pushClassTable(lua_State* L, const char* luaName) {
    pushClassAndMetatable(L, luaName);
    lua_remove(L, -2);
}

// Splits at the first dot: "cc.Sprite" gives "cc" and "Sprite". Without a dot the module is empty
// and the class gets no global name.
std::pair<std::string, std::string> splitName(const char* luaName) {
    const std::string name(luaName);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return {std::string(), name};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Empty components count as unsafe too, so "a//b", "a/" and "/" are refused; only a single leading
// slash is skipped.
bool hasUnsafeComponent(const std::string& path) {
    size_t start = path[0] == '/' ? 1 : 0;
    for (;;) {
        const size_t end = path.find('/', start);
        const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty() || component == "." || component == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace

// Calling it again for the same class keeps the table, adds the new functions and replaces those
// of the same name. The stack ends as it began.
void registerClass(lua_State* L, const char* luaName, const char* baseName, const luaL_Reg* functions,
                   const char* functionPrefix) {
    pushClassTable(L, luaName);
    if (baseName) {
        // The base is created empty if it is not registered yet, so base and derived classes may
        // be registered in either order.
        pushClassTable(L, baseName);
        lua_setmetatable(L, -2);
    }
    const auto [module, className] = splitName(luaName);
    for (const luaL_Reg* f = functions; f && f->name; ++f) {
        lua_pushstring(L, f->name);
        // The order of these two upvalues is fixed: wrongArgumentCount reads the first,
        // invalidArguments and the self checks the second.
        lua_pushfstring(L, "%s:%s", luaName, f->name);
        lua_pushfstring(L, "%s%s_%s", functionPrefix, className.c_str(), f->name);
        lua_pushcclosure(L, f->func, 2);
        lua_rawset(L, -3);
    }
    if (!module.empty()) setModuleField(L, module.c_str(), className.c_str());
    else lua_pop(L, 1);
}

// A later call for the same type name replaces the earlier one. It affects objects pushed from
// then on; existing boxes keep their metatable.
void registerTypeName(const std::string& typeName, const std::string& luaName) { luaTypeNames()[typeName] = luaName; }

void setModuleField(lua_State* L, const char* module, const char* field) {
    lua_pushstring(L, module);
    lua_rawget(L, LUA_GLOBALSINDEX);
    // Any global of that name that is not a table is replaced by a new module table.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, module);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushstring(L, field);
    // The stack is value, module, field here, so -3 is the caller's value. The final pop removes
    // it along with the module.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Null for a pushSingleton box as well, so functions of such a class cannot get their self through
// checkSelf.
Ref* toRef(lua_State* L, int index) {
    ObjectBox* box = toBox(L, index);
    return box ? box->ref : nullptr;
}

// Compares names from the object's own class up to the root. It looks at the class only: a box
// whose reference is gone still passes, so callers that need the object must also check toRef.
bool isUserType(lua_State* L, int index, const char* luaName) {
    if (!toBox(L, index)) return false;
    lua_getmetatable(L, index);
    lua_pushstring(L, "__index");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    // Walk up the class chain; at most a few levels, and every level is one of our tables.
    while (isClassTable(L, -1)) {
        lua_pushstring(L, kClassNameField);
        lua_rawget(L, -2);
        const bool match = lua_isstring(L, -1) && std::string(lua_tostring(L, -1)) == luaName;
        lua_pop(L, 1);
        if (match) {
            lua_pop(L, 1);
            return true;
        }
        // A root class has no metatable and nothing is pushed; the class left on the stack is
        // popped after the loop.
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

void pushSingleton(lua_State* L, const char* luaName) {
    auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    // Set before the metatable is attached, so the collector's function never reads an
    // uninitialised pointer.
    box->ref = nullptr;
    pushClassAndMetatable(L, luaName);
    lua_pop(L, 1);
    lua_setmetatable(L, -2);
}

Ref* checkSelfRef(lua_State* L) {
    Ref* self = toRef(L, 1);
    // luaL_error does not return, so a caller that gets a result has a non-null self.
    if (!self) luaL_error(L, "invalid 'cobj' in function '%s'", lua_tostring(L, lua_upvalueindex(2)));
    return self;
}

// Any class table at index 1 counts, not just the one the function belongs to.
int staticArgumentBase(lua_State* L) { return isClassTable(L, 1) ? 2 : 1; }

int wrongArgumentCount(lua_State* L, int given, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n",
                      lua_tostring(L, lua_upvalueindex(1)), given, expected);
}

int invalidArguments(lua_State* L) {
    return luaL_error(L, "invalid arguments in function '%s'", lua_tostring(L, lua_upvalueindex(2)));
}

int returnSelf(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

bool isScriptFilePathAllowed(const std::string& path) {
    // The empty check must come first, as path[0] is read later. A zero byte is refused because C
    // file functions stop there and would open a different name from the one checked.
    if (path.empty() || path.find('\0') != std::string::npos || hasUnsafeComponent(path)) return false;
    if (path[0] != '/') return true;
    for (const std::string& searchPath : FileUtils::getInstance()->getSearchPaths())
        if (!searchPath.empty() && path.compare(0, searchPath.size(), searchPath) == 0) return true;
    return false;
}

namespace {

// Pushes exactly one value. `type` names the class used when the run-time type has no registered
// name, or its class does not exist in this state.
void pushObject(lua_State* L, Ref* object, const char* type) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kObjectsKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        // Weak values: the table finds boxes but does not keep them alive, otherwise no object
        // would ever be collected.
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kObjectsKey);
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    ObjectBox* known = toBox(L, -1);
    // A box emptied by an explicit __gc call may still be listed under this address, so the
    // pointer is compared and a fresh box made if it differs.
    if (known && known->ref == object) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);

    auto found = luaTypeNames().find(typeid(*object).name());
    const std::string luaName = found != luaTypeNames().end() ? found->second : std::string(type);
    auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    box->ref = object;
    // This is the reference collectObject gives back. It is taken after the box is allocated,
    // since lua_newuserdata can raise a Lua error and leave.
    object->retain();
    luaL_getmetatable(L, luaName.c_str());
    // The type name map may name a class this state never registered; luaL_getmetatable then
    // pushes nil, which has no marker.
    if (!hasMarker(L, -1, &kObjectMarker)) {
        lua_pop(L, 1);
        pushClassAndMetatable(L, type);
        lua_pop(L, 1);
    }
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    // The stack is cache table, box, address, box, so the cache table is at -4.
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

}  // namespace
}  // namespace lua
}  // namespace cocos2d

namespace {

// The number at `field` of the table at `lo` (raw: no metamethod of a script runs here).
bool tableNumber(lua_State* L, int lo, const char* field, double* out) {
    // `lo` must be an absolute index, because the pushed key shifts relative ones. Numeric strings
    // such as "12" count as numbers.
    lua_pushstring(L, field);
    lua_rawget(L, lo);
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) *out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

// Takes at most four fields, the size of `values`. Results go to `out` only after every field has
// converted, so a failure leaves it untouched.
bool tableFloats(lua_State* L, int lo, std::initializer_list<const char*> fields, float* out) {
    if (!lua_istable(L, lo)) return false;
    // With three values on the stack, -1 becomes 3 and stays right while keys are pushed.
    lo = lo < 0 ? lua_gettop(L) + lo + 1 : lo;
    float values[4];
    size_t i = 0;
    for (const char* field : fields) {
        double value;
        if (!tableNumber(L, lo, field, &value) || !std::isfinite(value)) return false;
        values[i++] = static_cast<float>(value);
    }
    for (size_t j = 0; j < i; ++j) out[j] = values[j];
    return true;
}

// Fractions are cut off: 127.9 gives 127, 300 gives 255, -5 gives 0. NaN gives 0, since fmax
// returns its other operand.
uint8_t clampByte(double value) { return static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, value))); }

void pushNumberField(lua_State* L, const char* field, double value) {
    lua_pushstring(L, field);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

}  // namespace

// Accepts numeric strings, and lets NaN and infinity through; the int and float versions filter
// those.
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*) {
    if (!L || !outValue || lua_type(L, lo) == LUA_TNONE || !lua_isnumber(L, lo)) return false;
    *outValue = lua_tonumber(L, lo);
    return true;
}

// The fraction is dropped toward zero: 3.9 gives 3 and -3.9 gives -3.
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName) {
    double value;
    if (!outValue || !luaval_to_number(L, lo, &value, funcName)) return false;
    // Out of range (or NaN) has no int value; converting it would be undefined.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())) return false;
    *outValue = static_cast<int>(value);
    return true;
}

// Finite doubles beyond the float range, such as 1e39, are refused rather than turned into
// infinity.
bool luaval_to_float(lua_State* L, int lo, float* outValue, const char* funcName) {
    double value;
    if (!outValue || !luaval_to_number(L, lo, &value, funcName) || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    *outValue = static_cast<float>(value);
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*) {
    if (!L || !outValue || !lua_isboolean(L, lo)) return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*) {
    if (!L || !outValue || lua_type(L, lo) == LUA_TNONE || !lua_isstring(L, lo)) return false;
    size_t length = 0;
    // Converts a number to a string in place on the stack, which would upset lua_next if `lo` were
    // the key of a running traversal.
    const char* text = lua_tolstring(L, lo, &length);
    // The explicit length keeps zero bytes inside the string.
    outValue->assign(text, length);
    return true;
}

// Needs the named keys: {x = 1, y = 2} converts, the array {1, 2} does not.
bool luaval_to_vec2(lua_State* L, int lo, cocos2d::Vec2* outValue, const char*) {
    float v[2];
    if (!L || !outValue || !tableFloats(L, lo, {"x", "y"}, v)) return false;
    *outValue = cocos2d::Vec2(v[0], v[1]);
    return true;
}

bool luaval_to_size(lua_State* L, int lo, cocos2d::Size* outValue, const char*) {
    float v[2];
    if (!L || !outValue || !tableFloats(L, lo, {"width", "height"}, v)) return false;
    *outValue = cocos2d::Size(v[0], v[1]);
    return true;
}

bool luaval_to_rect(lua_State* L, int lo, cocos2d::Rect* outValue, const char*) {
    float v[4];
    if (!L || !outValue || !tableFloats(L, lo, {"x", "y", "width", "height"}, v)) return false;
    *outValue = cocos2d::Rect(v[0], v[1], v[2], v[3]);
    return true;
}

bool luaval_to_color3b(lua_State* L, int lo, cocos2d::Color3B* outValue, const char*) {
    if (!L || !outValue || !lua_istable(L, lo)) return false;
    lo = lo < 0 ? lua_gettop(L) + lo + 1 : lo;
    double r, g, b;
    // Uses tableNumber rather than tableFloats, so an infinite component is clamped to 0 or 255
    // instead of failing the whole colour.
    if (!tableNumber(L, lo, "r", &r) || !tableNumber(L, lo, "g", &g) || !tableNumber(L, lo, "b", &b)) return false;
    *outValue = cocos2d::Color3B(clampByte(r), clampByte(g), clampByte(b));
    return true;
}

// `outValue` must hold the starting blend function on entry. A key with a value that does not
// convert is skipped like a missing one, and the result is still true. Whether GL accepts the ints
// is for isBlendFactor and isBlendOperation to tell.
bool luaval_to_blendfunc(lua_State* L, int lo, cocos2d::BlendFunc* outValue, const char*) {
    if (!L || !outValue || !lua_istable(L, lo)) return false;
    lo = lo < 0 ? lua_gettop(L) + lo + 1 : lo;
    double value;
    const struct {
        const char* key;
        int* field;
    } ints[] = {{"src", &outValue->src}, {"dst", &outValue->dst}, {"operation", &outValue->operation}};
    for (const auto& entry : ints) {
        lua_pushstring(L, entry.key);
        lua_rawget(L, lo);
        int number;
        if (!lua_isnil(L, -1) && luaval_to_int32(L, -1, &number)) *entry.field = number;
        lua_pop(L, 1);
    }
    const struct {
        const char* key;
        float* field;
    } floats[] = {{"blendColorR", &outValue->blendColorR},
                  {"blendColorG", &outValue->blendColorG},
                  {"blendColorB", &outValue->blendColorB},
                  {"blendColorA", &outValue->blendColorA}};
    for (const auto& entry : floats)
        if (tableNumber(L, lo, entry.key, &value)) *entry.field = static_cast<float>(value);
    return true;
}

void vec2_to_luaval(lua_State* L, const cocos2d::Vec2& value) {
    lua_createtable(L, 0, 2);
    pushNumberField(L, "x", value.x);
    pushNumberField(L, "y", value.y);
}

void size_to_luaval(lua_State* L, const cocos2d::Size& value) {
    lua_createtable(L, 0, 2);
    pushNumberField(L, "width", value.width);
    pushNumberField(L, "height", value.height);
}

void rect_to_luaval(lua_State* L, const cocos2d::Rect& value) {
    lua_createtable(L, 0, 4);
    pushNumberField(L, "x", value.origin.x);
    pushNumberField(L, "y", value.origin.y);
    pushNumberField(L, "width", value.size.width);
    pushNumberField(L, "height", value.size.height);
}

void color3b_to_luaval(lua_State* L, const cocos2d::Color3B& value) {
    lua_createtable(L, 0, 3);
    pushNumberField(L, "r", value.r);
    pushNumberField(L, "g", value.g);
    pushNumberField(L, "b", value.b);
}

// Writes the same seven keys luaval_to_blendfunc reads, so a script can fetch the table, change a
// field and hand it back.
void blendfunc_to_luaval(lua_State* L, const cocos2d::BlendFunc& value) {
    lua_createtable(L, 0, 7);
    pushNumberField(L, "src", value.src);
    pushNumberField(L, "dst", value.dst);
    pushNumberField(L, "operation", value.operation);
    pushNumberField(L, "blendColorR", value.blendColorR);
    pushNumberField(L, "blendColorG", value.blendColorG);
    pushNumberField(L, "blendColorB", value.blendColorB);
    pushNumberField(L, "blendColorA", value.blendColorA);
}

void object_to_luaval(lua_State* L, const char* type, cocos2d::Ref* object) { cocos2d::lua::pushObject(L, object, type); }
