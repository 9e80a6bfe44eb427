// The registry store's text form on arbitrary bytes.
//
// Check: text the parser accepts, written and parsed again, is written the same way.
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "platform/base/RegistryStore.h"

DYVEX_FUZZ_TARGET(registry_store)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dyvex::RegistryTree tree;
    if (!dyvex::ParseRegistryText(text, tree))
        return 0;
    const std::string first = dyvex::FormatRegistryText(tree);
    dyvex::RegistryTree again;
    FuzzCheck(dyvex::ParseRegistryText(first, again), "the store's own text does not parse");
    FuzzCheck(dyvex::FormatRegistryText(again) == first, "parse, write, parse, write is not stable");
    return 0;
}
