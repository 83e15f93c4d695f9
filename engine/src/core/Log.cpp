#include "core/Log.h"

#include "core/LumoService.h"

namespace lumo {

namespace detail {

const char* tagNameC(int tag) {
    switch (tag) {
        case LogTag_Engine: return "lumo::engine";
        case LogTag_Filter: return "lumo::filter";
        case LogTag_Thread: return "lumo::thread";
        case LogTag_Config: return "lumo::config";
        case LogTag_Render: return "lumo::render";
        case LogTag_CreateFilter: return "lumo::create_filter";
        case LogTag_AI: return "lumo::ai";
        case LogTag_Pendant: return "lumo::pendant";
        case LogTag_Perf: return "lumo::perf";
        default: return "lumo::other";
    }
}

namespace {
// The reason a report made right after a warning or an error carries: the line, and how many
// lines this thread wrote after it.
struct ReportReason {
    std::string line;
    int linesSince = 0;
};
thread_local ReportReason tReason;
}  // namespace

void deliverLog(int level, const char* function, const char* message) {
    if (level >= LogLevel_Warn) {
        // Without the "[tag] " the formatter put before it: the host reads the reason itself.
        std::string line = message ? message : "";
        size_t tagEnd = line.rfind("] ", line.find(' '));
        if (!line.empty() && line[0] == '[' && tagEnd != std::string::npos) line.erase(0, tagEnd + 2);
        tReason.line = std::move(line);
        tReason.linesSince = 0;
    } else {
        ++tReason.linesSince;
    }
    ILog* sink = getService()->getLog();
    if (sink) sink->log(level, "", 0, function ? function : "", message);
}

}  // namespace detail

std::string logTagName(int tag) { return detail::tagNameC(tag); }

std::string takeReportReason() {
    std::string reason;
    if (detail::tReason.linesSince <= 1) reason.swap(detail::tReason.line);
    detail::tReason.line.clear();
    return reason;
}

void InnerLog::log(int level, const char* /*file*/, int /*line*/, const char* function, const char* message) {
    const char* word = "Info";
    if (level == LogLevel_Debug) word = "Debug";
    else if (level == LogLevel_Warn) word = "Warn";
    else if (level == LogLevel_Error) word = "Error";
    // Standard error, not output: a library's standard output belongs to its host.
    std::fprintf(stderr, "%s[%s] (%s): %s \n", "Lumo", word, function ? function : "", message ? message : "");
}

}  // namespace lumo
