/*
 * Ties text names to component types in the registry, each name spelled exactly like its class.
 * The text is separate from the class name, so renaming a class does not change the name it is
 * registered under.
 */
#include "core/ui/registration.h"

#include "core/dialogs/dialogs_showcase.h"
#include "core/dialogs/loading_indicator.h"
#include "core/dialogs/operation_result_controller.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/ui/painting_canvas_hooks.h"
#include "core/ui/scene_components.h"
#include "platform/runtime/registry.h"

void RegisterUiHelperComponents(rt::Registry& registry) {
  registry.Add<ButtonClickEffect>("ButtonClickEffect");
  registry.Add<DraggableObject>("DraggableObject");
  registry.Add<ConstantSizeButton>("ConstantSizeButton");
  registry.Add<RectToCanvasPosition>("RectToCanvasPosition");
  registry.Add<DisableSimulateMouseAsTouch>("DisableSimulateMouseAsTouch");
  registry.Add<PlayAudio>("PlayAudio");
  // The marker has no behaviour of its own; UIHelper finds the canvas root by this type.
  registry.Add<PaintingCanvasRoot>("PaintingCanvasRoot");
  registry.Add<ParentalControlController>("ParentalControlController");
  registry.Add<OperationResultController>("OperationResultController");
  registry.Add<LoadingIndicator>("LoadingIndicator");
  registry.Add<DialogsShowcase>("DialogsShowcase");
}
