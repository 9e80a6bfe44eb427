// The live user interface behind platform/base's hooks.
#include "platform/base/UiHooks.h"

namespace dyvex::ui {
void InstallUiProvider() {}
}  // namespace dyvex::ui
