#include "text/TextBufferServices.h"

#include <atomic>

namespace {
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
    const ITextBufferOptionsSource* source = g_options;
    return source ? source->GetTextBufferOptions() : TTextBufferOptions{};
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
