// File reader interface of the engine service; the SDK layer implements it.
#pragma once

namespace lumo {

class IFileIO {
public:
    virtual ~IFileIO() = default;
    // Reads the whole file into a buffer allocated with new[]; the caller frees it with delete[].
    // 0 means success; a failed read leaves *buffer null or *length 0.
    virtual int readFile(const char* path, char** buffer, unsigned* length) = 0;
    // Not used by the engine.
    virtual int writeFile(const char* path, const char* buffer, unsigned length) = 0;
    virtual bool isFileExist(const char* path) = 0;
};

}  // namespace lumo
