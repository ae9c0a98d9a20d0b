#pragma once

// The drag loop's image window: a click-through top-level showing the image that a
// drag source helper put in the data object, kept with its pointer spot on the pointer.

#include "platform/winui/exchange/ole.h"

namespace Orvel::WinUi::Detail
{

// The format the image travels in ("DragImageBits").
CLIPFORMAT DragImageFormat();
// Shows the data object's image at the pointer; null when it carries none.
HWND ShowDragImage(IDataObject* data, POINT pointer);
// Keeps the image on the pointer; nothing for null.
void MoveDragImage(HWND image, POINT pointer);
// The image window of the drag loop running on the calling thread (null for none), which
// drop-target helpers move, hide and show.
void SetLoopDragImage(HWND image);
HWND LoopDragImage();

} // namespace Orvel::WinUi::Detail
