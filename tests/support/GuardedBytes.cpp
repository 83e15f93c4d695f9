/*
 * Maps pattern-filled front bytes, then the data, then one protected page, with the data pushed
 * right up against that page.
 */
#include "support/GuardedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace lumotest {

namespace {
constexpr uint8_t kFrontPattern = 0xA5;
}

GuardedBytes::GuardedBytes(size_t size) : mSize(size) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages and a size of 100 this gives 2, so the guard starts at 8192 and the
    // data at 8092.
    size_t dataPages = (size + page - 1) / page + 1;  // at least one byte of front pattern
    mMapped = (dataPages + 1) * page;
    void* base = mmap(nullptr, mMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    mBase = static_cast<uint8_t*>(base);
    uint8_t* guard = mBase + dataPages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) std::abort();
    mData = guard - size;
    std::memset(mBase, kFrontPattern, static_cast<size_t>(mData - mBase));
}

GuardedBytes::~GuardedBytes() { munmap(mBase, mMapped); }

// Detects a stray write only when called, unlike the guard page.
bool GuardedBytes::frontIntact() const {
    for (const uint8_t* p = mBase; p < mData; ++p) {
        if (*p != kFrontPattern) return false;
    }
    return true;
}

}  // namespace lumotest
