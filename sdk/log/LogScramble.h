// Per-byte scrambling of SDK log records, and its inverse for whole log files.
// The key is obfuscation, not protection: it keeps casual readers from skimming a log file,
// and anyone with the library (or its decoder tool) can read the file back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quon {

// The key this build scrambles with (the QUON_SDK_LOG_KEY build setting).
const std::string& sdkLogScrambleKey();

// Scrambles (or, applied again, restores) one formatted record in place. The key position
// restarts at 0 for every record. NUL and newline bytes are left alone, and a byte is also left
// alone when scrambling it would make it NUL or newline, so line ends survive and the operation
// is its own inverse. An empty key leaves the record as it is.
void scrambleRecord(char* data, std::size_t size, std::string_view key);

// Restores the clear text of a whole log file. A record is the text from one time stamp to the
// next: a newline ends a record only when the bytes after it read back as the start of a record
// ("[YYYY-MM-DD hh:mm:ss.mmm] ["), so a message holding a newline keeps its key position.
std::string decodeSdkLog(std::string_view scrambled, std::string_view key);

}  // namespace quon
