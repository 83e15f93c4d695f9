// Test memory that ends where an inaccessible page begins, so a read or write past its end
// faults at once, whoever makes it (the engine or the GL driver copying client memory), instead
// of passing unnoticed. The bytes in front of it on its first page are a known pattern, so a
// write before the start shows too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumotest {

class GuardedBytes {
public:
    explicit GuardedBytes(size_t size);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }
    // The pattern in front of the data is as it was made.
    bool frontIntact() const;

private:
    uint8_t* mBase = nullptr;
    size_t mMapped = 0;
    uint8_t* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace lumotest
