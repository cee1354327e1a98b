#pragma once
namespace rt {
class Registry;
}
// Registers the shared UI components (press effect, drag, constant size, painting-area rectangle, mouse
// simulation switch, play-once audio, painting canvas marker) and the dialogs (parental gate, result dialog,
// loading indicator).
void RegisterUiHelperComponents(rt::Registry& registry);
