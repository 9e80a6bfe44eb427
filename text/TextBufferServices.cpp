/*
 * Keeps one process-wide pointer for each service a text buffer takes from the layers above; the
 * setters swap it, the getters read it, and null means none is installed.
 */
#include "text/TextBufferServices.h"

#include <atomic>

#include "settings/AppSettings.h"

namespace {
// Not owned: nothing here deletes the installed objects, and the atomics cover only the pointers,
// so each object must outlive its last caller.
std::atomic<const ITextBufferOptionsSource*> g_options{nullptr};
std::atomic<ILineEndWarning*> g_lineEndWarning{nullptr};
std::atomic<IPairRowMapper*> g_rowMapper{nullptr};
} // namespace

void SetTextBufferOptionsSource(const ITextBufferOptionsSource* source)
{
    g_options = source;
}

TTextBufferOptions GetTextBufferOptions()
{
    // Loaded once, so the test and the call see the same pointer even if the setter runs between
    // them.
    if (const ITextBufferOptionsSource* source = g_options)
        return source->GetTextBufferOptions();
    TTextBufferOptions options;
    if (const CAppSettings* settings = GetAppSettings()) {
        options.defaultLineEndStyle = static_cast<TLineEndStyle>(settings->CompareViewDefaultCRLF);
        // Passed on unclamped; ReadTextFile raises a limit below 1 to 1.
        options.maxLineLength = settings->MaxLineLength;
        options.showLineEndWarning = settings->GeneralIsShowCRLFWarning != 0;
    }
    return options;
}

void SetLineEndWarning(ILineEndWarning* warning)
{
    g_lineEndWarning = warning;
}

ILineEndWarning* GetLineEndWarning()
{
    return g_lineEndWarning;
}

void SetPairRowMapper(IPairRowMapper* mapper)
{
    g_rowMapper = mapper;
}

IPairRowMapper* GetPairRowMapper()
{
    return g_rowMapper;
}
